#!/usr/bin/env python3
"""A peer on the FTP port that does not speak FTP, for the tests of the list exchange.

    hostile_ftp_server.py ADDRESS PORT MODE

MODE is what every connection gets in place of a greeting:
    flood      "220-" lines without end, the reply never finished
    long-line  one greeting line of 26 MiB, then the connection closed
    code-000   "000 Hello", a reply code no server sends, then silence
    code-2200  "2200 Hello", a code of four digits, then silence
Prints "ready" once it listens.
"""
import socket
import sys
import threading

LONG_LINE_BYTES = 26 << 20


def serve(connection, mode):
    try:
        if mode == "flood":
            line = b"220-" + b"x" * 60 + b"\r\n"
            block = line * 1024
            while True:
                connection.sendall(block)
        elif mode == "long-line":
            connection.sendall(b"220 ")
            chunk = b"x" * (1 << 20)
            for _ in range(LONG_LINE_BYTES >> 20):
                connection.sendall(chunk)
            connection.sendall(b"\r\n")
        else:
            connection.sendall(b"000 Hello\r\n" if mode == "code-000" else b"2200 Hello\r\n")
            # Silent from here on: whatever the client sends is read and left unanswered.
            while connection.recv(4096):
                pass
    except OSError:
        pass
    finally:
        connection.close()


def main():
    address, port, mode = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((address, port))
    listener.listen(8)
    print("ready", flush=True)
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection, mode), daemon=True).start()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The peer of Qor's check: one POP3 session that reads what Qor reads.

STAT, LIST and UIDL, then for each message RETR when it is at most 50,000 bytes, else TOP n 0,
then QUIT. Prints the wall time from connect to the end of QUIT and what was read.
"""
import argparse
import poplib
import time

WHOLE_READ_LIMIT = 50_000


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--port", type=int, default=110)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    args = parser.parse_args()

    # poplib caps a line at 2,048 bytes by default; mail lines may be longer.
    poplib._MAXLINE = 1 << 20

    start = time.perf_counter()
    pop = poplib.POP3(args.host, args.port, timeout=60)
    pop.user(args.user)
    pop.pass_(args.password)
    pop.stat()
    _, listing, _ = pop.list()
    pop.uidl()
    read_bytes = 0
    messages = 0
    for entry in listing:
        number, size = entry.split()[:2]
        if int(size) <= WHOLE_READ_LIMIT:
            _, lines, _ = pop.retr(int(number))
        else:
            _, lines, _ = pop.top(int(number), 0)
        read_bytes += sum(len(line) + 2 for line in lines)
        messages += 1
    pop.quit()
    seconds = time.perf_counter() - start

    print(f"seconds {seconds:.6f}")
    print(f"messages {messages}")
    print(f"bytes {read_bytes}")


if __name__ == "__main__":
    main()

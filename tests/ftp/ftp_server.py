#!/usr/bin/env python3
"""A real FTP server for the list-exchange tests (pyftpdlib).

    ftp_server.py ADDRESS PORT USER PASSWORD HOME [BYTES-PER-SECOND [CERTIFICATE KEY]]

Serves HOME as the user's root on ADDRESS:PORT; with BYTES-PER-SECOND above 0 the data
connections are throttled, so that a test can break a transfer in the middle. With a
CERTIFICATE and its KEY (PEM) the server offers TLS (AUTH TLS) without requiring it. Prints
"ready" once it listens.
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    address, port, user, password, home = sys.argv[1:6]
    rate = int(sys.argv[6]) if len(sys.argv) > 6 else 0
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, home, perm="elradfmw")
    handler = FTPHandler
    if len(sys.argv) > 8:
        from pyftpdlib.handlers import TLS_FTPHandler
        handler = TLS_FTPHandler
        handler.certfile = sys.argv[7]
        handler.keyfile = sys.argv[8]
    handler.authorizer = authorizer
    if rate > 0:
        throttled = ThrottledDTPHandler
        throttled.read_limit = rate
        throttled.write_limit = rate
        handler.dtp_handler = throttled
    server = FTPServer((address, int(port)), handler)
    print("ready", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

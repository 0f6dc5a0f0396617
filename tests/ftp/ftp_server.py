#!/usr/bin/env python3
"""A real FTP server for the list-exchange tests (pyftpdlib).

    ftp_server.py ADDRESS PORT USER PASSWORD HOME [BYTES-PER-SECOND]

Serves HOME as the user's root on ADDRESS:PORT; with BYTES-PER-SECOND the data connections are
throttled, so that a test can break a transfer in the middle. Prints "ready" once it listens.
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    address, port, user, password, home = sys.argv[1:6]
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, home, perm="elradfmw")
    handler = FTPHandler
    handler.authorizer = authorizer
    if len(sys.argv) > 6:
        throttled = ThrottledDTPHandler
        throttled.read_limit = int(sys.argv[6])
        throttled.write_limit = int(sys.argv[6])
        handler.dtp_handler = throttled
    server = FTPServer((address, int(port)), handler)
    print("ready", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

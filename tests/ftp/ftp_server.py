#!/usr/bin/env python3
"""A real FTP server for the list-exchange tests (pyftpdlib).

    ftp_server.py ADDRESS PORT USER PASSWORD HOME [BYTES-PER-SECOND [CERTIFICATE KEY]]
                  [--announce-size N] [--no-final-reply]

Serves HOME as the user's root on ADDRESS:PORT; with BYTES-PER-SECOND above 0 the data
connections are throttled, so that a test can break a transfer in the middle or watch it crawl.
With a CERTIFICATE and its KEY (PEM) the server offers TLS (AUTH TLS) without requiring it. With
--announce-size it answers every SIZE with N, whatever the file holds. With --no-final-reply it
never confirms a finished transfer (the "226" after the data is left out). Prints "ready" once
it listens.
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    args = sys.argv[1:]
    announced = None
    confirms = "--no-final-reply" not in args
    if not confirms:
        args.remove("--no-final-reply")
    if "--announce-size" in args:
        at = args.index("--announce-size")
        announced = int(args[at + 1])
        del args[at:at + 2]
    address, port, user, password, home = args[0:5]
    rate = int(args[5]) if len(args) > 5 else 0
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, home, perm="elradfmw")
    handler = FTPHandler
    if len(args) > 7:
        from pyftpdlib.handlers import TLS_FTPHandler
        handler = TLS_FTPHandler
        handler.certfile = args[6]
        handler.keyfile = args[7]
    if announced is not None:
        class Lying(handler):
            def ftp_SIZE(self, path):
                self.respond("213 %d" % announced)
        handler = Lying
    if not confirms:
        class Unconfirming(handler):
            def respond(self, resp, *rest, **options):
                if not resp.startswith("226 "):
                    super().respond(resp, *rest, **options)
        handler = Unconfirming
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

#!/usr/bin/python3
"""A mail exchanger for the tests, on one address and port, in one of these behaviours:

  smtp_sink.py ADDRESS:PORT --dump DIR     accepts every message and writes each to a file of DIR
  smtp_sink.py ADDRESS:PORT --refuse RCPT  refuses every recipient with "500 5.3.0"
  smtp_sink.py ADDRESS:PORT --refuse-greeting
                                           greets with "500 5.3.0", answers HELO and QUIT only
  smtp_sink.py ADDRESS:PORT --silent       takes connections and never says a word
  smtp_sink.py ADDRESS:PORT --hostile MODE a server that misbehaves in one way, MODE being
      endless-greeting   "220-" lines as fast as the client takes them, never a last line
      endless-helo       greets, then answers HELO with "250-" lines without end
      slow-greeting      one "220-" line a second, never a last line
      greet-421          greets with "421" and closes
      garbled-greeting   greets with a line that is no reply and waits for the client to go
      drop-after-354     answers DATA with "354" and closes
      drop-after-data    takes the whole message and closes without a reply to its end

The first two are aiosmtpd's SMTP server (RFC 5321, pipelining, dot-stuffing); the others do
what no SMTP server should, so they are plain sockets. A message file holds "X-Rcpt-Args:"
lines naming the recipients, then the message as received. The program prints "ready" once it
listens, and the plain sockets print "heard QUIT" for each QUIT they are sent.
"""

import argparse
import asyncio
import itertools
import os
import sys

REFUSAL = "500 5.3.0 Error: command failed"


def parse_endpoint(text):
    host, _, port = text.rpartition(":")
    return host, int(port)


class Handler:
    def __init__(self, dump, refuse):
        self.dump = dump
        self.refuse = refuse
        self.numbers = itertools.count(1)

    async def handle_MAIL(self, server, session, envelope, address, options):
        if "MAIL" in self.refuse:
            return REFUSAL
        envelope.mail_from = address
        return "250 2.1.0 Ok"

    async def handle_RCPT(self, server, session, envelope, address, options):
        if "RCPT" in self.refuse:
            return REFUSAL
        envelope.rcpt_tos.append(address)
        return "250 2.1.5 Ok"

    async def handle_DATA(self, server, session, envelope):
        if "DATA" in self.refuse:
            return REFUSAL
        if self.dump:
            name = os.path.join(self.dump, "%d.%d" % (os.getpid(), next(self.numbers)))
            with open(name + ".tmp", "wb") as out:
                for rcpt in envelope.rcpt_tos:
                    out.write(b"X-Rcpt-Args: <" + rcpt.encode() + b">\n")
                out.write(envelope.original_content.replace(b"\r\n", b"\n"))
            os.rename(name + ".tmp", name)
        return "250 2.0.0 Ok"


def heard_quit():
    print("heard QUIT", flush=True)


def verb_of(line):
    return line.split(b" ", 1)[0].strip().upper()


async def refuse_greeting(reader, writer):
    writer.write((REFUSAL + "\r\n").encode())
    while line := await reader.readline():
        verb = verb_of(line)
        if verb == b"QUIT":
            heard_quit()
            writer.write(b"221 Bye\r\n")
            break
        writer.write(b"250 sink\r\n" if verb in (b"HELO", b"EHLO") else (REFUSAL + "\r\n").encode())
        await writer.drain()
    await writer.drain()
    writer.close()


async def stay_silent(reader, writer):
    await reader.read()  # until the client goes
    writer.close()


async def flood(reader, writer, line, pause):
    """Writes the line again and again until the client goes; the client's QUIT is noted."""

    async def listen():
        while got := await reader.readline():
            if verb_of(got) == b"QUIT":
                heard_quit()

    listener = asyncio.ensure_future(listen())
    try:
        while not listener.done():
            writer.write(line)
            await writer.drain()
            await asyncio.sleep(pause)
    except (ConnectionError, OSError):
        pass
    listener.cancel()
    writer.close()


def hostile(mode):
    async def talk(reader, writer):
        if mode == "endless-greeting":
            await flood(reader, writer, b"220-sink.test and more of the greeting\r\n", 0)
            return
        if mode == "slow-greeting":
            await flood(reader, writer, b"220-x\r\n", 1)
            return
        if mode == "garbled-greeting":
            writer.write(b"hello, this is not a mail server\r\n")
            await writer.drain()
            while got := await reader.readline():
                if verb_of(got) == b"QUIT":
                    heard_quit()
            writer.close()
            return
        if mode == "greet-421":
            writer.write(b"421 4.3.2 Service not available, closing transmission channel\r\n")
            await writer.drain()
            writer.close()
            return
        writer.write(b"220 sink.test ESMTP\r\n")
        while line := await reader.readline():
            verb = verb_of(line)
            if verb in (b"HELO", b"EHLO") and mode == "endless-helo":
                await flood(reader, writer, b"250-sink.test and more of the reply\r\n", 0)
                return
            if verb == b"QUIT":
                heard_quit()
                writer.write(b"221 Bye\r\n")
                break
            if verb == b"DATA":
                writer.write(b"354 End data with <CR><LF>.<CR><LF>\r\n")
                await writer.drain()
                if mode == "drop-after-354":
                    break
                while (line := await reader.readline()) and line != b".\r\n":
                    pass
                if mode == "drop-after-data":
                    break
                writer.write(b"250 2.0.0 Ok\r\n")
            else:
                writer.write(b"250 Ok\r\n")
            await writer.drain()
        await writer.drain()
        writer.close()

    return talk


async def serve_plain(host, port, talk):
    server = await asyncio.start_server(talk, host, port, reuse_address=True)
    print("ready", flush=True)
    async with server:
        await server.serve_forever()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("endpoint")
    parser.add_argument("--dump")
    parser.add_argument("--refuse", action="append", default=[], choices=["MAIL", "RCPT", "DATA"])
    parser.add_argument("--refuse-greeting", action="store_true")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--hostile", choices=["endless-greeting", "endless-helo", "slow-greeting",
                                              "greet-421", "garbled-greeting", "drop-after-354",
                                              "drop-after-data"])
    args = parser.parse_args()
    host, port = parse_endpoint(args.endpoint)

    if args.refuse_greeting or args.silent or args.hostile:
        if args.hostile:
            talk = hostile(args.hostile)
        else:
            talk = refuse_greeting if args.refuse_greeting else stay_silent
        asyncio.run(serve_plain(host, port, talk))
        return

    from aiosmtpd.smtp import SMTP

    async def serve_smtp():
        loop = asyncio.get_running_loop()
        handler = Handler(args.dump, set(args.refuse))
        server = await loop.create_server(
            lambda: SMTP(handler, hostname="sink.test", ident="sink", decode_data=False),
            host, port, reuse_address=True)
        print("ready", flush=True)
        async with server:
            await server.serve_forever()

    asyncio.run(serve_smtp())


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)

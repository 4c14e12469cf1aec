"""A plain FTP server on pyftpdlib for end-to-end tests.

Prints "listening on HOST:PORT" on its first line, serves ROOT to one account whose password
comes from the environment, and stops on SIGTERM.
"""
import argparse
import logging
import os
import signal
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="tester")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()

    password = os.environ.get("PLAIN_FTPD_PASSWORD")
    if not password:
        sys.exit("PLAIN_FTPD_PASSWORD is not set")

    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, password, args.root, perm="elradfmwMT")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.banner = "plain test server ready"
    server = FTPServer((args.host, args.port), handler)
    host, port = server.address[:2]
    print(f"listening on {host}:{port}", flush=True)

    def stop(*_):
        server.close_all()
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()

"""A pyftpdlib server whose listing of one folder also names entries that would lead out of it.

Prints "listening on HOST:PORT" on its first line and serves ROOT to one account whose password
comes from HOSTILE_FTPD_PASSWORD. Listing the folder HOSTILE (relative to ROOT) adds, after its
real entries, the NAMES given in hexadecimal (one per --file or --folder option), as MLSD facts or
as LIST lines. With --no-mlsd, MLSD and MLST are unknown commands (500), so a client must fall
back to LIST. Every command line received goes to stderr as "CMD <hex of the line>".
"""
import argparse
import binascii
import logging
import os
import signal
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="tester")
    parser.add_argument("--hostile", required=True)
    parser.add_argument("--file", action="append", default=[])
    parser.add_argument("--folder", action="append", default=[])
    parser.add_argument("--no-mlsd", action="store_true")
    args = parser.parse_args()

    password = os.environ.get("HOSTILE_FTPD_PASSWORD")
    if not password:
        sys.exit("HOSTILE_FTPD_PASSWORD is not set")
    hostile = os.path.realpath(os.path.join(args.root, args.hostile))
    fakes = [(binascii.unhexlify(name), False) for name in args.file]
    fakes += [(binascii.unhexlify(name), True) for name in args.folder]

    class HostileFS(AbstractedFS):
        def format_list(self, basedir, listing, ignore_err=True):
            yield from super().format_list(basedir, listing, ignore_err)
            if os.path.realpath(basedir) == hostile:
                for name, folder in fakes:
                    mode = b"drwxr-xr-x" if folder else b"-rw-r--r--"
                    yield mode + b"   1 owner    group           5 Jan 01 00:00 " + name + b"\r\n"

        def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
            yield from super().format_mlsx(basedir, listing, perms, facts, ignore_err)
            if os.path.realpath(basedir) == hostile and len(listing) != 1:
                for name, folder in fakes:
                    kind = b"dir" if folder else b"file"
                    yield b"type=" + kind + b";size=5;modify=20260101000000; " + name + b"\r\n"

    class Handler(FTPHandler):
        def pre_process_command(self, line, cmd, arg):
            raw = line.encode("utf8", "surrogateescape")
            print("CMD " + binascii.hexlify(raw).decode(), file=sys.stderr, flush=True)
            return super().pre_process_command(line, cmd, arg)

    if args.no_mlsd:
        Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items()
                              if k not in ("MLSD", "MLST")}

    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, password, args.root, perm="elradfmwMT")
    Handler.authorizer = authorizer
    Handler.abstracted_fs = HostileFS
    Handler.banner = "hostile names server ready"
    server = FTPServer(("127.0.0.1", 0), Handler)
    host, port = server.address[:2]
    print(f"listening on {host}:{port}", flush=True)

    def stop(*_):
        server.close_all()
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()

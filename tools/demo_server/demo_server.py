#!/usr/bin/python3
"""Bramble-compatible demo FTP server: standard FTP from pyftpdlib plus the
administration SITE commands, for trying and testing the console.

Start-up contract: the first line on stdout is "listening on HOST:PORT"
(flushed); everything else goes to stderr. SIGTERM and SIGINT stop it cleanly
with status 0. See README.md for the options."""

import sys

sys.dont_write_bytecode = True  # keep the source folder clean

import argparse  # noqa: E402
import logging  # noqa: E402
import os  # noqa: E402
import signal  # noqa: E402
import threading  # noqa: E402

from pyftpdlib.log import logger  # noqa: E402
from pyftpdlib.servers import FTPServer  # noqa: E402

from accounts import AccountStore, ConfigError, StoreAuthorizer  # noqa: E402
from handler import DemoHandler  # noqa: E402
from loop_workers import LoopWorkers  # noqa: E402

PASSWORD_ENV = "BRAMBLE_ADMIN_PASSWORD"
EXIT_CONFIG = 2
EXIT_LISTEN = 3


def parse_args(argv):
    p = argparse.ArgumentParser(
        prog="demo_server.py",
        description="Bramble-compatible demo FTP server.",
        epilog="The administrator password may also come from the environment "
               "variable %s." % PASSWORD_ENV)
    p.add_argument("--host", default="127.0.0.1",
                   help="address to listen on (default 127.0.0.1)")
    p.add_argument("--port", type=int, default=2121,
                   help="port to listen on; 0 picks a free one (default 2121)")
    p.add_argument("--root", default="ftp-root",
                   help="server root folder, created when missing (default ./ftp-root)")
    p.add_argument("--accounts", default="accounts.json",
                   help="accounts file, created when missing (default ./accounts.json)")
    p.add_argument("--admin-user",
                   help="administrator account (default: the file's, else admin)")
    p.add_argument("--admin-password",
                   help="administrator password: required when the account does "
                        "not exist yet, resets it when given")
    p.add_argument("--system", choices=("UNIX", "Windows_NT"), default="UNIX",
                   help="system type answered to SYST (default UNIX)")
    p.add_argument("--encoding", choices=("utf-8", "cp950"), default="utf-8",
                   type=str.lower,
                   help="encoding of names and messages on the wire (default utf-8)")
    p.add_argument("--tls-dir",
                   help="speak FTP over TLS (required for logins and data), with the "
                        "certificate in this folder, made on first start")
    p.add_argument("--exit-on-stdin-eof", action="store_true",
                   help="stop when standard input is closed (for test fixtures)")
    return p.parse_args(argv)


def setup_logging():
    handler = logging.StreamHandler(sys.stderr)
    handler.setFormatter(logging.Formatter("%(asctime)s %(levelname).1s %(message)s"))
    logger.addHandler(handler)
    logger.setLevel(logging.INFO)
    logger.propagate = False


def stop(signum, frame):
    raise SystemExit(0)


def watch_stdin():
    try:
        while sys.stdin.buffer.read(4096):
            pass
    finally:
        os.kill(os.getpid(), signal.SIGTERM)


def main(argv=None):
    args = parse_args(argv)
    setup_logging()
    password = args.admin_password
    if password is None:
        password = os.environ.get(PASSWORD_ENV) or None

    try:
        root = os.path.realpath(args.root)
        os.makedirs(root, exist_ok=True)
        store = AccountStore(args.accounts, root)
        store.load_or_create(args.admin_user, password)
    except (ConfigError, OSError) as err:
        print("demo_server: %s" % err, file=sys.stderr)
        return EXIT_CONFIG

    DemoHandler.store = store
    DemoHandler.authorizer = StoreAuthorizer(store)
    DemoHandler.system = args.system
    DemoHandler.encoding = args.encoding
    handler = DemoHandler
    if args.tls_dir:
        from tls import TlsError, ensure_certificate, fingerprint, tls_handler
        try:
            cert, key = ensure_certificate(os.path.realpath(args.tls_dir), args.host)
            handler = tls_handler(DemoHandler, cert, key)
        except (TlsError, OSError) as err:
            print("demo_server: %s" % err, file=sys.stderr)
            return EXIT_CONFIG
        logger.info("FTP over TLS required; certificate %s, SHA-256 fingerprint %s",
                    cert, fingerprint(cert))
    try:
        server = FTPServer((args.host, args.port), handler)
    except OSError as err:
        print("demo_server: cannot listen on %s:%d: %s"
              % (args.host, args.port, err.strerror or err), file=sys.stderr)
        return EXIT_LISTEN

    # Hashing threads: more than the cores would only queue inside the OS.
    DemoHandler.login_checks = LoopWorkers(server.ioloop, min(4, os.cpu_count() or 1))
    host, port = server.address[:2]
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    if args.exit_on_stdin_eof:
        threading.Thread(target=watch_stdin, daemon=True).start()
    logger.info("root %s, accounts %s%s, administrator %s, system %s, encoding %s",
                root, store.path, " (new)" if store.created else "",
                store.administrator, args.system, args.encoding)
    print("listening on %s:%d" % ("[%s]" % host if ":" in host else host, port),
          flush=True)
    server.serve_forever(handle_exit=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

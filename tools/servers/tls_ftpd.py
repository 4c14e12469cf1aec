"""An FTP over TLS server on pyftpdlib's TLS handler for end-to-end tests.

Prints "listening on HOST:PORT" on its first line, serves ROOT to one account whose password
comes from the environment, and stops on SIGTERM. With --transcript, every command line it
receives is appended to that file, marked TLS or PLAIN by the state of the control connection,
and each listing or transfer is marked with the data protection in force.
"""
import argparse
import logging
import os
import signal
import sys

from OpenSSL import SSL
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_FTPHandler
from pyftpdlib.servers import FTPServer

DATA_COMMANDS = {"LIST", "NLST", "MLSD", "RETR", "STOR", "APPE", "STOU"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="tester")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--tls-max", choices=["1.2", "1.3"], default="1.3")
    parser.add_argument("--optional", action="store_true", help="TLS not required")
    parser.add_argument("--transcript")
    args = parser.parse_args()

    password = os.environ.get("TLS_FTPD_PASSWORD")
    if not password:
        sys.exit("TLS_FTPD_PASSWORD is not set")

    logging.basicConfig(level=logging.DEBUG if os.environ.get("TLS_FTPD_DEBUG") else logging.WARNING,
                        stream=sys.stderr)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, password, args.root, perm="elradfmwMT")

    context = SSL.Context(SSL.TLS_SERVER_METHOD)
    context.set_min_proto_version(SSL.TLS1_2_VERSION)
    context.set_max_proto_version(
        SSL.TLS1_2_VERSION if args.tls_max == "1.2" else SSL.TLS1_3_VERSION)
    context.use_certificate_chain_file(args.cert)
    context.use_privatekey_file(args.key)

    transcript = open(args.transcript, "a", buffering=1) if args.transcript else None

    class Handler(TLS_FTPHandler):
        def pre_process_command(self, line, cmd, arg):
            if transcript:
                state = "TLS" if self._ssl_established else "PLAIN"
                transcript.write(f"{state} {line}\n")
                if cmd in DATA_COMMANDS:
                    transcript.write(f"DATA {cmd} prot={'P' if self._prot else 'C'}\n")
            return super().pre_process_command(line, cmd, arg)

    Handler.authorizer = authorizer
    Handler.banner = "tls test server ready"
    Handler.ssl_context = context
    Handler.tls_control_required = not args.optional
    Handler.tls_data_required = not args.optional
    server = FTPServer((args.host, args.port), Handler)
    host, port = server.address[:2]
    print(f"listening on {host}:{port}", flush=True)

    def stop(*_):
        server.close_all()
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()

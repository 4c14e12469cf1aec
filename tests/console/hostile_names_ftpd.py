"""An FTP server whose folder "box" lists names that would leave a download's folder.

Prints "listening on HOST:PORT" on its first line and serves every connection (any account)
from a small tree held in memory: "/" holds the folder "box"; "box" holds "ok.txt" beside
"../x", "a/b", ".", "..", "bad<0x01>name", "C:x" and a folder "../up". Only ok.txt can be
fetched. Every command line it gets goes to stderr as "CMD <repr of the bytes>", so a test can
tell what the client asked for. With --no-mlsd it refuses MLSD with 500, as an older server
does, and the client has LIST alone. It stops on SIGTERM.
"""
import argparse
import signal
import socket
import sys
import threading

OK_TEXT = b"the only file that may arrive\n"

# folder -> [(name bytes, is a folder, size)]
TREE = {
    b"/": [(b"box", True, 0)],
    b"/box": [
        (b"../x", False, 5),
        (b"a/b", False, 5),
        (b".", True, 0),
        (b"..", True, 0),
        (b"ok.txt", False, len(OK_TEXT)),
        (b"bad\x01name", False, 5),
        (b"C:x", False, 5),
        (b"../up", True, 0),
    ],
}
FILES = {b"/box/ok.txt": OK_TEXT}


def log(line):
    sys.stderr.write("CMD %r\n" % line)
    sys.stderr.flush()


def join(cwd, arg):
    """The path arg names from cwd, taken as it is: nothing resolves "..", as in a hostile tree."""
    path = arg if arg.startswith(b"/") else cwd.rstrip(b"/") + b"/" + arg
    while b"//" in path:
        path = path.replace(b"//", b"/")
    return path.rstrip(b"/") or b"/"


def listing(folder, mlsd):
    lines = []
    for name, is_dir, size in TREE[folder]:
        if mlsd:
            kind = b"dir" if is_dir else b"file"
            lines.append(b"type=%s;size=%d;modify=20261212232700; %s" % (kind, size, name))
        else:
            mode = b"drwxr-xr-x" if is_dir else b"-rw-r--r--"
            lines.append(b"%s 1 ftp ftp %d Dec 12 23:27 %s" % (mode, size, name))
    return b"".join(line + b"\r\n" for line in lines)


class Session:
    def __init__(self, conn, host, mlsd):
        self.conn = conn
        self.host = host
        self.mlsd = mlsd
        self.cwd = b"/"
        self.passive = None

    def send(self, text):
        self.conn.sendall(text + b"\r\n")

    def lines(self):
        buffer = b""
        while True:
            data = self.conn.recv(4096)
            if not data:
                return
            buffer += data
            while b"\r\n" in buffer:
                line, buffer = buffer.split(b"\r\n", 1)
                yield line

    def open_passive(self):
        if self.passive:
            self.passive.close()
        self.passive = socket.create_server((self.host, 0))
        self.passive.settimeout(10)
        return self.passive.getsockname()[1]

    def send_data(self, payload):
        if not self.passive:
            self.send(b"425 use PASV or EPSV first")
            return
        self.send(b"150 here it comes")
        try:
            data, _ = self.passive.accept()
            with data:
                data.sendall(payload)
        except OSError:
            self.send(b"426 data connection failed")
            return
        finally:
            self.passive.close()
            self.passive = None
        self.send(b"226 done")

    def run(self):
        self.send(b"220 hostile names ready")
        for line in self.lines():
            log(line)
            verb, _, arg = line.partition(b" ")
            verb = verb.upper()
            if verb == b"USER":
                self.send(b"331 password please")
            elif verb == b"PASS":
                self.send(b"230 logged in")
            elif verb == b"SYST":
                self.send(b"215 UNIX Type: L8")
            elif verb == b"PWD":
                self.send(b'257 "%s" is the current directory' % self.cwd)
            elif verb == b"CWD":
                path = join(self.cwd, arg)
                if path in TREE:
                    self.cwd = path
                    self.send(b"250 ok")
                else:
                    self.send(b"550 no such folder")
            elif verb == b"CDUP":
                self.cwd = b"/"
                self.send(b"250 ok")
            elif verb in (b"TYPE", b"NOOP", b"OPTS"):
                self.send(b"200 ok")
            elif verb == b"PASV":
                port = self.open_passive()
                self.send(b"227 passive (%s,%d,%d)"
                          % (self.host.replace(".", ",").encode(), port // 256, port % 256))
            elif verb == b"EPSV":
                self.send(b"229 passive (|||%d|)" % self.open_passive())
            elif verb in (b"LIST", b"MLSD", b"NLST"):
                if verb == b"MLSD" and not self.mlsd:
                    self.send(b"500 MLSD not understood")
                    continue
                target = arg if arg and not arg.startswith(b"-") else b""
                folder = join(self.cwd, target) if target else self.cwd
                if folder not in TREE:
                    self.send(b"550 no such folder")
                    continue
                self.send_data(listing(folder, verb == b"MLSD"))
            elif verb == b"SIZE":
                payload = FILES.get(join(self.cwd, arg))
                self.send(b"213 %d" % len(payload) if payload is not None else b"550 no file")
            elif verb == b"RETR":
                payload = FILES.get(join(self.cwd, arg))
                if payload is None:
                    self.send(b"550 no such file")
                else:
                    self.send_data(payload)
            elif verb == b"QUIT":
                self.send(b"221 bye")
                return
            else:
                self.send(b"502 not here")


def serve(conn, host, mlsd):
    with conn:
        try:
            Session(conn, host, mlsd).run()
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--no-mlsd", action="store_true")
    args = parser.parse_args()

    server = socket.create_server((args.host, 0))
    print(f"listening on {args.host}:{server.getsockname()[1]}", flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn, args.host, not args.no_mlsd),
                         daemon=True).start()


if __name__ == "__main__":
    main()

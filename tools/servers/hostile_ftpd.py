"""A hostile FTP server for benchmarks: it floods the client with a reply or a listing.

Prints "listening on HOST:PORT" on its first line and serves one mode to every connection:

  reply BYTES     a greeting of BYTES in short continuation lines that never ends
  listing BYTES   a normal login, then a passive listing of BYTES without a line end

Any account and password are taken. It stops on SIGTERM or when the client goes.
"""
import argparse
import signal
import socket
import sys
import threading

CHUNK = 1 << 16


def send_all(sock, total, piece):
    """Sends `total` bytes made of `piece` repeated; stops quietly when the peer goes."""
    block = (piece * (CHUNK // len(piece) + 1))[:CHUNK]
    sent = 0
    try:
        while sent < total:
            n = min(CHUNK, total - sent)
            sock.sendall(block[:n])
            sent += n
    except OSError:
        pass


def lines(conn):
    buffer = b""
    while True:
        data = conn.recv(4096)
        if not data:
            return
        buffer += data
        while b"\r\n" in buffer:
            line, buffer = buffer.split(b"\r\n", 1)
            yield line.decode("latin-1")


def serve_listing(conn, total, host):
    conn.sendall(b"220 ready\r\n")
    passive = None
    for line in lines(conn):
        verb = line.split(" ", 1)[0].upper()
        if verb == "USER":
            conn.sendall(b"331 password\r\n")
        elif verb == "PASS":
            conn.sendall(b"230 in\r\n")
        elif verb == "SYST":
            conn.sendall(b"215 UNIX Type: L8\r\n")
        elif verb == "PWD":
            conn.sendall(b'257 "/" is the current directory\r\n')
        elif verb == "CWD":
            conn.sendall(b"250 ok\r\n")
        elif verb in ("PASV", "EPSV"):
            passive = socket.create_server((host, 0))
            port = passive.getsockname()[1]
            if verb == "PASV":
                text = "227 passive (%s,%d,%d)\r\n" % (host.replace(".", ","), port // 256, port % 256)
            else:
                text = "229 passive (|||%d|)\r\n" % port
            conn.sendall(text.encode())
        elif verb in ("LIST", "MLSD", "NLST") and passive:
            conn.sendall(b"150 here it comes\r\n")
            data, _ = passive.accept()
            send_all(data, total, b"x")
            data.close()
            passive.close()
            passive = None
            conn.sendall(b"226 done\r\n")
        elif verb == "QUIT":
            conn.sendall(b"221 bye\r\n")
            return
        else:
            conn.sendall(b"200 ok\r\n")


def handle(conn, args):
    with conn:
        if args.mode == "reply":
            send_all(conn, args.bytes, b"220-flood flood flood flood flood flood flood flood\r\n")
        else:
            serve_listing(conn, args.bytes, args.host)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=("reply", "listing"))
    parser.add_argument("bytes", type=int)
    parser.add_argument("--host", default="127.0.0.1")
    args = parser.parse_args()

    server = socket.create_server((args.host, 0))
    print(f"listening on {args.host}:{server.getsockname()[1]}", flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    while True:
        conn, _ = server.accept()
        threading.Thread(target=handle, args=(conn, args), daemon=True).start()


if __name__ == "__main__":
    main()

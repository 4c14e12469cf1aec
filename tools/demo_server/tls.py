"""FTP over TLS for the demo server: a self-signed certificate made on first start in the
state folder, and a handler that requires TLS on the control and data connections."""

import os
import subprocess

from OpenSSL import SSL, crypto
from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

CERT_NAME = "demo-cert.pem"
KEY_NAME = "demo-key.pem"


class TlsError(Exception):
    pass


def ensure_certificate(folder, host):
    """The certificate and key files in folder, made by openssl when missing."""
    os.makedirs(folder, mode=0o700, exist_ok=True)
    cert = os.path.join(folder, CERT_NAME)
    key = os.path.join(folder, KEY_NAME)
    if os.path.exists(cert) and os.path.exists(key):
        return cert, key
    names = ["DNS:localhost", "IP:127.0.0.1", "IP:::1"]
    if host not in ("127.0.0.1", "::1", "localhost", "0.0.0.0", "::"):
        names.append(("IP:" if host.replace(".", "").replace(":", "").isalnum()
                      and any(c.isdigit() for c in host) else "DNS:") + host)
    # The key is written owner-only before anything is in it.
    old = os.umask(0o077)
    try:
        done = subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
             "-keyout", key, "-out", cert, "-days", "825",
             "-subj", "/CN=Coppice demo server",
             "-addext", "subjectAltName=" + ",".join(names)],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    finally:
        os.umask(old)
    if done.returncode != 0:
        raise TlsError("cannot make a certificate: %s"
                       % done.stderr.decode(errors="replace").strip())
    return cert, key


def fingerprint(cert_file):
    """The certificate's SHA-256 fingerprint, as AB:CD:..."""
    with open(cert_file, "rb") as f:
        cert = crypto.load_certificate(crypto.FILETYPE_PEM, f.read())
    return cert.digest("sha256").decode()


class PatientTlsDTPHandler(TLS_DTPHandler):
    """pyftpdlib closes a data connection that is still idle when its loop asks whether to
    read it, taking that for a disconnect. One whose TLS handshake has begun is simply early:
    a client that secures the connection before sending the command (libcurl does) would
    otherwise lose it."""

    def readable(self):
        if not self.receive and not self._initialized:
            if self._ssl_accepting:
                return True  # the handshake's next message
            if self._ssl_established:
                return False  # secured, and waiting for the command
        return super().readable()


def tls_handler(base, cert, key):
    """base with FTP over TLS required: AUTH TLS before the login, PROT P before data."""
    context = SSL.Context(SSL.TLS_SERVER_METHOD)
    context.set_min_proto_version(SSL.TLS1_2_VERSION)
    context.use_certificate_chain_file(cert)
    context.use_privatekey_file(key)
    commands = dict(base.proto_cmds)
    for name in ("AUTH", "PBSZ", "PROT"):
        commands[name] = TLS_FTPHandler.proto_cmds[name]
    return type("Tls" + base.__name__, (base, TLS_FTPHandler), {
        "ssl_context": context,
        "tls_control_required": True,
        "tls_data_required": True,
        "proto_cmds": commands,
        "dtp_handler": PatientTlsDTPHandler,
    })

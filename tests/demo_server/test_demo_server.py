"""The demo server, started as a process on port 0 and driven with ftplib the
way the console and the end-to-end tests drive it."""

import ftplib
import hashlib
import io
import json
import os
import re
import select
import signal
import socket
import ssl
import stat
import statistics
import subprocess
import sys
import tempfile
import shutil
import threading
import time
import unittest
import warnings
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.environ.get("DEMO_SERVER") or os.path.join(
    HERE, "..", "..", "tools", "demo_server", "demo_server.py")
PYTHON = os.environ.get("DEMO_SERVER_PYTHON", "/usr/bin/python3")
ADMIN_PASSWORD = "Adm1n-pw"
TIMEOUT = 5


class Server:
    """One server process with its own root folder and accounts file."""

    def __init__(self, *options, env_password=ADMIN_PASSWORD, accounts_text=None):
        self.dir = tempfile.mkdtemp(prefix="demo-server-test-")
        self.root = os.path.join(self.dir, "root")
        self.accounts = os.path.join(self.dir, "accounts.json")
        if accounts_text is not None:
            with open(self.accounts, "w") as f:
                f.write(accounts_text)
        env = dict(os.environ)
        env.pop("BRAMBLE_ADMIN_PASSWORD", None)
        if env_password is not None:
            env["BRAMBLE_ADMIN_PASSWORD"] = env_password
        self.log = open(os.path.join(self.dir, "server.log"), "w+")
        self.proc = subprocess.Popen(
            [PYTHON, SERVER, "--port", "0", "--root", self.root,
             "--accounts", self.accounts, *options],
            stdout=subprocess.PIPE, stderr=self.log, env=env)
        self.port = None
        if select.select([self.proc.stdout], [], [], 10)[0]:
            self.first_line = self.proc.stdout.readline().decode()
        else:
            self.first_line = ""
        match = re.fullmatch(r"listening on 127\.0\.0\.1:(\d+)\n", self.first_line)
        if match:
            self.port = int(match.group(1))

    def log_text(self):
        self.log.seek(0)
        return self.log.read()

    def connect(self, user=None, password=None, encoding="utf-8", source=None,
                opened=None):
        ftp = ftplib.FTP(timeout=TIMEOUT, encoding=encoding,
                         source_address=(source, 0) if source else None)
        if opened is not None:
            opened.append(ftp)  # closed by the caller, also when login fails
        ftp.connect("127.0.0.1", self.port)
        if user is not None:
            ftp.login(user, password)
        return ftp

    def admin(self, **kwargs):
        return self.connect("admin", ADMIN_PASSWORD, **kwargs)

    def stop(self):
        """SIGTERM, and the exit status."""
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        try:
            return self.proc.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None
        finally:
            self.proc.stdout.close()
            self.log.close()
            shutil.rmtree(self.dir, ignore_errors=True)


def table(reply):
    """The rows of a multi-line table reply, each split at its TABs."""
    return [line.strip().split("\t") for line in reply.splitlines()[1:-1]]


class ServerCase(unittest.TestCase):
    options = ()

    def setUp(self):
        self.server = Server(*self.options)
        self.addCleanup(self.server.stop)
        self.assertIsNotNone(self.server.port, self.server.log_text())
        self.clients = []
        self.addCleanup(self.close_clients)

    def close_clients(self):
        for ftp in self.clients:
            ftp.close()

    def connect(self, *args, **kwargs):
        return self.server.connect(*args, opened=self.clients, **kwargs)

    def admin(self, **kwargs):
        return self.connect("admin", ADMIN_PASSWORD, **kwargs)

    def add_bob(self, admin, **attrs):
        admin.sendcmd("SITE ADDUSER bob b0b-pw")
        for attr, value in attrs.items():
            admin.sendcmd("SITE SETATTR bob %s %s" % (attr, value))

    def assertRefused(self, code, call, *args):
        with self.assertRaises(ftplib.Error) as caught:
            call(*args)
        self.assertTrue(str(caught.exception).startswith(code), str(caught.exception))
        return str(caught.exception)


class StartUpTest(unittest.TestCase):
    def test_first_line_file_and_sigterm(self):
        server = Server()
        try:
            self.assertIsNotNone(server.port, server.first_line + server.log_text())
            self.assertGreater(server.port, 0)
            with open(server.accounts) as f:
                text = f.read()
            self.assertNotIn(ADMIN_PASSWORD, text)
            self.assertEqual(stat.S_IMODE(os.stat(server.accounts).st_mode), 0o600)
            admin = json.loads(text)["accounts"][0]
            self.assertEqual(admin["name"], "admin")
            self.assertTrue(admin["password_hash"].startswith("pbkdf2_sha256$"))
            opened = []
            server.connect("admin", ADMIN_PASSWORD, opened=opened).quit()
        finally:
            started = time.monotonic()
            self.assertEqual(server.stop(), 0)
            self.assertLess(time.monotonic() - started, 2)

    def test_refused_starts(self):
        busy = socket.create_server(("127.0.0.1", 0))
        self.addCleanup(busy.close)
        cases = [
            ("new accounts file without a password", (), None, 2),
            ("port in use", ("--port", str(busy.getsockname()[1])), ADMIN_PASSWORD, 3),
        ]
        for name, options, password, status in cases:
            with self.subTest(name):
                server = Server(*options, env_password=password)
                self.assertIsNone(server.port)
                self.assertEqual(server.proc.wait(TIMEOUT), status)
                self.assertIn("demo_server:", server.log_text())
                server.stop()

    def test_malformed_accounts_file(self):
        def accounts_file(change=None):
            data = {"version": 1, "administrator": "admin", "blocked_ips": ["10.0.0.7"],
                    "accounts": [{"name": "admin", "password_hash": "", "home": "/",
                                  "enable": True, "allow_list": True}]}
            if change:
                change(data)
            return json.dumps(data)

        # The well-formed file starts, and the given password becomes the admin's.
        server = Server(accounts_text=accounts_file())
        self.addCleanup(server.stop)
        self.assertIsNotNone(server.port, server.log_text())
        server.connect("admin", ADMIN_PASSWORD, opened=[]).quit()

        cases = [
            ("not JSON", "{"),
            ("top-level list", "[]"),
            ("accounts not a list", json.dumps({"accounts": {}})),
            ("name is a number", accounts_file(lambda d: d["accounts"][0].update(name=5))),
            ("invalid name", accounts_file(lambda d: d["accounts"][0].update(name="a b"))),
            ("duplicate name", accounts_file(lambda d: d["accounts"].append(dict(d["accounts"][0])))),
            ("boolean as string",
             accounts_file(lambda d: d["accounts"][0].update(enable="false"))),
            ("home null", accounts_file(lambda d: d["accounts"][0].update(home=None))),
            ("hash a number", accounts_file(lambda d: d["accounts"][0].update(password_hash=1))),
            ("administrator a number", accounts_file(lambda d: d.update(administrator=5))),
            ("version a string", accounts_file(lambda d: d.update(version="1"))),
            ("blocked_ips null", accounts_file(lambda d: d.update(blocked_ips=None))),
            ("blocked address not IPv4",
             accounts_file(lambda d: d.update(blocked_ips=["10.0.0.7", "nowhere"]))),
        ]
        for name, text in cases:
            with self.subTest(name):
                server = Server(accounts_text=text)
                self.assertIsNone(server.port)
                self.addCleanup(server.stop)
                self.assertEqual(server.proc.wait(TIMEOUT), 2)
                self.assertRegex(server.log_text(), r"\Ademo_server: [^\n]+\n\Z")


class AccountTest(ServerCase):
    def test_permissions_are_enforced(self):
        admin = self.admin()
        self.add_bob(admin, allow_download="true", allow_upload="false")
        # A home folder can't climb out of the server root.
        self.assertEqual(admin.sendcmd("SITE SETATTR bob home ../../pub"),
                         "200 bob: home set to /pub.")
        with open(os.path.join(self.server.root, "pub", "readme.txt"), "wb") as f:
            f.write(b"hello\r\n")
        with open(os.path.join(self.server.root, "secret.txt"), "wb") as f:
            f.write(b"admin only\r\n")

        bob = self.connect("bob", "b0b-pw")
        self.assertEqual(bob.pwd(), "/")
        self.assertEqual(bob.nlst(), ["readme.txt"])
        data = io.BytesIO()
        bob.retrbinary("RETR readme.txt", data.write)
        self.assertEqual(data.getvalue(), b"hello\r\n")
        self.assertRefused("550", bob.storbinary, "STOR up.txt", io.BytesIO(b"x"))
        self.assertRefused("550", bob.delete, "readme.txt")
        self.assertRefused("550", bob.mkd, "new")
        self.assertRefused("550", bob.rename, "readme.txt", "other.txt")
        self.assertRefused("550", bob.retrbinary, "RETR ../secret.txt", data.write)
        self.assertRefused("550", bob.sendcmd, "SITE LISTUSER")

        # A change applies to the live session at once.
        admin.sendcmd("SITE SETATTR bob allow_upload true")
        bob.storbinary("STOR up.txt", io.BytesIO(b"x"))
        self.assertTrue(os.path.exists(os.path.join(self.server.root, "pub", "up.txt")))
        admin.sendcmd("SITE SETATTR bob allow_list false")
        self.assertRefused("550", bob.nlst)

    def test_logins(self):
        admin = self.admin()
        self.add_bob(admin)
        self.assertRefused("530", self.connect, "bob", "wrong")
        admin.sendcmd("SITE SETATTR bob enable false")
        self.assertRefused("530", self.connect, "bob", "b0b-pw")
        admin.sendcmd("SITE SETATTR bob enable true")
        self.connect("bob", "b0b-pw").quit()

        self.assertRefused("501", admin.sendcmd, "SITE ADDUSER carol ")
        admin.sendcmd("SITE ADDUSER anonymous ")
        anonymous = self.connect("anonymous", "guest@example.com")
        self.assertEqual(anonymous.pwd(), "/")

    def test_listuser_and_descuser(self):
        admin = self.admin()
        self.add_bob(admin, home="/pub", allow_upload="true", enable_pswd="true")
        self.assertEqual(table(admin.sendcmd("SITE LISTUSER")), [
            ["Name", "Home", "Enabled", "Permissions"],
            ["admin", "/", "true", "download,upload,delete,rename,createdir,list"],
            ["bob", "/pub", "true", "upload,list"],
        ])
        reply = admin.sendcmd("SITE DESCUSER bob")
        self.assertTrue(reply.startswith("200-"))
        self.assertEqual(table(reply), [
            ["Attribute", "Value"], ["home", "/pub"], ["enable", "true"],
            ["enable_pswd", "true"], ["allow_download", "false"],
            ["allow_upload", "true"], ["allow_delete", "false"],
            ["allow_rename", "false"], ["allow_createdir", "false"],
            ["allow_list", "true"],
        ])
        self.assertNotIn("password", reply)
        self.assertNotIn("pbkdf2", reply)

    def test_refusals(self):
        admin = self.admin()
        self.add_bob(admin)
        cases = [
            ("SITE SETATTR bob colour blue", "501"),
            ("SITE SETATTR bob allow_upload yes", "501"),
            ("SITE SETATTR nobody allow_upload true", "550"),
            ("SITE SETATTR bob", "501"),
            # No value at all is not the empty home (the root): nothing may widen.
            ("SITE SETATTR bob home", "501"),
            ("SITE SETATTR bob password", "501"),
            ("SITE ADDUSER bob other-pw", "550"),
            ("SITE ADDUSER a/b pw", "501"),
            ("SITE DELUSER admin", "550"),
            ("SITE DELUSER nobody", "550"),
            ("SITE SETATTR admin enable false", "550"),
            ("SITE DESCUSER nobody", "550"),
        ]
        for command, code in cases:
            with self.subTest(command):
                self.assertRefused(code, admin.sendcmd, command)
        # An empty value, as the console sends for a blank home field, is the root.
        self.assertEqual(admin.sendcmd("SITE SETATTR bob home "), "200 bob: home set to /.")
        admin.sendcmd("SITE DELUSER bob")
        self.assertRefused("530", self.connect, "bob", "b0b-pw")

    def test_pswd(self):
        admin = self.admin()
        self.assertRefused("550", admin.sendcmd, "SITE PSWD wrong N3w-pw")
        self.assertRefused("501", admin.sendcmd, "SITE PSWD %s " % ADMIN_PASSWORD)
        admin.sendcmd("SITE PSWD %s N3w-pw" % ADMIN_PASSWORD)
        self.connect("admin", "N3w-pw").quit()
        self.assertRefused("530", self.admin)

        self.add_bob(admin)
        bob = self.connect("bob", "b0b-pw")
        self.assertRefused("550", bob.sendcmd, "SITE PSWD b0b-pw 0ther-pw")
        admin.sendcmd("SITE SETATTR bob enable_pswd true")
        bob.sendcmd("SITE PSWD b0b-pw 0ther-pw")
        self.connect("bob", "0ther-pw").quit()

        log = self.server.log_text()
        self.assertIn("SITE PSWD *****", log)
        for secret in (ADMIN_PASSWORD, "N3w-pw", "b0b-pw", "0ther-pw"):
            self.assertNotIn(secret, log)


class SessionTest(ServerCase):
    def test_who_and_kick(self):
        admin = self.admin()
        self.add_bob(admin)
        bob = self.connect("bob", "b0b-pw")
        bob.sendcmd("NOOP")
        rows = table(admin.sendcmd("SITE WHO"))
        self.assertEqual(rows[0], ["ID", "Account", "Address", "Login time", "Command"])
        bob_row = [row for row in rows if row[1] == "bob"]
        self.assertEqual(len(bob_row), 1, rows)
        self.assertTrue(bob_row[0][2].startswith("127.0.0.1:"))
        self.assertRegex(bob_row[0][3], r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
        self.assertEqual(bob_row[0][4], "NOOP")

        self.assertEqual(admin.sendcmd("SITE KICK bob"), "200 Ended 1 session of bob.")
        self.assertRefused("421", bob.getresp)
        self.assertRaises(EOFError, bob.getline)
        self.assertRefused("550", admin.sendcmd, "SITE KICK nobody")

    def test_block_list(self):
        admin = self.admin()
        self.assertRefused("501", admin.sendcmd, "SITE ADDIP 300.1.2.3")
        self.assertRefused("550", admin.sendcmd, "SITE ADDIP 127.0.0.1")
        admin.sendcmd("SITE ADDIP 127.0.0.2")
        self.assertRefused("550", admin.sendcmd, "SITE ADDIP 127.0.0.2")
        self.assertEqual(table(admin.sendcmd("SITE LISTIP")), [["Address"], ["127.0.0.2"]])
        with open(self.server.accounts) as f:
            self.assertEqual(json.load(f)["blocked_ips"], ["127.0.0.2"])

        with socket.create_connection(("127.0.0.1", self.server.port), TIMEOUT,
                                      source_address=("127.0.0.2", 0)) as sock:
            received = b""
            while chunk := sock.recv(4096):
                received += chunk
        self.assertTrue(received.startswith(b"421 "), received)

        admin.sendcmd("SITE DELIP 127.0.0.2")
        self.assertRefused("550", admin.sendcmd, "SITE DELIP 127.0.0.2")
        blocked_before = self.connect(source="127.0.0.2")
        self.assertTrue(blocked_before.getwelcome().startswith("220"))


class CommandLineTest(ServerCase):
    def replies(self, ftp, data, count):
        """Sends raw bytes and reads count replies."""
        ftp.sock.sendall(data)
        return [ftp.getmultiline() for _ in range(count)]

    def test_overlong_line_is_refused_whole(self):
        admin = self.admin()
        cases = [
            ("tail is a command", [b"NOOP " + b"A" * 3000, b"MKD smuggled\r\n"]),
            ("in one piece", [b"NOOP " + b"A" * 10000 + b" MKD smuggled\r\n"]),
        ]
        for name, chunks in cases:
            with self.subTest(name):
                for chunk in chunks:
                    admin.sock.sendall(chunk)
                    time.sleep(0.2)  # so the server reads each chunk on its own
                # The next line gets the next reply: the overlong one got exactly one.
                replies = self.replies(admin, b"MKD fine\r\n", 2)
                self.assertEqual([r[:4] for r in replies], ["500 ", "257 "], replies)
                self.assertEqual(sorted(os.listdir(self.server.root)), ["fine"])
                admin.rmd("fine")

    def test_undecodable_bytes_are_refused(self):
        admin = self.admin()
        self.add_bob(admin)
        cases = [
            (b"SITE ADDUSER \xff\xfe pw", "501"),
            (b"SITE SETATTR bob home /\xff\xfe", "501"),
            (b"SITE SETATTR bob password \xff", "501"),
            (b"MKD \xff\xfe", "501"),
            (b"USER \xff", "501"),
            # Telnet interrupt bytes before ABOR stay what pyftpdlib makes of them.
            (b"\xff\xf4\xff\xf2ABOR", "225"),
        ]
        for line, code in cases:
            with self.subTest(line):
                reply, = self.replies(admin, line + b"\r\n", 1)
                self.assertTrue(reply.startswith(code + " "), reply)
                if code == "501":
                    self.assertIn("UTF-8", reply)
        self.assertEqual(os.listdir(self.server.root), [])
        self.assertEqual([row[0] for row in table(admin.sendcmd("SITE LISTUSER"))[1:]],
                         ["admin", "bob"])
        self.connect("bob", "b0b-pw").quit()

    def test_commands_after_pass_wait_for_its_reply(self):
        admin = self.admin()
        self.add_bob(admin)
        cases = [
            ("right password", b"USER bob\r\nPASS b0b-pw\r\nPWD\r\n", ["331", "230", "257"]),
            ("wrong password", b"USER bob\r\nPASS wrong\r\nNOOP\r\n", ["331", "530", "200"]),
        ]
        for name, data, codes in cases:
            with self.subTest(name):
                ftp = self.connect()
                self.assertEqual([r[:3] for r in self.replies(ftp, data, 3)], codes)

    def test_idle_session_stays_fast_during_failed_logins(self):
        admin = self.admin()
        self.add_bob(admin)
        stop = threading.Event()

        def guess():
            # Three wrong passwords at once, the most a session gets, then again.
            while not stop.is_set():
                try:
                    with socket.create_connection(("127.0.0.1", self.server.port),
                                                  TIMEOUT) as sock:
                        sock.sendall(b"USER bob\r\nPASS wrong\r\n" * 3)
                        sock.settimeout(0.1)
                        while not stop.is_set():
                            try:
                                if not sock.recv(4096):
                                    break
                            except socket.timeout:
                                pass
                except OSError:
                    pass

        guessers = [threading.Thread(target=guess) for _ in range(30)]
        for thread in guessers:
            thread.start()
        try:
            time.sleep(0.5)
            times = []
            for _ in range(20):
                started = time.perf_counter()
                admin.voidcmd("NOOP")
                times.append(time.perf_counter() - started)
                time.sleep(0.05)
        finally:
            stop.set()
            for thread in guessers:
                thread.join()
        self.assertGreaterEqual(self.server.log_text().count("<- PASS *****"), 30)
        self.assertLess(statistics.median(times), 0.1, times)


class LoginCostTest(unittest.TestCase):
    """An unknown name costs the same hash as a known one, so the time a login
    takes doesn't tell which accounts exist."""

    def test_every_refused_login_hashes_once(self):
        sys.path.insert(0, os.path.dirname(os.path.abspath(SERVER)))
        sys.dont_write_bytecode = True
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)  # pyftpdlib's own imports
            import accounts

        folder = tempfile.mkdtemp(prefix="demo-server-test-")
        self.addCleanup(shutil.rmtree, folder)
        store = accounts.AccountStore(os.path.join(folder, "accounts.json"), folder)
        store.load_or_create("admin", ADMIN_PASSWORD)
        store.accounts.append(accounts.new_account("bob", "b0b-pw"))
        store.accounts.append(dict(accounts.new_account("off", "0ff-pw"), enable=False))
        authorizer = accounts.StoreAuthorizer(store)
        cases = [("nobody", "b0b-pw"), ("bob", "wrong"), ("off", "0ff-pw")]
        for name, password in cases:
            with self.subTest(name), mock.patch.object(
                    accounts.hashlib, "pbkdf2_hmac",
                    wraps=accounts.hashlib.pbkdf2_hmac) as pbkdf2:
                with self.assertRaises(accounts.AuthenticationFailed):
                    authorizer.validate_authentication(name, password, None)
                self.assertEqual([c.args[3] for c in pbkdf2.call_args_list],
                                 [accounts.HASH_ITERATIONS])


class TransferTest(ServerCase):
    def test_passive_and_active_modes(self):
        admin = self.admin()
        payload = bytes(range(256)) * 64
        admin.storbinary("STOR data.bin", io.BytesIO(payload))
        self.assertEqual(admin.size("data.bin"), len(payload))

        admin.set_pasv(False)
        received = io.BytesIO()
        admin.retrbinary("RETR data.bin", received.write, rest=1000)
        self.assertEqual(received.getvalue(), payload[1000:])

        # EPRT to 127.0.0.1, as a client on loopback sends it.
        with socket.create_server(("127.0.0.1", 0)) as listener:
            admin.sendeprt("127.0.0.1", listener.getsockname()[1])
            self.assertTrue(admin.sendcmd("NLST").startswith(("125", "150")))
            conn, _ = listener.accept()
            with conn:
                names = conn.makefile("rb").read()
            admin.voidresp()
        self.assertEqual(names, b"data.bin\r\n")


def tls_client(port):
    """An FTP over TLS client that takes any certificate; the tests compare fingerprints."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    ftp = ftplib.FTP_TLS(context=context, timeout=TIMEOUT)
    ftp.connect("127.0.0.1", port)
    return ftp


def logged_fingerprint(log):
    match = re.search(r"SHA-256 fingerprint ([0-9A-F:]{95})", log)
    return match.group(1) if match else None


def fingerprint_of(der):
    return ":".join("%02X" % b for b in hashlib.sha256(der).digest())


class TlsTest(unittest.TestCase):
    def setUp(self):
        self.state = tempfile.mkdtemp(prefix="demo-server-tls-")
        self.addCleanup(shutil.rmtree, self.state, True)
        self.tls_dir = os.path.join(self.state, "tls")

    def start(self):
        server = Server("--tls-dir", self.tls_dir)
        self.addCleanup(server.stop)
        self.assertIsNotNone(server.port, server.log_text())
        return server

    def client(self, server):
        ftp = tls_client(server.port)
        self.addCleanup(ftp.close)
        return ftp

    def test_session_over_tls(self):
        server = self.start()
        ftp = self.client(server)
        ftp.login("admin", ADMIN_PASSWORD)  # AUTH TLS first
        self.assertEqual(fingerprint_of(ftp.sock.getpeercert(binary_form=True)),
                         logged_fingerprint(server.log_text()))
        ftp.prot_p()
        payload = bytes(range(256)) * 64
        ftp.storbinary("STOR data.bin", io.BytesIO(payload))
        for passive in (True, False):
            ftp.set_pasv(passive)
            received = io.BytesIO()
            ftp.retrbinary("RETR data.bin", received.write)
            self.assertEqual(received.getvalue(), payload)
            self.assertEqual(ftp.nlst(), ["data.bin"])
        self.assertIn("admin", ftp.sendcmd("SITE LISTUSER"))

    def test_nothing_without_tls(self):
        server = self.start()
        plain = server.connect()
        self.addCleanup(plain.close)
        with self.assertRaises(ftplib.error_perm) as caught:
            plain.login("admin", ADMIN_PASSWORD)
        self.assertTrue(str(caught.exception).startswith("550"))
        self.assertNotIn("<- PASS", server.log_text())
        ftp = self.client(server)
        ftp.login("admin", ADMIN_PASSWORD)
        ftp.sendcmd("PBSZ 0")
        ftp.prot_c()  # clear data is refused too
        self.assertRaises(ftplib.error_perm, ftp.nlst)

    def test_certificate_made_once(self):
        first = self.start()
        fingerprint = logged_fingerprint(first.log_text())
        self.assertIsNotNone(fingerprint)
        first.stop()
        key = os.path.join(self.tls_dir, "demo-key.pem")
        self.assertEqual(stat.S_IMODE(os.stat(key).st_mode), 0o600)
        second = self.start()
        self.assertEqual(logged_fingerprint(second.log_text()), fingerprint)

    def test_data_secured_before_the_command(self):
        # libcurl finishes the data connection's handshake before it sends the command.
        server = self.start()
        ftp = self.client(server)
        ftp.login("admin", ADMIN_PASSWORD)
        ftp.prot_p()
        ftp.storbinary("STOR early.txt", io.BytesIO(b"early\n"))
        host, port = ftplib.parse227(ftp.sendcmd("PASV"))
        with socket.create_connection((host, port), TIMEOUT) as raw:
            data = ftp.context.wrap_socket(raw, session=ftp.sock.session)
            time.sleep(0.3)  # the server's loop turns over with the data connection idle
            ftp.sendcmd("TYPE I")
            self.assertTrue(ftp.sendcmd("RETR early.txt").startswith(("125", "150")))
            self.assertEqual(data.makefile("rb").read(), b"early\n")
            data.close()
        self.assertTrue(ftp.voidresp().startswith("226"))


class UnixSystemTest(ServerCase):
    def test_syst_and_dirstyle(self):
        admin = self.admin()
        self.assertEqual(admin.sendcmd("SYST"), "215 UNIX Type: L8")
        self.assertRefused("502", admin.sendcmd, "SITE DIRSTYLE")


class WindowsSystemTest(ServerCase):
    options = ("--system", "Windows_NT")

    def test_syst_and_dirstyle(self):
        admin = self.admin()
        self.assertEqual(admin.sendcmd("SYST").split()[:2], ["215", "Windows_NT"])
        admin.mkd("pub")
        admin.storbinary("STOR file.txt", io.BytesIO(b"12345"))

        lines = []
        admin.retrlines("LIST", lines.append)
        self.assertRegex(lines[0], r"^\d\d-\d\d-\d\d  \d\d:\d\d[AP]M {20}5 file\.txt$")
        self.assertRegex(lines[1], r"^\d\d-\d\d-\d\d  \d\d:\d\d[AP]M       <DIR>          pub$")

        reply = admin.sendcmd("SITE DIRSTYLE")
        self.assertIn("is off", reply)
        lines = []
        admin.retrlines("LIST", lines.append)
        self.assertRegex(lines[0], r"^-rw.* 5 \w{3} .. ..:.. file\.txt$")

        self.assertIn("is on", admin.sendcmd("SITE DIRSTYLE"))
        # Each session starts in the MS-DOS style.
        other = self.admin()
        self.assertIn("is off", other.sendcmd("SITE DIRSTYLE"))


class Cp950Test(ServerCase):
    options = ("--encoding", "cp950")

    def test_replies_and_names_are_big5(self):
        # latin-1 hands every byte through unchanged, both ways.
        admin = self.admin(encoding="latin-1")

        def send(text):
            admin.putcmd(text.encode("cp950").decode("latin-1"))
            return admin.getmultiline().encode("latin-1")

        reply = send("SITE ADDIP 10.0.0.1")
        self.assertEqual(reply, "200 已將 10.0.0.1 加入封鎖清單。".encode("cp950"))
        self.assertRaises(UnicodeDecodeError, reply.decode, "utf-8")
        self.assertEqual(send("SITE SETATTR nobody enable true"),
                         "550 帳號 nobody 不存在。".encode("cp950"))

        send("MKD 資料夾")
        self.assertTrue(os.path.isdir(os.path.join(self.server.root, "資料夾")))
        self.assertEqual(admin.nlst()[0].encode("latin-1"), "資料夾".encode("cp950"))
        lines = []
        admin.retrlines("LIST", lines.append)
        self.assertTrue(lines[0].encode("latin-1").endswith(" 資料夾".encode("cp950")))

        send("SITE ADDUSER 陳小明 pw")
        rows = [line.encode("latin-1").decode("cp950")
                for line in send("SITE LISTUSER").decode("latin-1").splitlines()]
        self.assertIn("帳號\t根目錄\t啟用\t權限", rows[1])
        self.assertEqual(rows[3].strip().split("\t")[0], "陳小明")

    def test_undecodable_line_is_refused(self):
        admin = self.admin(encoding="latin-1")
        admin.putcmd(b"SITE ADDUSER \xff\xfe pw".decode("latin-1"))
        reply = admin.getmultiline().encode("latin-1")
        self.assertTrue(reply.startswith(b"501 "), reply)
        self.assertIn("CP950", reply.decode("cp950"))


if __name__ == "__main__":
    unittest.main()

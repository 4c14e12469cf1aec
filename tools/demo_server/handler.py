"""The FTP session of the demo server: pyftpdlib's handler with the wire
encoding, the system type, the MS-DOS listing style, the block list and the
register of live sessions that WHO and KICK work on."""

import asynchat
import ipaddress
import itertools
import os
import stat
import sys
import time

from pyftpdlib.authorizers import AuthenticationFailed, AuthorizerError
from pyftpdlib.filesystems import AbstractedFS, FilesystemError
from pyftpdlib.handlers import FTPHandler, proto_cmds
from pyftpdlib.log import logger

import messages
from site_commands import SITE_COMMANDS, SiteCommands, mask_command


def plain_ip(ip):
    """An IPv4 client of a dual-stack socket shows as ::ffff:a.b.c.d."""
    return ip[7:] if ip.startswith("::ffff:") else ip


def is_loopback(ip):
    try:
        return ipaddress.ip_address(plain_ip(ip)).is_loopback
    except ValueError:
        return False


class DemoFS(AbstractedFS):
    """Adds the MS-DOS listing style of a Windows_NT server."""

    def format_list(self, basedir, listing, ignore_err=True):
        if not getattr(self.cmd_channel, "msdos_style", False):
            yield from super().format_list(basedir, listing, ignore_err)
            return
        timefunc = time.gmtime if self.cmd_channel.use_gmt_times else time.localtime
        for name in listing:
            try:
                st = self.stat(os.path.join(basedir, name))
            except (OSError, FilesystemError):
                if ignore_err:
                    continue
                raise
            when = time.strftime("%m-%d-%y  %I:%M%p", timefunc(st.st_mtime))
            if stat.S_ISDIR(st.st_mode):
                line = "%s       <DIR>          %s\r\n" % (when, name)
            else:
                line = "%s %20d %s\r\n" % (when, st.st_size, name)
            # Same contract as the parent: UTF-8 bytes, re-encoded on the way out.
            yield line.encode("utf-8", self.cmd_channel.unicode_errors)


class _Transcoder:
    """Producer wrapper: listings are built as UTF-8 and sent in the wire
    encoding. Each chunk holds whole lines, so it decodes on its own."""

    def __init__(self, producer, encoding):
        self.producer = producer
        self.encoding = encoding

    def more(self):
        data = self.producer.more()
        if not data:
            return data
        return data.decode("utf-8", "replace").encode(self.encoding, "replace")


def _protocol_commands():
    cmds = {k: v for k, v in proto_cmds.items() if k != "SITE CHMOD"}
    for name, usage, help_text in SITE_COMMANDS:
        cmds["SITE " + name] = dict(
            perm=None, auth=True, arg=None,
            help="Syntax: SITE %s (%s)." % (usage, help_text))
    return cmds


class DemoHandler(FTPHandler, SiteCommands):
    # Set by the start-up before the server accepts connections.
    store = None
    login_checks = None  # LoopWorkers that hash passwords off the IO loop
    system = "UNIX"
    encoding = "utf-8"

    abstracted_fs = DemoFS
    proto_cmds = _protocol_commands()
    banner = "Bramble-compatible demo FTP server ready."
    auth_failed_timeout = 1
    log_cmds_list = []  # every command is logged, masked, by note_command
    max_cmd_size = 2048  # bytes in a command line, as pyftpdlib allows

    # Live sessions by id, shared by all sessions of the process.
    sessions = {}
    _ids = itertools.count(1)

    def __init__(self, conn, server, ioloop=None):
        self.session_id = next(self._ids)
        self.msdos_style = self.system == "Windows_NT"
        self.current_command = ""
        self.login_time = None
        self._overlong = False  # the line being read is past max_cmd_size
        self._held = None  # lines read while a login check runs, else None
        super().__init__(conn, server, ioloop=ioloop)

    @property
    def chinese(self):
        return self.encoding.lower() != "utf-8"

    @property
    def client_ip(self):
        return plain_ip(self.remote_ip)

    # --- connection life

    def handle(self):
        if self.client_ip in self.store.blocked_ips:
            self.respond("421 " + messages.text("blocked", self.chinese,
                                                ip=self.client_ip))
            self.close_when_done()
            return
        self.sessions[self.session_id] = self
        super().handle()

    def close(self):
        self.sessions.pop(self.session_id, None)
        super().close()

    def on_login(self, username):
        self.login_time = time.time()

    def kick(self, notice):
        self.respond("421 " + notice)
        self.close_when_done()

    # --- command lines

    def collect_incoming_data(self, data):
        if self._overlong:
            return
        self._in_buffer.append(data)
        self._in_buffer_len += len(data)
        if self._in_buffer_len > self.max_cmd_size:
            # pyftpdlib empties its buffer here and runs the rest of the line
            # as a command; the whole line is dropped instead, up to its end.
            self._in_buffer = []
            self._in_buffer_len = 0
            self._overlong = True

    def found_terminator(self):
        if self._idler is not None and not self._idler.cancelled:
            self._idler.reset()
        line = None if self._overlong else b"".join(self._in_buffer)
        self._in_buffer = []
        self._in_buffer_len = 0
        self._overlong = False
        if self._held is not None:
            self._held.append(line)
        else:
            self.run_line(line)

    def run_line(self, raw):
        """One command line as bytes, None for one that was too long."""
        if raw is None:
            self.note_command("(a line over %d bytes, dropped)" % self.max_cmd_size)
            return self.respond_w_warning("500 Command too long.")
        # The command word is read as pyftpdlib reads it, which lets Telnet
        # bytes before ABOR, STAT or QUIT through. The rest must be text: a
        # replaced byte would name another account, folder or password.
        verb, space, rest = raw.partition(b" ")
        try:
            line = self.decode(verb) + space.decode() + rest.decode(self.encoding)
        except UnicodeDecodeError:
            self.note_command(self.decode(raw))
            return self.reply(501, "not_text", encoding=self.encoding.upper())
        cmd = line.split(" ")[0].upper()
        arg = line[len(cmd) + 1:]
        try:
            self.pre_process_command(line, cmd, arg)
        except UnicodeEncodeError:  # as pyftpdlib answers it
            self.respond("501 can't decode path (server filesystem encoding "
                         "is %s)" % sys.getfilesystemencoding())

    # --- login: the password is hashed off the IO loop

    def ftp_PASS(self, line):
        if self.authenticated:
            return self.respond("503 User already authenticated.")
        if not self.username:
            return self.respond("503 Login with USER first.")
        username = self.username
        check = self.authorizer.password_check(username, line)
        # Lines after PASS wait for its reply, so replies keep their order.
        self._held = []
        self.del_channel()
        self.login_checks.submit(
            check, lambda future: self._password_checked(username, line, future))

    def _password_checked(self, username, password, future):
        if self._closed:
            return
        try:
            matched = future.result()
        except Exception as err:  # refuses the login rather than hang the session
            self.log("password check failed: %r" % err, logfun=logger.error)
            matched = None
        try:
            self.authorizer.finish_login(username, matched)
            home = self.authorizer.get_home_dir(username)
            msg_login = self.authorizer.get_msg_login(username)
        except (AuthenticationFailed, AuthorizerError) as err:
            self.username = ""
            # pyftpdlib's delay before a 530, as a timer: the loop runs on.
            self.call_later(self.auth_failed_timeout, self._refuse_login,
                            username, password, str(err))
        else:
            held = self._resume()
            self.handle_auth_success(home, password, msg_login)
            self._run_held(held)

    def _refuse_login(self, username, password, msg):
        held = self._resume()
        self.attempted_logins += 1
        self.log("USER '%s' failed login." % username)
        if self.attempted_logins >= self.max_login_attempts:
            self.respond("530 %s Disconnecting." % msg)
            self.close_when_done()
        else:
            self.respond("530 " + msg)
            self._run_held(held)
        self.on_login_failed(username, password)

    def _resume(self):
        """Back on the IO loop after a login check; returns the lines read
        meanwhile."""
        held, self._held = self._held, None
        self.add_channel(events=self.ioloop.READ | (
            self.ioloop.WRITE if self.producer_fifo else 0))
        return held

    def _run_held(self, held):
        for i, line in enumerate(held):
            if self._closed:
                return
            if self._held is not None:  # another PASS: the rest waits for it
                self._held.extend(held[i:])
                return
            self.run_line(line)

    def initiate_send(self):
        if self._held is not None:
            # Off the IO loop: send what can go now, and leave the loop's
            # events to _resume (pyftpdlib would modify an unregistered fd).
            asynchat.async_chat.initiate_send(self)
        else:
            super().initiate_send()

    # --- wire encoding

    def decode(self, data):
        return data.decode(self.encoding, self.unicode_errors)

    def push(self, s):
        asynchat.async_chat.push(self, s.encode(self.encoding, self.unicode_errors))

    def push_dtp_data(self, data, isproducer=False, file=None, cmd=None):
        if cmd in ("LIST", "NLST", "MLSD") and self.chinese:
            if isproducer:
                data = _Transcoder(data, self.encoding)
            else:
                data = data.decode("utf-8", "replace").encode(self.encoding, "replace")
        super().push_dtp_data(data, isproducer=isproducer, file=file, cmd=cmd)

    # --- logging: one line per command and per reply, passwords masked

    def log(self, msg, logfun=logger.info):
        logfun("[%s %s:%s %s] %s" % (self.session_id, self.remote_ip,
                                     self.remote_port, self.username or "-", msg))

    def logline(self, msg, logfun=logger.debug):
        pass  # pyftpdlib's debug echo would show SITE passwords

    def note_command(self, line):
        masked = mask_command(line)
        self.current_command = "".join(c if c.isprintable() else " " for c in masked)
        self.log("<- " + masked)

    def pre_process_command(self, line, cmd, arg):
        self.note_command(line)
        super().pre_process_command(line, cmd, arg)

    def respond(self, resp, logfun=logger.info):
        self._last_response = resp
        self.push(resp + "\r\n")
        # pyftpdlib asks for debug level on routine replies; every reply is logged.
        self.log("-> " + resp, logfun=logger.warning if logfun == logger.warning else logger.info)

    # --- data connections

    def _make_eport(self, ip, port):
        # On loopback any loopback address is the client's own.
        self.permit_foreign_addresses = is_loopback(ip) and is_loopback(self.remote_ip)
        super()._make_eport(ip, port)

    # --- system type

    def ftp_SYST(self, line):
        if self.system == "Windows_NT":
            self.respond("215 Windows_NT")
        else:
            self.respond("215 UNIX Type: L8")

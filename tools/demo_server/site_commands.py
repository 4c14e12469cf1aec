"""The administration SITE commands, as a mixin of the FTP session handler.

Every reply is one line, 2xx on success and 4xx/5xx with the reason, except
the tables (LISTUSER, DESCUSER, WHO, LISTIP): a multi-line 200 reply whose
inner lines start with a space and hold TAB-separated fields, the first of
them a header row."""

import time

import messages
from accounts import (ANONYMOUS, ATTRIBUTES, BOOL_ATTRS, PERMISSIONS,
                      check_password, hash_password, new_account, normalize_home,
                      normalize_ip, valid_name)

# name, usage, what it does (for SITE HELP)
SITE_COMMANDS = (
    ("PSWD", "PSWD <old password> <new password>", "change your own password"),
    ("ADDUSER", "ADDUSER <name> <password>", "add an account"),
    ("SETATTR", "SETATTR <name> <attribute> <value>", "change an account"),
    ("DELUSER", "DELUSER <name>", "delete an account"),
    ("LISTUSER", "LISTUSER", "list the accounts"),
    ("DESCUSER", "DESCUSER <name>", "show an account's attributes"),
    ("WHO", "WHO", "list the sessions online"),
    ("KICK", "KICK <name>", "end every session of an account"),
    ("ADDIP", "ADDIP <a.b.c.d>", "block an IPv4 address"),
    ("DELIP", "DELIP <a.b.c.d>", "unblock an IPv4 address"),
    ("LISTIP", "LISTIP", "list the blocked addresses"),
    ("DIRSTYLE", "DIRSTYLE", "toggle the MS-DOS listing style"),
)
USAGE = {name: usage for name, usage, _ in SITE_COMMANDS}
MASK = "*****"


def mask_command(line):
    """The command line with every password replaced by asterisks."""
    words = line.split()
    if not words:
        return line
    head = words[0].upper()
    if head == "PASS":
        return "PASS " + MASK
    if head != "SITE" or len(words) < 2:
        return line
    sub = words[1].upper()
    if sub == "PSWD":
        return " ".join(words[:2] + [MASK])
    if sub == "ADDUSER" and len(words) > 3:
        return " ".join(words[:3] + [MASK])
    if sub == "SETATTR" and len(words) > 4 and words[3].lower() == "password":
        return " ".join(words[:4] + [MASK])
    return line


def printable(text):
    """No control character (CR, LF, TAB) may reach a reply from user text."""
    return "".join(c if c.isprintable() else " " for c in str(text))


def permission_words(account):
    words = [attr[len("allow_"):] for attr, _ in PERMISSIONS if account.get(attr)]
    return ",".join(words) or "-"


def bool_word(value):
    return "true" if value else "false"


class SiteCommands:
    """Mixed into the session handler, which provides store, sessions,
    chinese, respond() and push()."""

    # --- reply helpers

    def reply(self, code, key, **fields):
        text = messages.text(key, self.chinese, **fields)
        self.respond("%d %s" % (code, printable(text)))

    def reply_table(self, head, columns, rows, end):
        self.push("200-%s\r\n" % printable(head))
        self.push(" %s\r\n" % messages.text(columns, self.chinese))
        for row in rows:
            self.push(" %s\r\n" % "\t".join(printable(field) for field in row))
        self.reply(200, end)

    def syntax(self, name):
        self.reply(501, "syntax", usage=USAGE[name])

    def admin_only(self, name):
        """True for the administrator; otherwise refuses the command."""
        if self.authenticated and self.username == self.store.administrator:
            return True
        self.reply(550, "admin_only", cmd=name)
        return False

    def commit(self, snapshot, key, **fields):
        """Writes the accounts file; the change is undone when that fails."""
        try:
            self.store.save()
        except OSError as err:
            self.store.restore(snapshot)
            self.reply(451, "not_saved", why=err.strerror or err)
            return
        self.reply(200, key, **fields)

    def account_or_refuse(self, name):
        account = self.store.get(name)
        if account is None:
            self.reply(550, "no_account", name=name)
        return account

    # --- accounts

    def ftp_SITE_PSWD(self, arg):
        account = self.account_or_refuse(self.username)
        if account is None:
            return
        if self.username != self.store.administrator and not account.get("enable_pswd"):
            return self.reply(550, "pswd_denied")
        old, sep, new = arg.partition(" ")
        if not sep:
            return self.syntax("PSWD")
        if not new:
            return self.reply(501, "pswd_empty")
        if not check_password(account.get("password_hash", ""), old):
            return self.reply(550, "pswd_wrong")
        snapshot = self.store.snapshot()
        account["password_hash"] = hash_password(new)
        self.commit(snapshot, "pswd_done")

    def ftp_SITE_ADDUSER(self, arg):
        if not self.admin_only("ADDUSER"):
            return
        name, _, password = arg.partition(" ")
        if not name:
            return self.syntax("ADDUSER")
        if not valid_name(name):
            return self.reply(501, "bad_name", name=name)
        if self.store.get(name) is not None:
            return self.reply(550, "account_exists", name=name)
        if not password and name != ANONYMOUS:
            return self.reply(501, "password_required")
        snapshot = self.store.snapshot()
        account = new_account(name, password)
        self.store.accounts.append(account)
        self.commit(snapshot, "user_added", name=name, home=account["home"])

    def ftp_SITE_SETATTR(self, arg):
        if not self.admin_only("SETATTR"):
            return
        parts = arg.split(" ", 2)
        if len(parts) < 2 or not parts[0] or not parts[1]:
            return self.syntax("SETATTR")
        name, attr = parts[0], parts[1].lower()
        if attr not in ATTRIBUTES:
            return self.reply(501, "unknown_attr", attr=attr, attrs=", ".join(ATTRIBUTES))
        if len(parts) < 3:
            # Only an empty value after the space means the root for home;
            # no value at all is a slip that must not open the whole server.
            return self.reply(501, "no_value", attr=attr)
        value = parts[2]
        if attr in BOOL_ATTRS and value.strip().lower() not in ("true", "false"):
            return self.reply(501, "bad_bool", attr=attr, value=value)
        account = self.account_or_refuse(name)
        if account is None:
            return
        snapshot = self.store.snapshot()
        if attr == "password":
            if not value and name != ANONYMOUS:
                return self.reply(501, "password_required")
            account["password_hash"] = hash_password(value)
            return self.commit(snapshot, "password_set", name=name)
        if attr == "home":
            if not value.isprintable():
                return self.reply(501, "bad_home", home=printable(value), why="control character")
            home = normalize_home(value)
            try:
                self.store.ensure_home(home)
            except OSError as err:
                return self.reply(550, "bad_home", home=home, why=err.strerror or err)
            account["home"] = home
            return self.commit(snapshot, "attr_set", name=name, attr=attr, value=home)
        flag = value.strip().lower() == "true"
        if attr == "enable" and not flag and name == self.store.administrator:
            return self.reply(550, "admin_protected", name=name)
        account[attr] = flag
        self.commit(snapshot, "attr_set", name=name, attr=attr, value=bool_word(flag))

    def ftp_SITE_DELUSER(self, arg):
        if not self.admin_only("DELUSER"):
            return
        name = arg.strip()
        if not name:
            return self.syntax("DELUSER")
        account = self.account_or_refuse(name)
        if account is None:
            return
        if name == self.store.administrator:
            return self.reply(550, "admin_protected", name=name)
        snapshot = self.store.snapshot()
        self.store.accounts.remove(account)
        self.commit(snapshot, "user_deleted", name=name, home=account.get("home", "/"))

    def ftp_SITE_LISTUSER(self, arg):
        if not self.admin_only("LISTUSER"):
            return
        rows = [(a["name"], a.get("home", "/"), bool_word(a.get("enable")),
                 permission_words(a)) for a in self.store.accounts]
        head = messages.text("listuser_head", self.chinese, count=len(rows))
        self.reply_table(head, "listuser_columns", rows, "listuser_end")

    def ftp_SITE_DESCUSER(self, arg):
        if not self.admin_only("DESCUSER"):
            return
        name = arg.strip()
        if not name:
            return self.syntax("DESCUSER")
        account = self.account_or_refuse(name)
        if account is None:
            return
        rows = [("home", account.get("home", "/"))]
        rows += [(attr, bool_word(account.get(attr))) for attr in BOOL_ATTRS]
        head = messages.text("descuser_head", self.chinese, name=name)
        self.reply_table(head, "descuser_columns", rows, "descuser_end")

    # --- sessions

    def ftp_SITE_WHO(self, arg):
        if not self.admin_only("WHO"):
            return
        rows = []
        for sid, session in sorted(self.sessions.items()):
            logged_in = session.authenticated and session.login_time
            rows.append((
                sid,
                session.username if session.authenticated else "-",
                "%s:%s" % (session.remote_ip, session.remote_port),
                time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(session.login_time))
                if logged_in else "-",
                session.current_command or "-"))
        head = messages.text("who_head", self.chinese, count=len(rows))
        self.reply_table(head, "who_columns", rows, "who_end")

    def ftp_SITE_KICK(self, arg):
        if not self.admin_only("KICK"):
            return
        name = arg.strip()
        if not name:
            return self.syntax("KICK")
        targets = [s for s in self.sessions.values()
                   if s is not self and s.authenticated and s.username == name]
        if not targets and self.store.get(name) is None:
            return self.reply(550, "no_account", name=name)
        for session in targets:
            session.kick(messages.text("kicked_notice", session.chinese))
        text = messages.text("kicked", self.chinese, count=len(targets), name=name,
                             s="" if len(targets) == 1 else "s")
        if name == self.username:
            text += messages.text("kick_not_self", self.chinese)
        self.respond("200 " + printable(text))

    # --- block list

    def _ip_argument(self, name, arg):
        if not arg.strip():
            self.syntax(name)
            return None
        ip = normalize_ip(arg)
        if ip is None:
            self.reply(501, "bad_ip", text=arg.strip())
        return ip

    def ftp_SITE_ADDIP(self, arg):
        if not self.admin_only("ADDIP"):
            return
        ip = self._ip_argument("ADDIP", arg)
        if ip is None:
            return
        if ip == self.client_ip:
            return self.reply(550, "own_ip", ip=ip)
        if ip in self.store.blocked_ips:
            return self.reply(550, "ip_exists", ip=ip)
        snapshot = self.store.snapshot()
        self.store.blocked_ips.append(ip)
        self.commit(snapshot, "ip_added", ip=ip)

    def ftp_SITE_DELIP(self, arg):
        if not self.admin_only("DELIP"):
            return
        ip = self._ip_argument("DELIP", arg)
        if ip is None:
            return
        if ip not in self.store.blocked_ips:
            return self.reply(550, "ip_missing", ip=ip)
        snapshot = self.store.snapshot()
        self.store.blocked_ips.remove(ip)
        self.commit(snapshot, "ip_removed", ip=ip)

    def ftp_SITE_LISTIP(self, arg):
        if not self.admin_only("LISTIP"):
            return
        ips = self.store.blocked_ips
        head = messages.text("listip_head", self.chinese, count=len(ips))
        self.reply_table(head, "listip_columns", [(ip, ) for ip in ips], "listip_end")

    # --- listing style

    def ftp_SITE_DIRSTYLE(self, arg):
        if self.system != "Windows_NT":
            return self.reply(502, "dirstyle_unix")
        self.msdos_style = not self.msdos_style
        self.reply(200, "dirstyle_on" if self.msdos_style else "dirstyle_off")

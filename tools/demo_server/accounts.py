"""Account database of the demo server: a JSON file with the accounts and the
block list, and the pyftpdlib authorizer that reads it live."""

import copy
import hashlib
import hmac
import ipaddress
import json
import os
import posixpath
import secrets
import tempfile

from pyftpdlib.authorizers import AuthenticationFailed

ANONYMOUS = "anonymous"

# Permission attributes, in the order they are shown, with the pyftpdlib
# letters each one grants. Changing folder ('e') is always allowed.
PERMISSIONS = (
    ("allow_download", "r"),
    ("allow_upload", "waT"),
    ("allow_delete", "d"),
    ("allow_rename", "f"),
    ("allow_createdir", "m"),
    ("allow_list", "l"),
)
BOOL_ATTRS = ("enable", "enable_pswd") + tuple(name for name, _ in PERMISSIONS)
# Every attribute SETATTR accepts, in the order DESCUSER shows them.
ATTRIBUTES = ("home", "password") + BOOL_ATTRS

HASH_ITERATIONS = 200_000
# What a login for a name without an account is checked against, so that it
# costs what a real one does and its time doesn't tell which names exist.
DUMMY_HASH = "pbkdf2_sha256$%d$%s$%s" % (HASH_ITERATIONS, "00" * 16, "00" * 32)


def hash_password(password):
    salt = secrets.token_bytes(16)
    digest = hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt,
                                 HASH_ITERATIONS)
    return "pbkdf2_sha256$%d$%s$%s" % (HASH_ITERATIONS, salt.hex(),
                                       digest.hex())


def check_password(stored, password):
    try:
        scheme, iterations, salt, digest = stored.split("$")
        if scheme != "pbkdf2_sha256":
            return False
        computed = hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"),
                                       bytes.fromhex(salt), int(iterations))
    except (ValueError, AttributeError):
        return False
    return hmac.compare_digest(computed.hex(), digest)


def valid_name(name):
    """Account names end up in command lines and tab-separated tables."""
    return (0 < len(name) <= 64 and name.isprintable()
            and not any(c.isspace() or c in "/\\" for c in name))


def normalize_home(value):
    """A home folder as stored: absolute under the server root, forward
    slashes, no '..' that could climb out. Empty means the root itself."""
    value = value.replace("\\", "/")
    return posixpath.normpath("/" + value.strip("/")) if value.strip("/") else "/"


def normalize_ip(text):
    """The dotted IPv4 form of an address, or None."""
    try:
        return str(ipaddress.IPv4Address(text.strip()))
    except ValueError:
        return None


def new_account(name, password, home="/", everything=False):
    account = {"name": name, "password_hash": hash_password(password),
               "home": home, "enable": True, "enable_pswd": everything}
    for attr, _ in PERMISSIONS:
        # A new account may only list folders until it is given more.
        account[attr] = everything or attr == "allow_list"
    return account


class ConfigError(Exception):
    pass


def _json_kind(value):
    if isinstance(value, bool):
        return "true or false"
    if isinstance(value, int):
        return "a whole number"
    if isinstance(value, float):
        return "a number"
    return {str: "a string", list: "a list", dict: "an object",
            type(None): "null"}.get(type(value), type(value).__name__)


def _expect(value, kind, where):
    # bool is an int to Python, but not to the file's reader.
    if isinstance(value, bool) != (kind is bool) or not isinstance(value, kind):
        raise ConfigError("%s must be %s, not %s"
                          % (where, _json_kind(kind()), _json_kind(value)))


def check_file_data(data):
    """Every field with its type, so that "false" can't count as true and a
    server never starts on data that fails at the first connection."""
    _expect(data, dict, "the file")
    for key, kind in (("version", int), ("administrator", str),
                      ("accounts", list), ("blocked_ips", list)):
        if key in data or key == "accounts":
            _expect(data.get(key), kind, '"%s"' % key)
    names = set()
    for i, account in enumerate(data["accounts"]):
        where = "accounts[%d]" % i
        _expect(account, dict, where)
        _expect(account.get("name"), str, where + ".name")
        name = account["name"]
        if not valid_name(name):
            raise ConfigError("%s: invalid account name %r" % (where, name))
        if name in names:
            raise ConfigError("%s: the account %r appears twice" % (where, name))
        names.add(name)
        for key in ("password_hash", "home") + BOOL_ATTRS:
            if key in account:
                _expect(account[key], bool if key in BOOL_ATTRS else str,
                        "%s.%s" % (where, key))
    for i, ip in enumerate(data.get("blocked_ips", [])):
        _expect(ip, str, "blocked_ips[%d]" % i)
        if normalize_ip(ip) != ip:
            raise ConfigError("blocked_ips[%d]: not an IPv4 address: %r" % (i, ip))


class AccountStore:
    """The accounts file, loaded once and written after every change."""

    def __init__(self, path, root):
        self.path = os.path.abspath(path)
        self.root = root
        self.data = {"version": 1, "administrator": "", "accounts": [],
                     "blocked_ips": []}
        self.created = False

    # --- file

    def load_or_create(self, admin_user, admin_password):
        if os.path.exists(self.path):
            try:
                with open(self.path, encoding="utf-8") as f:
                    data = json.load(f)
                check_file_data(data)
            except (OSError, ValueError, RecursionError, ConfigError) as err:
                raise ConfigError("cannot read %s: %s" % (self.path, err))
            data.setdefault("blocked_ips", [])
            self.data = data
        else:
            self.created = True
        admin_user = admin_user or self.data.get("administrator") or "admin"
        if not valid_name(admin_user):
            raise ConfigError("invalid administrator name %r" % admin_user)
        admin = self.get(admin_user)
        if admin is None:
            if not admin_password:
                raise ConfigError(
                    "the administrator account %r does not exist yet: give its "
                    "password with --admin-password or BRAMBLE_ADMIN_PASSWORD"
                    % admin_user)
            self.data["accounts"].insert(
                0, new_account(admin_user, admin_password, everything=True))
        elif admin_password:
            # Given again on the command line: that is the password now.
            admin["password_hash"] = hash_password(admin_password)
            admin["enable"] = True
        self.data["administrator"] = admin_user
        self.save()
        self.ensure_home(self.get(admin_user)["home"])

    def save(self):
        folder = os.path.dirname(self.path)
        os.makedirs(folder, exist_ok=True)
        fd, tmp = tempfile.mkstemp(prefix=".accounts-", dir=folder)
        try:
            with os.fdopen(fd, "w", encoding="utf-8") as f:
                json.dump(self.data, f, indent=2, ensure_ascii=False)
                f.write("\n")
            os.chmod(tmp, 0o600)  # password hashes are nobody else's business
            os.replace(tmp, self.path)
        except BaseException:
            if os.path.exists(tmp):
                os.unlink(tmp)
            raise

    def snapshot(self):
        return copy.deepcopy(self.data)

    def restore(self, snapshot):
        self.data = snapshot

    # --- queries

    @property
    def administrator(self):
        return self.data["administrator"]

    @property
    def accounts(self):
        return self.data["accounts"]

    @property
    def blocked_ips(self):
        return self.data["blocked_ips"]

    def get(self, name):
        for account in self.data["accounts"]:
            if account.get("name") == name:
                return account
        return None

    def home_path(self, home):
        return os.path.join(self.root, normalize_home(home).lstrip("/"))

    def ensure_home(self, home):
        path = self.home_path(home)
        os.makedirs(path, exist_ok=True)
        return path


class StoreAuthorizer:
    """pyftpdlib authorizer over the account store. Rights are looked up on
    every command, so a change made by SITE SETATTR applies at once."""

    def __init__(self, store):
        self.store = store

    def password_check(self, username, password):
        """The slow part of a login, as a function that touches nothing
        shared, so it can run in another thread. It returns the hash that
        matched, or None."""
        account = self.store.get(username)
        stored = account.get("password_hash", "") if account else DUMMY_HASH
        anonymous = account is not None and username == ANONYMOUS

        def check():
            if anonymous and check_password(stored, ""):
                return stored  # anonymous without a password takes any
            return stored if check_password(stored, password) else None
        return check

    def finish_login(self, username, matched):
        """Raises AuthenticationFailed unless the account, as it is now, is
        enabled and still has the hash that matched."""
        account = self.store.get(username)
        if (account is None or matched is None
                or account.get("password_hash", "") != matched):
            raise AuthenticationFailed("Login incorrect.")
        if not account.get("enable", False):
            raise AuthenticationFailed("This account is disabled.")

    def validate_authentication(self, username, password, handler):
        self.finish_login(username, self.password_check(username, password)())

    def get_home_dir(self, username):
        account = self.store.get(username)
        if account is None:
            raise AuthenticationFailed("Login incorrect.")
        try:
            return self.store.ensure_home(account.get("home", "/"))
        except OSError as err:
            raise AuthenticationFailed(
                "Home folder unavailable: %s." % err.strerror)

    def has_user(self, username):
        return self.store.get(username) is not None

    def get_perms(self, username):
        account = self.store.get(username)
        if account is None or not account.get("enable", False):
            return ""
        return "e" + "".join(letters for attr, letters in PERMISSIONS
                             if account.get(attr, False))

    def has_perm(self, username, perm, path=None):
        return perm in self.get_perms(username)

    def get_msg_login(self, username):
        if username == ANONYMOUS:
            return "Anonymous login ok."
        return "User %s logged in." % username

    def get_msg_quit(self, username):
        return "Goodbye."

    def impersonate_user(self, username, password):
        pass

    def terminate_impersonation(self, username):
        pass

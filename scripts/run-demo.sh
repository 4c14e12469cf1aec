#!/usr/bin/env bash
# Builds Coppice, starts the demo server on 127.0.0.1 (port 2121 or the next free one) with
# FTP over TLS, prints the server certificate's fingerprint, and opens the console with the
# server's address filled in.
#
# The demo keeps its files, accounts and certificate in one folder between runs
# (${XDG_STATE_HOME:-~/.local/state}/coppice-demo), so the administrator password made on the
# first run stays valid and the console, which remembers it in the keyring, connects without
# retyping, and asks to trust the certificate only once. --new-password makes a new password;
# --fresh starts the demo over.
#   run-demo.sh [--new-password] [--fresh]
set -euo pipefail
cd "$(dirname "$0")/.."

new_password=
fresh=
for arg in "$@"; do
    case $arg in
    --new-password) new_password=1 ;;
    --fresh) fresh=1 ;;
    *)
        echo "usage: $0 [--new-password] [--fresh]" >&2
        exit 2
        ;;
    esac
done

bash scripts/setup.sh
build=${COPPICE_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target coppice

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Coppice is a desktop program and needs a display, but none was found" >&2
    echo "(DISPLAY and WAYLAND_DISPLAY are not set). Run this from a desktop session." >&2
    exit 1
fi

state="${XDG_STATE_HOME:-$HOME/.local/state}/coppice-demo"
if [ -n "$fresh" ]; then
    rm -rf "$state"
fi
mkdir -p "$state"
chmod 700 "$state"
server_pid=
cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ ! -d "$state/root" ]; then
    mkdir -p "$state/root/pub" "$state/root/incoming"
    printf 'Welcome to the Coppice demo server.\n' >"$state/root/readme.txt"
fi
# A password is made only when there is none yet, or when asked for: the accounts file keeps
# only its hash, and the console keeps the password itself in the keyring.
password=
if [ ! -f "$state/accounts.json" ] || [ -n "$new_password" ]; then
    password=$(/usr/bin/python3 -c 'import secrets; print(secrets.token_urlsafe(12))')
fi

address=
for port in $(seq 2121 2140); do
    out="$state/server-$port.out"
    rm -f "$out" # a line left by an earlier run would read as this one's
    BRAMBLE_ADMIN_PASSWORD="$password" /usr/bin/python3 tools/demo_server/demo_server.py \
        --host 127.0.0.1 --port "$port" --root "$state/root" \
        --accounts "$state/accounts.json" --tls-dir "$state/tls" >"$out" 2>"$state/server.log" &
    server_pid=$!
    # Wait for its one line, or for it to give up on the port.
    for _ in $(seq 1 100); do
        if grep -q '^listening on ' "$out" 2>/dev/null; then
            address=$(sed -n 's/^listening on //p' "$out")
            break
        fi
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$address" ] && break
    wait "$server_pid" 2>/dev/null || true
    server_pid=
done
if [ -z "$address" ]; then
    echo "The demo server did not start:" >&2
    cat "$state/server.log" >&2
    exit 1
fi

fingerprint=$(sed -n 's/.*SHA-256 fingerprint \([0-9A-F:]*\).*/\1/p' "$state/server.log" | head -n 1)

if [ -n "$password" ]; then
    cat <<INFO

Demo server listening on $address with FTP over TLS (files and log: $state)
Coppice opens with the host and account filled in. Type this password and press 連線;
Coppice remembers it in the keyring, and later runs of this script keep it:
    密碼 (password): $password
INFO
else
    cat <<INFO

Demo server listening on $address with FTP over TLS (files and log: $state)
The administrator password is the one made on the first run, which Coppice remembers.
Forgot it? Run: $0 --new-password
INFO
fi
cat <<INFO
The first time, Coppice shows the server's certificate. Trust it if its SHA-256
fingerprint is this one:
    $fingerprint

INFO
"$build/src/coppice" "ftp://admin@$address/"

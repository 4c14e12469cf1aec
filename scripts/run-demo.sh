#!/usr/bin/env bash
# Builds Coppice, starts the demo server on 127.0.0.1 (port 2121 or the next free one) with a
# fresh administrator password and FTP over TLS, prints what to type in and the server
# certificate's fingerprint, and opens the console. The certificate is kept between runs, so
# the console asks to trust it only once.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
build=${COPPICE_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target coppice

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Coppice is a desktop program and needs a display, but none was found" >&2
    echo "(DISPLAY and WAYLAND_DISPLAY are not set). Run this from a desktop session." >&2
    exit 1
fi

state=$(mktemp -d "${TMPDIR:-/tmp}/coppice-demo.XXXXXX")
server_pid=
cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$state"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

tls_dir=${XDG_STATE_HOME:-$HOME/.local/state}/coppice-demo/tls
mkdir -p "$state/root/pub" "$state/root/incoming"
printf 'Welcome to the Coppice demo server.\n' >"$state/root/readme.txt"
password=$(/usr/bin/python3 -c 'import secrets; print(secrets.token_urlsafe(12))')

address=
for port in $(seq 2121 2140); do
    out="$state/server-$port.out"
    BRAMBLE_ADMIN_PASSWORD="$password" /usr/bin/python3 tools/demo_server/demo_server.py \
        --host 127.0.0.1 --port "$port" --root "$state/root" \
        --accounts "$state/accounts.json" --tls-dir "$tls_dir" >"$out" 2>"$state/server.log" &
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

cat <<INFO

Demo server listening on $address with FTP over TLS (log: $state/server.log)
Type these into Coppice and press 連線:
    站台 (host):     $address
    帳號 (account):  admin
    密碼 (password): $password
The first time, Coppice shows the server's certificate. Trust it if its SHA-256
fingerprint is this one:
    $fingerprint

INFO
"$build/src/coppice"

#!/bin/sh
# Runs a test under a private D-Bus session with its own unlocked gnome-keyring, so keyring
# tests never touch the user's secrets.
#   with-keyring.sh <test> [args]
set -eu
if [ "${1:-}" != "--inner" ]; then
    exec dbus-run-session -- "$0" --inner "$@"
fi
shift
# A fresh keyring folder each run: a keyring left by an earlier run would be unlocked
# asynchronously and race the test.
XDG_DATA_HOME=$(mktemp -d)
export XDG_DATA_HOME
trap 'rm -rf "$XDG_DATA_HOME"' EXIT
# Unlocking with a password creates the login keyring, the default collection, so nothing
# asks for one. It guards only this throw-away keyring.
eval "$(printf 'coppice-test-keyring' | gnome-keyring-daemon --unlock --components=secrets)"
# Exported first, so that --start finds that daemon instead of starting a second one that
# could win the bus name without the unlocked keyring.
export GNOME_KEYRING_CONTROL
eval "$(gnome-keyring-daemon --start --components=secrets)"
export GNOME_KEYRING_CONTROL

# Wait until the keyring takes a secret; a write before the login keyring is unlocked would
# ask for a password through a prompter that cannot show.
writable() {
    printf 'probe' | timeout 5 secret-tool store --label=coppice-probe coppice-probe 1 \
        >/dev/null 2>&1 &&
        secret-tool clear coppice-probe 1 >/dev/null 2>&1
}
tries=0
until writable || [ "$tries" -ge 50 ]; do
    sleep 0.1
    tries=$((tries + 1))
done

status=0
"$@" || status=$?
if [ -n "${GNOME_KEYRING_PID:-}" ]; then
    kill "$GNOME_KEYRING_PID" 2>/dev/null || true
fi
exit "$status"

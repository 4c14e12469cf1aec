#!/bin/sh
# Runs a test under a private D-Bus session with its own unlocked gnome-keyring, so keyring
# tests never touch the user's secrets. Keyring files go under XDG_DATA_HOME.
#   dbus-run-session -- with-keyring.sh --inner <test> [args]
set -eu
if [ "${1:-}" != "--inner" ]; then
    exec dbus-run-session -- "$0" --inner "$@"
fi
shift
mkdir -p "${XDG_DATA_HOME:-$HOME/.local/share}"
# Unlocking with a password creates the login keyring, the default collection, so nothing
# asks for one. It guards only this throw-away keyring.
eval "$(printf 'coppice-test-keyring' | gnome-keyring-daemon --unlock --components=secrets)"
eval "$(gnome-keyring-daemon --start --components=secrets)"
# The login keyring is written a moment later; until then a write would ask for a password.
keyrings="${XDG_DATA_HOME:-$HOME/.local/share}/keyrings"
tries=0
while [ ! -s "$keyrings/login.keyring" ] && [ "$tries" -lt 50 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
export GNOME_KEYRING_CONTROL
status=0
"$@" || status=$?
if [ -n "${GNOME_KEYRING_PID:-}" ]; then
    kill "$GNOME_KEYRING_PID" 2>/dev/null || true
fi
exit "$status"

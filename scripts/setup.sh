#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test Coppice.
# Idempotent: when every package is present it only checks and returns.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
    libcurl4-openssl-dev qtkeychain-qt6-dev
    python3 python3-pyftpdlib python3-openssl curl openssl vsftpd lftp
    fonts-arphic-uming fonts-noto-cjk xvfb xauth
    dbus dbus-x11 gnome-keyring libsecret-tools
    clang libclang-rt-14-dev
    desktop-file-utils qt6-translations-l10n
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=()
if ((EUID != 0)); then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

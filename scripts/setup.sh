#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12. Safe to run again.
set -euo pipefail

packages=(
    build-essential g++ cmake ninja-build pkg-config git ca-certificates patch
    qt6-base-dev qt6-base-dev-tools libgl-dev libvulkan-dev
    qt6-svg-dev qt6-webengine-dev qt6-webengine-dev-tools
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
    qt6-httpserver-dev qt6-websockets-dev
    qcoro-qt6-dev nlohmann-json3-dev libyaml-cpp-dev
    libqscintilla2-qt6-dev libqrencode-dev qtkeychain-qt6-dev
    libbenchmark-dev libyaml-dev lld
    clang libclang-rt-14-dev  # scripts/fuzz.sh: libFuzzer and the sanitizer runtimes
    python3 xvfb xauth
    dbus  # a private session bus for the desktop portal tests
    zbar-tools  # tests read the invitation QR code back with zbarimg
    # the Windows cores: cross compiler and Wine to run their tests
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine wine64
    # fonts the program ships (icons, monospace, emoji), copied beside it by the build
    fonts-material-design-icons-iconfont fonts-jetbrains-mono fonts-noto-color-emoji
    # the system font for Japanese and Chinese texts (the interface font falls back to it)
    fonts-noto-cjk
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -q
    $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Sets up if needed, builds, and starts the program with the stand-in core beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${OVRA_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja
cmake --build "$build" -j "$(nproc)" --target ovra
exec "$build/bin/ovra" "$@"

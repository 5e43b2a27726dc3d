#!/usr/bin/env bash
# Sets up if needed, builds, and starts the program against the stand-ins: the demo account
# panel and the helper service run beside it, and the program starts the stand-in core
# (KorvenaCore) itself. Sign in with demo@ovra.test / demo-password.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${OVRA_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja
cmake --build "$build" -j "$(nproc)" \
    --target ovra KorvenaCore KorvenaHelperService ovra-panel-standin ovra_assets
bin="$build/bin"
run="$build/run"
mkdir -p "$run"

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# Starts a stand-in with its output in a log file; sets `address` to what follows
# "listening on " in its first lines.
start_standin() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 &
    pids+=("$!")
    address=""
    for _ in $(seq 100); do
        address=$(sed -n 's/^listening on //p' "$log" | head -n 1)
        [ -n "$address" ] && break
        sleep 0.1
    done
    if [ -z "$address" ]; then
        echo "run.sh: $* did not start; see $log" >&2
        exit 1
    fi
}

start_standin "$run/panel.log" "$bin/ovra-panel-standin"
panel=$address
OVRA_HELPER_PORT=0 OVRA_HELPER_WATCH_PARENT=1 \
    start_standin "$run/helper.log" "$bin/KorvenaHelperService"
helper_port=${address##*:}

# Points the program at the stand-ins instead of the real services: every address of the
# deployment file is on this machine, so the demo makes no outside request. The IP check's
# services all go to the demo panel (its one plain-HTTP shape answers there; the HTTPS shapes
# fail at once on loopback).
panel_host=${panel#http://}
ip_hosts=$(printf '"%s",' "$panel_host" "$panel_host" "$panel_host" "$panel_host" \
    "$panel_host" "$panel_host" "$panel_host")
cat >"$run/deployment.json" <<JSON
{
  "panelBaseUrl": "$panel",
  "panelFallbackUrl": "$panel",
  "panelCandidateListUrl": "$panel/config.json",
  "panelWebsiteUrl": "$panel",
  "updateManifestUrl": "$panel/update.json",
  "downloadUrl": "$panel/download",
  "alternateDownloadUrl": "$panel/download",
  "supportChatHost": "$panel",
  "supportChatId": "demo",
  "ipCheckHosts": [${ip_hosts%,}],
  "helperPort": $helper_port
}
JSON

# The web view helper's engine refuses to run as root unless its sandbox is off.
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

echo "Demo panel at $panel (log: $run/panel.log); helper service on port $helper_port."
echo "Sign in with demo@ovra.test / demo-password, or register an account of your own."
echo "Verification codes for a password reset are printed in $run/panel.log (\"panel: ...\")."
OVRA_DEPLOYMENT_FILE="$run/deployment.json" "$bin/ovra" "$@"

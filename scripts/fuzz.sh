#!/usr/bin/env bash
# Fuzzes the readers with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   scripts/fuzz.sh <target|all> <seconds>
#
# Builds with clang in its own folder (build-fuzz, or $OVRA_FUZZ_BUILD_DIR), then runs each
# target for the given time, at most $OVRA_FUZZ_JOBS (2) at a time. Each target starts from its
# committed corpus (tests/fuzz/corpus/<target>) and keeps what it finds in
# <build>/corpus/<target>; a crash, a sanitizer report or a failed round-trip check leaves the
# input in <build>/artifacts/<target>/ and fails the script. Logs go to <build>/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."

targets_all=(core_lines groups rules yaml_writer profile_merge response_headers
             settings_records panel_records script_engine)

if [ $# -ne 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
    echo "usage: $0 <target|all> <seconds>" >&2
    echo "targets: ${targets_all[*]}" >&2
    exit 2
fi
if [ "$1" = all ]; then
    targets=("${targets_all[@]}")
else
    [ -f "tests/fuzz/fuzz_$1.cpp" ] || { echo "no fuzz target '$1'" >&2; exit 2; }
    targets=("$1")
fi
seconds=$2
build=${OVRA_FUZZ_BUILD_DIR:-build-fuzz}
jobs=${OVRA_FUZZ_JOBS:-2}

for tool in clang clang++; do
    command -v "$tool" >/dev/null || { echo "$tool missing: run scripts/setup.sh" >&2; exit 1; }
done

# clang 14 cannot emit its function-type check in coroutines ("Cannot represent a difference
# across sections"), so that one check is left out.
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize=function"
flags+=" -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache
                                          -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
    -DOVRA_FUZZ=ON -DOVRA_BUILD_BENCH=OFF >/dev/null
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build "$build" --target "${build_targets[@]}" -- -j "${OVRA_FUZZ_BUILD_JOBS:-$(nproc)}" -l "$(nproc)"

export TZ=UTC
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/logs"

run_one() {
    local t=$1
    local corpus="$build/corpus/$t" artifacts="$build/artifacts/$t/"
    mkdir -p "$corpus" "$artifacts"
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
        -artifact_prefix="$artifacts" "$corpus" "tests/fuzz/corpus/$t" \
        >"$build/logs/$t.log" 2>&1
}

summary() {
    local name=$1 rc=$2
    local log="$build/logs/$name.log" runs rate
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    if [ "$rc" -eq 0 ]; then
        printf '%-18s ok      runs %-12s exec/s %s\n' "$name" "${runs:-?}" "${rate:-?}"
    else
        printf '%-18s FAILED  (exit %s) see %s and %s\n' "$name" "$rc" "$log" \
            "$build/artifacts/$name/"
    fi
}

failed=0
declare -A pids=()
for t in "${targets[@]}"; do
    while [ "${#pids[@]}" -ge "$jobs" ]; do
        sleep 1
        for running in "${!pids[@]}"; do
            if ! kill -0 "${pids[$running]}" 2>/dev/null; then
                rc=0
                wait "${pids[$running]}" || rc=$?
                summary "$running" "$rc"
                [ "$rc" -eq 0 ] || failed=1
                unset "pids[$running]"
            fi
        done
    done
    echo "fuzzing $t for ${seconds}s"
    run_one "$t" &
    pids[$t]=$!
done
for running in "${!pids[@]}"; do
    rc=0
    wait "${pids[$running]}" || rc=$?
    summary "$running" "$rc"
    [ "$rc" -eq 0 ] || failed=1
done
exit "$failed"

#!/usr/bin/env bash
# Measures what a clean build of this checkout costs: builds a copy of the working tree (tracked
# and untracked, not ignored files) in a temporary folder without ccache and prints the CPU and
# wall minutes of the build and its ten slowest steps.
#
#   scripts/build-cost.sh [-j N] [--rev REV] [--keep]
#     -j N       parallel jobs (default: nproc)
#     --rev REV  build the committed tree REV instead of the working tree
#     --keep     keep the temporary folder and print its path
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
rev=""
keep=0
while [ $# -gt 0 ]; do
    case "$1" in
        -j) jobs=$2; shift 2 ;;
        -j*) jobs=${1#-j}; shift ;;
        --rev) rev=$2; shift 2 ;;
        --keep) keep=1; shift ;;
        *) echo "usage: $0 [-j N] [--rev REV] [--keep]" >&2; exit 2 ;;
    esac
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/ovra-build-cost.XXXXXX")
cleanup() { [ "$keep" = 1 ] || rm -rf "$tmp"; }
trap cleanup EXIT

src="$tmp/src"
mkdir -p "$src"
if [ -n "$rev" ]; then
    git archive "$rev" | tar -x -C "$src"
else
    git ls-files -z --cached --others --exclude-standard \
        | xargs -0 -I{} sh -c '[ -e "$1" ] && printf "%s\0" "$1"' _ {} \
        | tar --null -T - -cf - | tar -x -C "$src"
fi

export CCACHE_DISABLE=1
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
build="$tmp/build"
cmake -S "$src" -B "$build" -G Ninja >"$tmp/configure.log" 2>&1 \
    || { cat "$tmp/configure.log" >&2; exit 1; }

# The build runs under a small Python parent so the CPU time of the whole process tree (every
# compiler and linker ninja waited for) is read from the children's resource usage.
python3 - "$build" "$jobs" "$tmp/build.log" <<'EOF'
import resource, subprocess, sys, time
build, jobs, log = sys.argv[1], sys.argv[2], sys.argv[3]
start = time.monotonic()
with open(log, "w") as out:
    rc = subprocess.call(["cmake", "--build", build, "-j", jobs], stdout=out, stderr=subprocess.STDOUT)
wall = time.monotonic() - start
ru = resource.getrusage(resource.RUSAGE_CHILDREN)
if rc != 0:
    sys.stdout.write(open(log).read()[-20000:])
    print("build failed", file=sys.stderr)
    sys.exit(rc)
print(f"build_cpu_minutes: {(ru.ru_utime + ru.ru_stime) / 60:.1f}")
print(f"build_user_minutes: {ru.ru_utime / 60:.1f}")
print(f"build_system_minutes: {ru.ru_stime / 60:.1f}")
print(f"build_wall_minutes: {wall / 60:.1f}")
print(f"jobs: {jobs}")
EOF

# .ninja_log: "start_ms end_ms mtime output hash" per step (version 5). Steps with several outputs
# appear once per output; keep one line per start/end pair.
echo "slowest_steps (seconds, output):"
awk -F'\t' '!/^#/ { key = $1 " " $2; if (!(key in seen)) { seen[key] = 1;
        printf "%.1f\t%s\n", ($2 - $1) / 1000, $4 } }' "$build/.ninja_log" \
    | sort -rn | head -10 | sed 's/^/  /'
steps=$(awk -F'\t' '!/^#/' "$build/.ninja_log" | wc -l)
echo "build_steps: $steps"
echo "build_dir_size: $(du -sh "$build" | cut -f1)"
[ "$keep" = 1 ] && echo "kept: $tmp"
exit 0

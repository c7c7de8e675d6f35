#!/usr/bin/env bash
# fuzz.sh - the fuzz build (clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# and its runs. One configuration for `make fuzz` and the short run of `make test`.
#
#   tests/fuzz/fuzz.sh build DIR           configure DIR with clang and build every harness
#   tests/fuzz/fuzz.sh run DIR SECONDS [HARNESS...]
#                                          run each harness (or those named), one at a time,
#                                          for SECONDS
#
# A harness that finds a fault stops with its report (DIR/findings/<harness>.log) and the input
# that caused it (DIR/findings/<harness>-crash-*, -leak-*, -timeout-*); the run then fails. Each harness keeps the corpus it grows
# in DIR/corpus/<harness>, started from the seeds the build made from our own tools.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
harnesses=(fuzz_image fuzz_ofs fuzz_hunk fuzz_state fuzz_script fuzz_settings fuzz_overlay fuzz_guest)

build() {
  local dir=$1
  cmake -S "$source_dir" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBOLTRUSH_SANITIZE=ON -DBOLTRUSH_FUZZ=ON \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target fuzz_harnesses
}

run() {
  local dir=$1 seconds=$2 failed=0 h quiet
  shift 2
  [ $# -gt 0 ] && harnesses=("$@")
  mkdir -p "$dir/findings"
  for h in "${harnesses[@]}"; do
    if [ ! -x "$dir/tests/fuzz/$h" ]; then
      echo "fuzz: no harness named $h (built ones: $(cd "$dir/tests/fuzz" && ls fuzz_* | tr '\n' ' '))" >&2
      return 2
    fi
    mkdir -p "$dir/corpus/$h"
    # These two print a line for every bad input they are given; libFuzzer keeps its own output.
    quiet=()
    case $h in fuzz_settings | fuzz_overlay) quiet=(-close_fd_mask=3) ;; esac
    echo "fuzz: $h for ${seconds}s"
    # An input runs at most 24 frames or 400 script steps, a few seconds with the sanitizers and
    # coverage on a loaded machine; one that passes a minute is stuck.
    if ! "$dir/tests/fuzz/$h" -max_total_time="$seconds" -print_final_stats=1 -timeout=60 -rss_limit_mb=4096 "${quiet[@]}" \
         -artifact_prefix="$dir/findings/$h-" "$dir/corpus/$h" "$dir/tests/fuzz/seeds/$h" \
         >"$dir/findings/$h.log" 2>&1; then
      echo "fuzz: $h FAILED, see $dir/findings/$h.log"
      tail -n 40 "$dir/findings/$h.log"
      failed=$((failed + 1))
    fi
    grep -E '^stat::number_of_executed_units|^fuzz_guest:' "$dir/findings/$h.log" | sed "s/^/fuzz: $h /" || true
  done
  echo "fuzz: $((${#harnesses[@]} - failed)) passed, $failed failed"
  [ "$failed" = 0 ]
}

case "${1:-}" in
  build) build "$2" ;;
  run) shift; [ $# -ge 2 ] || { echo "usage: $0 run DIR SECONDS [HARNESS...]" >&2; exit 2; }; run "$@" ;;
  *) echo "usage: $0 build DIR | run DIR SECONDS [HARNESS...]" >&2; exit 2 ;;
esac

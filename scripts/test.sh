#!/usr/bin/env bash
# Builds everything and runs every test: formatting and layering checks, the
# warnings-as-errors build with the whole test suite, then the same suite once
# more under the address and undefined-behaviour sanitizers.
# Usage: scripts/test.sh [--no-sanitize]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

"$root/scripts/deps.sh"

jobs=$(nproc)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

echo "== checks"
"$root/scripts/check-tree.sh"

run_suite() { # build-dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -DTAVRIK_WERROR=ON "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  # Tests that wait on real time-outs are independent; run them side by side.
  (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j4 --timeout 300)
}

echo "== build and test"
run_suite "$root/build"

if [ "${1:-}" != "--no-sanitize" ]; then
  echo "== build and test with -fsanitize=address,undefined"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_suite "$root/build-asan" -DTAVRIK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
fi
echo "== all tests passed"

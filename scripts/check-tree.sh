#!/usr/bin/env bash
# Checks that no compiler runs: the formatting of every C++ file, and the
# layering (only runtime/ sees Qt or the operating system).
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
files=$(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror $files; then
  echo "check-tree: files above are not formatted (run: clang-format -i <file>)"
  status=1
fi

if git grep -nE '#include *[<"](Q[A-Za-z]+|qcustomplot|sys/|termios|unistd|poll\.h|fcntl|pty\.h)' \
    -- app link panel calibration branding; then
  echo "check-tree: Qt or OS headers outside runtime/ (the application libraries see only engine.h)"
  status=1
fi
exit $status

#!/usr/bin/env bash
# Checks that every C++ source follows .clang-format (exit 1 and the files that do not), or, with
# --fix, formats them in place.
# usage: tools/format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! out="$(clang-format --dry-run --Werror "${files[@]}" 2>&1)"; then
  echo "$out" | grep -E '^[^ ].*: (warning|error):' | cut -d: -f1 | sort -u | sed 's/^/format: not formatted: /' >&2
  echo "format: run tools/format.sh --fix" >&2
  exit 1
fi

#!/usr/bin/env bash
# clang-tidy, as .clang-tidy sets it, over every source file of src/ (and
# so its headers), by the compile commands of a configured build, JOBS at
# a time. Exits 1 when anything is found.
#
#   tools/lint.sh BUILD_DIR [JOBS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:?usage: $0 BUILD_DIR [JOBS]}"
jobs="${2:-$(nproc 2>/dev/null || echo 2)}"

if [ ! -f "$build/compile_commands.json" ]; then
    echo "lint: $build/compile_commands.json is missing: configure that build first" >&2
    exit 2
fi

files=()
while IFS= read -r -d '' file; do files+=("$file"); done < <(find "$root/src" -name '*.cpp' -print0 | sort -z)

# clang counts the warnings it kept quiet in the system headers on a line
# of its own for every file; those lines say nothing.
set +e
printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$jobs" clang-tidy -p "$build" --quiet 2>&1 |
    grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$'
status=("${PIPESTATUS[@]}")
set -e
if [ "${status[1]}" != 0 ]; then
    echo "lint: clang-tidy found faults (above)" >&2
    exit 1
fi
echo "lint: ${#files[@]} files of src/, nothing found"

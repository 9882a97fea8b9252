#!/usr/bin/env bash
# The C++ sources held to .clang-format: src/, tests/, bench/, fuzz/ and
# the tools' programs.
#
#   tools/check_format.sh          lists each file that clang-format would
#                                  change; exits 1 when there is any
#   tools/check_format.sh --apply  lays them all out (make format)
set -euo pipefail
cd "$(dirname "$0")/.."

apply=false
case "${1:-}" in
    --apply) apply=true ;;
    "") ;;
    *) echo "usage: $0 [--apply]" >&2; exit 2 ;;
esac

command -v clang-format >/dev/null || { echo "check_format: clang-format is not installed" >&2; exit 2; }

files=()
while IFS= read -r -d '' file; do files+=("$file"); done < <(
    { find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0
      find tools -maxdepth 1 -type f -name '*.cpp' -print0; } | sort -z)

if $apply; then
    clang-format -i --style=file "${files[@]}"
    exit 0
fi

drifting=0
for file in "${files[@]}"; do
    if ! clang-format --style=file "$file" | cmp -s - "$file"; then
        echo "$file"
        drifting=$((drifting + 1))
    fi
done
if [ "$drifting" -gt 0 ]; then
    echo "check_format: $drifting of ${#files[@]} files are not as .clang-format lays them out (make format)" >&2
    exit 1
fi
echo "check_format: ${#files[@]} files as .clang-format lays them out"

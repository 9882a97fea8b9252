#!/bin/bash
# The modules of src/ (a module: FLOOR/NAME.h with its .cpp) and the
# includes between them: no cycle among modules, no floor that includes a
# floor above it, and nothing that the reports without the screen reach
# includes the list layer. Prints each fault; exit status 1 when any.
#   bash tools/check_modules.sh [SRC]
set -u
src=${1:-$(dirname "$0")/../src}
floors=(platform text screen windows lists app)
batch_start=app/batch_reports
failures=0
fail() { echo "check_modules: $*" >&2; failures=$((failures + 1)); }

floor_rank() {
    local i
    for i in "${!floors[@]}"; do [ "${floors[$i]}" = "$1" ] && { echo "$i"; return; }; done
    echo -1
}

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for file in "$src"/*/*.h "$src"/*/*.cpp; do
    [ -e "$file" ] || continue
    module=${file#"$src"/}
    module=${module%.*}
    [ "$(floor_rank "${module%%/*}")" -ge 0 ] || fail "$module: in no floor"
    sed -n 's/^#include "\([a-z_]*\/[a-z_0-9]*\)\.h".*/\1/p' "$file" | while read -r included; do
        [ "$included" = "$module" ] || echo "$module $included"
    done
done | sort -u >"$edges"

while read -r from to; do
    [ -e "$src/$to.h" ] || continue  # a generated header
    if [ "$(floor_rank "${to%%/*}")" -gt "$(floor_rank "${from%%/*}")" ]; then
        fail "$from includes $to, a floor above its own"
    fi
done <"$edges"

# tsort names the modules of every cycle on standard error.
if ! loops=$(tsort <"$edges" 2>&1 >/dev/null); then
    fail "a cycle of includes: $(grep -v 'input contains a loop' <<<"$loops" | sed 's/^tsort: //' | tr '\n' ' ')"
fi

reached=" $batch_start "
queue=("$batch_start")
while [ ${#queue[@]} -gt 0 ]; do
    module=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r to; do
        case $reached in *" $to "*) continue ;; esac
        reached+="$to "
        queue+=("$to")
    done < <(awk -v m="$module" '$1 == m { print $2 }' "$edges")
done
for module in $reached; do
    case $module in lists/*) fail "the reports without the screen reach $module" ;; esac
done

[ "$failures" -eq 0 ] || exit 1
echo "check_modules: $(wc -l <"$edges") includes between modules, no cycle, floors in order"

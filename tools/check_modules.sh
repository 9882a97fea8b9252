#!/bin/bash
# The modules of src/ (a module: FLOOR/NAME.h with its .cpp) and the
# includes between them: no cycle among modules, no floor that includes a
# floor above it, no folder of more than 16 modules, and nothing that the
# reports without the screen reach includes the list layer or the viewer.
# Prints each fault; exit status 1 when any.
#   bash tools/check_modules.sh [SRC]
set -u
src=${1:-$(dirname "$0")/../src}
# What each floor may include besides itself: the general floors below
# know nothing of the application, the billing data nothing of the
# reports, the reports nothing of the screen, and the run sits on top.
declare -A below=(
    [platform]=""
    [text]="platform"
    [screen]="platform text"
    [windows]="platform text screen"
    [lists]="platform text screen windows"
    [billing]="platform text"
    [reports]="platform text billing"
    [viewer]="platform text screen windows lists billing reports"
    [run]="platform text screen windows lists billing reports viewer"
)
batch_start=run/batch_reports
most_modules=16
failures=0
fail() { echo "check_modules: $*" >&2; failures=$((failures + 1)); }

may_include() {
    [ "$1" = "$2" ] && return 0
    case " ${below[$1]} " in *" $2 "*) return 0 ;; esac
    return 1
}

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for file in "$src"/*/*.h "$src"/*/*.cpp; do
    [ -e "$file" ] || continue
    module=${file#"$src"/}
    module=${module%.*}
    [ -n "${below[${module%%/*}]+x}" ] || fail "$module: in no floor"
    sed -n 's/^#include "\([a-z_]*\/[a-z_0-9]*\)\.h".*/\1/p' "$file" | while read -r included; do
        [ "$included" = "$module" ] || echo "$module $included"
    done
done | sort -u >"$edges"

while read -r from to; do
    [ -e "$src/$to.h" ] || continue  # a generated header
    may_include "${from%%/*}" "${to%%/*}" || fail "$from includes $to, a floor it may not reach"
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
    case $module in lists/* | viewer/*) fail "the reports without the screen reach $module" ;; esac
done

for folder in "$src"/*/; do
    count=$(find "$folder" -maxdepth 1 -name '*.h' | wc -l)
    [ "$count" -le "$most_modules" ] || fail "${folder#"$src"/} holds $count modules, more than $most_modules"
done

[ "$failures" -eq 0 ] || exit 1
echo "check_modules: $(wc -l <"$edges") includes between modules, no cycle, floors in order"

#!/bin/bash
# The state of the application's folders (billing, reports, viewer, run)
# that can change: only the start-up's homeDirectory, monthFilter and
# setupRecord and the pointer to the viewer's views, viewerViews. Anything
# else travels as values. Reads the variables of the folders' libraries,
# function-local ones too; constants are in read-only sections and pass.
# Prints each other one; exit status 1 when any.
#   bash tools/check_state.sh LIBRARY...
set -u
allowed=" app::homeDirectory app::monthFilter app::setupRecord app::viewerViews "
failures=0
for library in "$@"; do
    [ -r "$library" ] || { echo "check_state: cannot read $library" >&2; exit 1; }
    # objdump -t: address, flags, section, size, name.
    while read -r name; do
        case $allowed in *" $name "*) continue ;; esac
        echo "check_state: $(basename "$library"): $name is state that can change" >&2
        failures=$((failures + 1))
    done < <(objdump -t -C "$library" | awk '{
        for (i = 1; i <= NF; i++) if ($i ~ /^\./) break
        if (i > NF || $(i - 1) != "O") next
        if ($i !~ /^\.(bss|data|tbss|tdata)/ || $i ~ /^\.data\.rel\.ro/) next
        name = $(i + 2)
        for (j = i + 3; j <= NF; j++) name = name " " $j
        if (name ~ /^app::/ && name !~ /^guard variable/) print name
    }')
done
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# The whole history read once: pvtally --by-node over a sparse 1 GB
# BILLHIS.PV (every record zero), timed on the real binary. Prints the best
# of a few runs in seconds, wall, user and system, and the bytes each read
# asks for where strace is there.
# Usage: bench/history_read.sh PVTALLY [RUNS]   (default 3 runs)
set -euo pipefail

pvtally=${1:?usage: $0 PVTALLY [RUNS]}
runs=${2:-3}
size=$((1024 * 1024 * 1024 / 28 * 28))

work=$(mktemp -d "${TMPDIR:-/tmp}/pvtally-read-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c 13800 /dev/zero >"$work/SETUP.PV"
truncate -s "$size" "$work/BILLHIS.PV"

best=
for _ in $(seq "$runs"); do
    # %e wall, %U user, %S system, from the shell's own clock of the child.
    figures=$( { TIMEFORMAT='%R %U %S'; time PARVOLO="$work" "$pvtally" --by-node >/dev/null </dev/null; } 2>&1 )
    wall=${figures%% *}
    if [ -z "$best" ] || awk -v a="$wall" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then best=$figures; fi
done
read -r wall user system <<<"$best"
echo "whole-history read of $size bytes, best of $runs: wall ${wall} s, user ${user} s, system ${system} s"

if command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null; then
    PARVOLO="$work" strace -y -o "$work/trace" -e trace=read "$pvtally" --by-node >/dev/null </dev/null
    # The reads of the history: the largest count asked for, and how many.
    awk -F', ' '/^read\([0-9]+<[^>]*BILLHIS\.PV>,/ { n++; split($3, c, ")"); if (c[1] + 0 > most) most = c[1] + 0 }
                END { printf "reads of the history: %d, at most %d bytes each\n", n, most }' "$work/trace"
fi

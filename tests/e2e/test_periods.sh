# Periods on the real binary with no terminal: each form of --period and
# the months and years of --from and --to against records on the days
# around their edges, with /M, /Y, the node address and each other; every
# refusal with its message and status 2; the notice of a two-digit year
# that lists nothing, in a report and in the viewer.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

home="$E2E_DIR/home"
e2e_write_home "$home" - <<'EOF_HOME'
own 2:280/5
2:280/1   2025-12-31T23:59   1   1.00
2:280/1   2026-01-01T00:00   2   2.00
2:280/2   2026-03-31T23:59   3   4.00
2:280/1   2026-04-01         4   8.00
2:280/2   2024-02-29         5  16.00
2:280/1   2024-03-01         6  32.00
2:280/1   0026-03-15          7  64.00
2:280/1   2100-02-28         8 128.00
2:280/1   2100-03-01         9 256.00
EOF_HOME

work="$E2E_DIR/work"
mkdir -p "$work"

batch() { e2e_batch "$home" "$work" "$@"; }
out() { cat "$E2E_DIR/out"; }
err() { cat "$E2E_DIR/err"; }

# The entry numbers that --print lists, without the rule and the total.
listed() {
    batch --print "$@"
    local status=$?
    [ "$status" = 0 ] || e2e_fail "[$*]: exit code $status: $(err)"
    head -n -2 "$E2E_DIR/out" | awk '{ printf "%s%s", sep, $1; sep = " " } END { print "" }'
}

expect_listed() {
    local wanted=$1
    shift
    e2e_expect_eq "[$*]: the entries" "$wanted" "$(listed "$@")"
    e2e_expect_eq "[$*]: nothing on standard error" "" "$(err)"
}

# --- Each form, its first and last day included and the days beside them
# left out.
expect_listed "2 3 4" --period 2026
expect_listed "2 3" --period 2026-Q1
expect_listed "4" --period 2026-q2
expect_listed "" --period 2026-Q4
expect_listed "3" --period 2026-03
expect_listed "5" --period 2024-02
expect_listed "5" --period 2024-02-29
expect_listed "8" --period 2100-02
expect_listed "1 2" --period 2025-12..2026-01
expect_listed "1 2" --period 2025-12-31..2026-01-01
expect_listed "1 6" --period 2024-03..2025
expect_listed "1 5 6 7" --period ..2025
expect_listed "4 8 9" --period=2026-04..
expect_listed "5 6" --period 2024-Q1..2024-Q1
# --from and --to: a month or a year is its first or its last day.
expect_listed "2 3 4 8 9" --from 2026
expect_listed "1 5 6 7" --to 2025-12
expect_listed "6" --from 2024-03 --to 2024
expect_listed "5" --from 2024-02-29 --to 2024-02
# --- With every other filter: a record is listed when it passes them all.
expect_listed "3" --period 2026 /M3
expect_listed "2 4" --period 2026 2:280/1
expect_listed "3" --period 2026-Q1 2:280/2 /Y2026
expect_listed "3 4" --period 2026 --from 2026-02
expect_listed "2 3" --period 2026 --to 2026-03
expect_listed "3 4" --period 2026 --period 2026-03..
expect_listed "" --period 2026-01 --period 2026-03
expect_listed "" --period 2024 /Y2026

# --- Refusals: the value named, status 2, nothing written, and found
# before the home is looked at.
expect_refused() {
    local message=$1
    shift
    (cd "$work" && env -i PATH="$PATH" PARVOLO="$E2E_DIR/nowhere" setsid "$PVTALLY" "$@" \
        </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err")
    e2e_expect_eq "[$*]: exit code" 2 "$?"
    e2e_expect_eq "[$*]: the message" "pvtally: $message" "$(err)"
    e2e_expect_eq "[$*]: nothing on standard output" "" "$(out)"
}
expect_refused "invalid period '2026-13': no month 13 (months are 01 to 12)" --print --period 2026-13
expect_refused "invalid period '2026-Q5': no quarter 5 (quarters are Q1 to Q4)" --csv --period 2026-Q5
expect_refused "invalid period '2026-02-30': no day 30 in 2026-02 (it has 28)" --period 2026-02-30
expect_refused "invalid period '2100-02-29': no day 29 in 2100-02 (it has 28)" --period 2100-02-29
expect_refused "invalid period '2026-03..2026-01': it begins on 2026-03-01, after its end on 2026-01-31" \
    --print --period 2026-03..2026-01
expect_refused "invalid period '': it is empty" --print --period=
expect_refused "invalid period '..': a range needs at least one end" --print --period ..
expect_refused "invalid period 'march': not YYYY, YYYY-MM, YYYY-MM-DD, YYYY-Qn or a range A..B" --period march
expect_refused "invalid date --to '2026-13': no month 13 (months are 01 to 12)" --print --to 2026-13
expect_refused "invalid date --from '2026-02-29': no day 29 in 2026-02 (it has 28)" --print --from 2026-02-29
expect_refused "invalid date range: --from '2026-04' is after --to '2026-03'" --print --from 2026-04 --to 2026-03

# --- A year of 1 to 99 is the year as stored; a run that lists nothing
# under one says so, and ends well.
year_notice="pvtally: no entries in year 27 (years are written in full, as 2026)"
expect_listed "7" /Y26
batch --csv /Y27
e2e_expect_eq "/Y27: exit code" 0 "$?"
e2e_expect_eq "/Y27: the notice" "$year_notice" "$(err)"
e2e_expect_eq "/Y27: the CSV header alone" 1 "$(wc -l <"$E2E_DIR/out")"
batch --print 2:280/2 /Y26
e2e_expect_eq "/Y26 and a node without entries then: the notice" \
    "pvtally: no entries in year 26 (years are written in full, as 2026)" "$(err)"
batch --by-node /Y2027
e2e_expect_eq "/Y2027: no notice" "" "$(err)"
batch --export "$work/y27.txt" /Y27
e2e_expect_eq "/Y27 --export: exit code" 0 "$?"
e2e_expect_eq "/Y27 --export: the notice" "$year_notice" "$(err)"

# The viewer says it once the terminal is back, not in the screen.
e2e_start "$work" PARVOLO="$home" -- bash -c '"$@" 2>"'"$E2E_DIR"'/err"' pvtally "$PVTALLY" /Y27
e2e_wait_text "F1 Export"
e2e_expect_eq "viewer /Y27: nothing on standard error while it runs" "" "$(err)"
e2e_keys Escape
e2e_wait_end
e2e_expect_eq "viewer /Y27: exit code" 0 "$(e2e_exit_code)"
e2e_expect_eq "viewer /Y27: the notice at the end" "$year_notice" "$(err)"

e2e_finish

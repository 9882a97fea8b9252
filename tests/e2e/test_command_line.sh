# The command line that refuses what it cannot honour, on the real binary:
# each refusal with its message and exit status 2 and nothing written, in
# the viewer on a terminal too; -- before the parameters; --export - to
# standard output with the export's bytes; --home over PARVOLO.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

home="$E2E_DIR/home"
other="$E2E_DIR/other home"
mkdir -p "$other"
e2e_write_home "$home" - <<'EOF_HOME'
own 2:280/5
2:280/1     2026-03-05  3  12.50
2:280/1.7   2026-03-06  1   1.00
2:512/30    2026-03-07  2   2.00
3:1/1       2026-04-01  4   4.00
EOF_HOME
e2e_write_home "$other" - <<'EOF_HOME'
own 1:1/1
9:9/9       2026-05-01  1   9.99
EOF_HOME
work="$E2E_DIR/work"
mkdir -p "$work"

# ARG...: a run without a terminal in $work, PARVOLO the home.
run() { e2e_batch "$home" "$work" "$@"; }
out() { cat "$E2E_DIR/out"; }
err() { cat "$E2E_DIR/err"; }

hint="Try 'pvtally --help'."
# MESSAGE ARG...: a usage error, nothing on standard output, no file made.
expect_refused() {
    local message=$1
    shift
    run "$@"
    e2e_expect_eq "[$*]: exit code" 2 "$?"
    e2e_expect_eq "[$*]: the message" "pvtally: $message" "$(err)"
    e2e_expect_eq "[$*]: nothing on standard output" "" "$(out)"
    e2e_expect_eq "[$*]: no file" "" "$(ls -A "$work")"
}
expect_refused "unexpected parameter '2:280/1': the node address comes first
$hint" --print /Y2026 2:280/1
expect_refused "unexpected parameter '2:280/1': the node address comes first
$hint" --export out.txt /M3 2:280/1
expect_refused "unexpected parameter '--csv': the node address comes first
$hint" 2:280/1 -- --csv
expect_refused "unexpected parameter 'x\\xFF\\x7F': the node address comes first
$hint" --csv 1 $'x\xff\x7f'
expect_refused "the node address '2:280/1' and --node go one at a time
$hint" --by-node 2:280/1 --node 2:512/30
expect_refused "invalid node pattern --node '2:*/1': a * stands only for a whole last part: ADDR.*, NET/*, ZONE:NET/*, ZONE:* or *" \
    --csv --node '2:*/1'
expect_refused "invalid node pattern --node '': it is empty" --csv --node=
expect_refused "invalid node pattern --node '2:0/*': it is not a node address" --csv --node '2:0/*'
expect_refused "invalid directory --home '': it is empty" --csv --home=
expect_refused "invalid file name --export '': it is empty" --export=
expect_refused "invalid date --from '': it is empty" --print --from=
expect_refused "unknown option '--nodes'
$hint" --nodes 1

# The same refusal in the viewer, on a terminal: before the banner, and
# the terminal as it was.
e2e_start "$work" PARVOLO="$home" -- "$PVTALLY" 2:280/1 /M3 2:512/30
e2e_wait_end
e2e_expect_eq "the viewer: exit code" 2 "$(e2e_exit_code)"
e2e_expect_contains "the viewer: the message" "pvtally: unexpected parameter '2:512/30': the node address comes first" \
    "$(e2e_screen)"
e2e_expect_not_contains "the viewer: no banner" "PVTALLY v" "$(e2e_screen)"
e2e_expect_eq "the viewer: settings" "$(e2e_stty_before)" "$(e2e_stty_after)"

# --node, patterns first and after --.
rows() { tail -n +2 "$E2E_DIR/out" | cut -d, -f6 | paste -sd ' '; }
run --csv --node '2:280/1.*' --node '3:*'
e2e_expect_eq "--node twice: the records" "1 2 4" "$(rows)"
run --csv -- '2:*'
e2e_expect_eq "-- then a pattern: the records" "1 2 3" "$(rows)"

# --export -: the bytes --export writes into a file, on standard output.
run --export out.txt 2:280/1
run --export - 2:280/1
e2e_expect_eq "--export -: exit code" 0 "$?"
cmp -s "$work/out.txt" "$E2E_DIR/out" || e2e_fail "--export - differs from --export out.txt"
e2e_expect_eq "--export -: its three lines end CR LF" "3" "$(grep -c $'\r$' "$E2E_DIR/out")"
e2e_expect_eq "--export -: no file named -" "out.txt" "$(ls -A "$work")"
rm -f "$work/out.txt"

# --home wins over PARVOLO, and names the home when PARVOLO is unset.
run --csv --home "$other"
e2e_expect_eq "--home over PARVOLO" "entry,node,date,files,amount,record
1,9:9/9,2026-05-01,1,9.99,1" "$(out)"
(cd "$work" && env -i PATH="$PATH" setsid "$PVTALLY" --home="$other" --by-node --csv </dev/null >"$E2E_DIR/out" 2>&1)
e2e_expect_eq "--home without PARVOLO" "node,entries,files,amount
9:9/9,1,1,9.99" "$(out)"

e2e_finish

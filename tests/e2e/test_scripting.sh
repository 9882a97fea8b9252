# The scripting examples of the README and of the manual page, run as they
# stand (only Parvolo's directory is changed) on a small home, and what
# they write checked byte for byte: the reports without the screen, and
# the export with keys through a pipe. No terminal.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

source_dir="$(cd "$(dirname "$0")/../.." && pwd)"

# March of two years, among other months; day 3 of December must not pass
# for March. The third March entry has an address longer than 18
# characters and an amount of ten characters.
home="$E2E_DIR/home"
e2e_write_home "$home" - <<'EOF'
own 2:280/5
2:280/1                  2025-03-05T10:00      3      12.50
2:512/30                 2025-04-01            1       1.00
2:280/12.3               2026-03-17           14     234.50
2:280/1                  2025-12-03            2       0.75
65535:65535/65535.65535  2024-03-31        65535 1000000.00
2:280/1                  2026-03-09            4       3.50
EOF

expected="$E2E_DIR/expected.txt"
printf '%s\r\n' \
    " 1      2:280/1             05-03-2025      3           12.50" \
    " 3      2:280/12.3          17-03-2026      14         234.50" \
    " 5      65535:65535/65535.  31-03-2024      65535   1000000.00" \
    " 6      2:280/1             09-03-2026      4            3.50" \
    "                                                     --------" \
    "                                                   1000250.5" >"$expected"

# What the examples without the screen write: node 2:280/1 in March 2026,
# and every node's totals for 2026 as CSV.
expected_march_2026="$E2E_DIR/march-2026.expected"
printf '%s\r\n' \
    " 6      2:280/1             09-03-2026      4            3.50" \
    "                                                     --------" \
    "                                                         3.5" >"$expected_march_2026"
expected_totals_2026="$E2E_DIR/totals-2026.expected"
printf '%s\n' "node,entries,files,amount" "2:280/1,1,4,3.50" "2:280/12.3,1,14,234.50" >"$expected_totals_2026"
expected_entries_2026="$E2E_DIR/entries-2026.expected"
printf '%s\n' "entry,node,date,files,amount,record" "3,2:280/12.3,2026-03-17,14,234.50,3" \
    "6,2:280/1,2026-03-09,4,3.50,6" >"$expected_entries_2026"
# And the first quarter of 2026 per node and month, as CSV and as JSON.
expected_q1_csv="$E2E_DIR/q1-2026.csv.expected"
printf '%s\n' "node,month,entries,files,amount" "2:280/1,2026-03,1,4,3.50" "2:280/12.3,2026-03,1,14,234.50" \
    >"$expected_q1_csv"
expected_q1_json="$E2E_DIR/q1-2026.jsonl.expected"
printf '%s\n' '{"node":"2:280/1","month":"2026-03","entries":1,"files":4,"amount":3.50}' \
    '{"node":"2:280/12.3","month":"2026-03","entries":1,"files":14,"amount":234.50}' \
    '{"total":{"entries":2,"files":18,"amount":238.00}}' >"$expected_q1_json"

# Runs COMMAND (a shell line) in an empty directory with this build's
# pvtally first on PATH; checks that it wrote exactly the expected export
# as MARCH.TXT and nothing else.
run_example() {
    local what=$1 command=$2 work
    work=$(mktemp -d "$E2E_DIR/run.XXXXXX")
    [[ $command == *"/srv/parvolo"* ]] || { e2e_fail "$what: the example no longer names /srv/parvolo: $command"; return; }
    command=${command//\/srv\/parvolo/$(printf '%q' "$home")}
    (cd "$work" && PATH="$(dirname "$PVTALLY"):$PATH" bash -c "$command" </dev/null)
    e2e_expect_eq "$what: exit code" 0 "$?"
    e2e_expect_eq "$what: files written" "MARCH.TXT" "$(ls -A "$work")"
    if [ -f "$work/MARCH.TXT" ]; then
        cmp -s "$expected" "$work/MARCH.TXT" || {
            e2e_fail "$what: the export differs; expected, then written:"
            od -c "$expected" >&2
            od -c "$work/MARCH.TXT" >&2
        }
    fi
}

# Runs COMMAND as run_example does; checks that it wrote exactly FILE, as
# EXPECTED holds it, and nothing else.
run_batch_example() {
    local what=$1 command=$2 work file
    work=$(mktemp -d "$E2E_DIR/run.XXXXXX")
    [[ $command == *"/srv/parvolo"* ]] || { e2e_fail "$what: the example no longer names /srv/parvolo: $command"; return; }
    command=${command//\/srv\/parvolo/$(printf '%q' "$home")}
    (cd "$work" && PATH="$(dirname "$PVTALLY"):$PATH" bash -c "$command" </dev/null)
    e2e_expect_eq "$what: exit code" 0 "$?"
    file=$(ls -A "$work")
    case $file in
        march-2026.txt) cmp -s "$expected_march_2026" "$work/$file" || e2e_fail "$what: $file differs" ;;
        totals-2026.csv) cmp -s "$expected_totals_2026" "$work/$file" || e2e_fail "$what: $file differs" ;;
        entries-2026.csv) cmp -s "$expected_entries_2026" "$work/$file" || e2e_fail "$what: $file differs" ;;
        q1-2026.csv) cmp -s "$expected_q1_csv" "$work/$file" || e2e_fail "$what: $file differs" ;;
        q1-2026.jsonl) cmp -s "$expected_q1_json" "$work/$file" || e2e_fail "$what: $file differs" ;;
        *) e2e_fail "$what: wrote [$file], not one of the files the examples name" ;;
    esac
}

# --- The README: the shell blocks under "### Scripting": the commands of
# the reports without the screen, then the printf line.
readme_lines() {
    awk '
        /^### Scripting$/ { section = 1; next }
        section && !block && /^#/ { exit }
        section && /^```sh/ { block = 1; next }
        block && /^```/ { block = 0; next }
        block && !/^#/ && NF { print }
    ' "$source_dir/README.md"
}
readme_command=$(readme_lines | grep '^printf ')
readme_batch=$(readme_lines | grep -v '^printf ')
if [ "$(wc -l <<<"$readme_command")" != 1 ] || [ -z "$readme_command" ]; then
    e2e_fail "README.md: no single printf line in the blocks under \"### Scripting\": [$readme_command]"
else
    run_example "README example" "$readme_command"
fi
e2e_expect_eq "README.md: five examples without the screen" 5 "$(grep -c pvtally <<<"$readme_batch")"
while read -r line; do
    run_batch_example "README example [$line]" "$line"
done <<<"$readme_batch"

# The spreadsheet check the README describes: the SUM of each amount column
# is the Total of --by-node.
sum_of() { python3 -c 'import csv, sys; from decimal import Decimal; print(sum((Decimal(r["amount"]) for r in csv.DictReader(open(sys.argv[1]))), Decimal("0.00")))' "$1"; }
total_2026=$(PARVOLO="$home" "$PVTALLY" --by-node /Y2026 </dev/null | tail -n 1 | tr -s ' ' | cut -d' ' -f4)
e2e_expect_eq "the SUM of totals-2026.csv is the Total" "$total_2026" "$(sum_of "$expected_totals_2026")"
e2e_expect_eq "the SUM of entries-2026.csv is the Total" "$total_2026" "$(sum_of "$expected_entries_2026")"

# --- The manual page: its printf example as the page shows it.
page="$source_dir/doc/pvtally.1"
# Rendered text without overstrikes or colours.
plain_text() { sed -e $'s/.\b//g' -e $'s/\e\\[[0-9;]*m//g'; }
if command -v man >/dev/null; then
    rendered=$(MAN_DISABLE_SECCOMP=1 MANWIDTH=200 man -l "$page" 2>/dev/null | plain_text)
elif command -v groff >/dev/null; then
    rendered=$(groff -man -Tutf8 -rLL=200n "$page" 2>/dev/null | plain_text)
else
    rendered=""
    e2e_skip_part "the manual page's example: neither man nor groff is installed"
fi
if [ -n "$rendered" ]; then
    page_command=$(grep -E '^[[:space:]]*printf .*\| *PARVOLO=' <<<"$rendered" | sed 's/^[[:space:]]*//')
    if [ "$(wc -l <<<"$page_command")" != 1 ] || [ -z "$page_command" ]; then
        e2e_fail "pvtally.1: no single printf example in the rendered page: [$page_command]"
    else
        run_example "manual page example" "$page_command"
        e2e_expect_eq "the manual and the README show the same example" "$readme_command" "$page_command"
    fi
    page_batch=$(grep -E '^[[:space:]]*PARVOLO=.* --(export|csv|json)' <<<"$rendered" | sed 's/^[[:space:]]*//')
    e2e_expect_eq "the manual and the README show the same examples without the screen" "$readme_batch" "$page_batch"
    while read -r line; do
        [ -n "$line" ] && run_batch_example "manual page example [$line]" "$line"
    done <<<"$page_batch"
fi

e2e_finish

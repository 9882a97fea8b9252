# --by-month, with and without --by-node, as text, CSV and JSON Lines, and
# --json of the records and of --by-node, on the real binary with no
# terminal: a small home whose months, nodes and totals are written out
# here; every JSON line read back by python3's json, the monthly rows
# summed exactly to the grand total, date words beyond the calendar the
# same in --csv and --json, and the refused combinations.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

command -v python3 >/dev/null || { e2e_fail "python3 is needed to read the reports back"; e2e_finish; }

home="$E2E_DIR/home"
e2e_write_home "$home" - <<'EOF_HOME'
own 2:280/5
2:280/1     2026-01-05   3   10.25
2:280/2     2026-01-20   1    1.10
2:280/1     2026-02-01   2    0.05
2:280/1     2026-01-31   4  100.00
1:1/1.5     2026-03-31   7    2.00
2:280/2     2025-12-31   5    0.10
2:280/1     2026-04-01   1    5.00
EOF_HOME

work="$E2E_DIR/work"
mkdir -p "$work"

batch() {
    local in=$home
    [ "$1" = "--home-dir" ] && { in=$2; shift 2; }
    e2e_batch "$in" "$work" "$@"
}
out() { cat "$E2E_DIR/out"; }
err() { cat "$E2E_DIR/err"; }

# Runs ARG... and checks exit status 0, nothing on standard error and
# exactly the lines EXPECTED on standard output, each ended by LF.
expect_report() {
    local expected=$1
    shift
    batch "$@"
    e2e_expect_eq "[$*]: exit code" 0 "$?"
    e2e_expect_eq "[$*]: nothing on standard error" "" "$(err)"
    if [ -z "$expected" ]; then
        e2e_expect_eq "[$*]: no line" 0 "$(stat -c %s "$E2E_DIR/out")"
    else
        e2e_expect_eq "[$*]: the lines" "$(printf '%s\n' "$expected" | od -c)" "$(od -c <"$E2E_DIR/out")"
    fi
}

# --- The months in time order, whatever the order of the file.
expect_report "Month       Entries         Files            Amount
2025-12           1             5              0.10
2026-01           3             8            111.35
2026-02           1             2              0.05
2026-03           1             7              2.00
2026-04           1             1              5.00
-------  ----------  ------------  ----------------
Total             7            23            118.50" --by-month

# By node, then month, each node's subtotal under its months.
expect_report "Node                  Month       Entries         Files            Amount
1:1/1.5               2026-03           1             7              2.00
1:1/1.5               Total             1             7              2.00
2:280/1               2026-01           2             7            110.25
2:280/1               2026-02           1             2              0.05
2:280/1               2026-04           1             1              5.00
2:280/1               Total             4            10            115.30
2:280/2               2025-12           1             5              0.10
2:280/2               2026-01           1             1              1.10
2:280/2               Total             2             6              1.20
--------------------  -------  ----------  ------------  ----------------
Total                                   7            23            118.50" --by-node --by-month

expect_report "month,entries,files,amount
2025-12,1,5,0.10
2026-01,3,8,111.35
2026-02,1,2,0.05
2026-03,1,7,2.00
2026-04,1,1,5.00" --by-month --csv

expect_report "node,month,entries,files,amount
1:1/1.5,2026-03,1,7,2.00
2:280/1,2026-01,2,7,110.25
2:280/1,2026-02,1,2,0.05
2:280/1,2026-04,1,1,5.00
2:280/2,2025-12,1,5,0.10
2:280/2,2026-01,1,1,1.10" --csv --by-month --by-node

# The filters hold as in every report: the first quarter of 2026 of one node.
expect_report "month,entries,files,amount
2026-01,2,7,110.25
2026-02,1,2,0.05" 2:280/1 --by-month --csv --period 2026-Q1

expect_report '{"month":"2026-01","entries":2,"files":7,"amount":110.25}
{"month":"2026-02","entries":1,"files":2,"amount":0.05}
{"total":{"entries":3,"files":9,"amount":110.30}}' 2:280/1 --by-month --json --period 2026-Q1

expect_report '{"node":"1:1/1.5","entries":1,"files":7,"amount":2.00}
{"node":"2:280/1","entries":4,"files":10,"amount":115.30}
{"node":"2:280/2","entries":2,"files":6,"amount":1.20}
{"total":{"entries":7,"files":23,"amount":118.50}}' --by-node --json

expect_report '{"entry":2,"node":"2:280/2","date":"2026-01-20","files":1,"amount":1.10,"record":2}
{"entry":6,"node":"2:280/2","date":"2025-12-31","files":5,"amount":0.10,"record":6}' 2:280/2 --json

# Nothing listed: the grouped reports still end with their total.
expect_report '{"total":{"entries":0,"files":0,"amount":0.00}}' --by-month --json --period 2027
expect_report "" --json --period 2027

# --- JSON read back: every line an object, the rows' fields those of the
# CSV rows, and the monthly rows summed with exact decimals to the total.
# CSV_ARGS and JSON_ARGS: the same report in both formats.
check_json_against_csv() {
    local what=$1
    shift
    batch "$@" --csv
    cp "$E2E_DIR/out" "$E2E_DIR/csv"
    batch "$@" --json
    python3 - "$E2E_DIR/csv" "$E2E_DIR/out" <<'EOF_PY' >"$E2E_DIR/check" 2>&1 || e2e_fail "$what: $(cat "$E2E_DIR/check")"
import csv, decimal, json, re, sys
from decimal import Decimal
decimal.getcontext().prec = 100  # sums of amounts of 39 digits and more, exactly
rows = list(csv.DictReader(open(sys.argv[1], newline="")))
raw = open(sys.argv[2], "rb").read()
raw.decode("utf-8")  # valid UTF-8 throughout
lines = raw.split(b"\n")
assert lines[-1] == b"", "the last line ends with LF"
objects = []
for line in lines[:-1]:
    text = line.decode("utf-8")
    objects.append(json.loads(text, parse_float=Decimal))
    for amount in re.findall(r'"amount":(-?[0-9.]+)', text):
        assert re.fullmatch(r"-?[0-9]+\.[0-9]{2}", amount), "an amount with two decimals: " + amount
    assert all(isinstance(o, dict) for o in objects)
grouped = "total" in objects[-1] if objects else False
records = objects[:-1] if grouped else objects
assert len(records) == len(rows), (len(records), len(rows))
for row, record in zip(rows, records):
    for field, value in row.items():
        shown = record[field]
        assert str(shown) == value, (field, value, shown)
    assert set(record) >= set(row), (sorted(record), sorted(row))
if grouped:
    total = objects[-1]["total"]
    assert sum((Decimal(r["amount"]) for r in rows), Decimal("0.00")) == total["amount"], "amounts sum to the total"
    assert sum(int(r["entries"]) for r in rows) == total["entries"]
    assert sum(int(r["files"]) for r in rows) == total["files"]
print(len(records), "rows")
EOF_PY
}
check_json_against_csv "records" 
check_json_against_csv "by month" --by-month
check_json_against_csv "by node and month" --by-month --by-node
check_json_against_csv "by node" --by-node

# The same for a random home of 5,000 records over three years: the sum
# of its monthly rows to the cent, and the text's total the JSON's.
random_home="$E2E_DIR/random"
mkdir -p "$random_home"
"$BIN_DIR/pvhome" --random 5000 --seed 3 --out "$random_home" >/dev/null || e2e_fail "pvhome: the random home"
check_json_against_csv "random home, records" --home-dir "$random_home"
check_json_against_csv "random home, by node and month" --home-dir "$random_home" --by-node --by-month
batch --home-dir "$random_home" --by-month
text_total=$(tail -n 1 "$E2E_DIR/out" | awk '{ print $2, $3, $4 }')
batch --home-dir "$random_home" --by-month --json
json_total=$(tail -n 1 "$E2E_DIR/out" | python3 -c 'import json, sys; t = json.loads(sys.stdin.read(), parse_float=str)["total"]; print(t["entries"], t["files"], t["amount"])')
e2e_expect_eq "random home: the text's total is the JSON's" "$json_total" "$text_total"
# Each line of the text as wide as the header: the columns stay in line.
e2e_expect_eq "random home: the text's lines all one width" 1 \
    "$(batch --home-dir "$random_home" --by-month --by-node; awk '{ print length }' "$E2E_DIR/out" | sort -u | wc -l)"

# --- Amounts far wider than their column: 1.7e38 has 39 digits, every one
# of them written, the columns widened to it, and the JSON number as exact.
wide_home="$E2E_DIR/wide"
e2e_write_home "$wide_home" - <<'EOF_HOME'
own 2:280/5
2:280/1     2026-01-05   1   1.7e38
2:280/2     2026-01-06   2   0.01
2:280/2     2026-02-07   3   -0.01
EOF_HOME
batch --home-dir "$wide_home" --by-month --by-node
e2e_expect_eq "wide amounts: the text's lines all one width" 1 "$(awk '{ print length }' "$E2E_DIR/out" | sort -u | wc -l)"
wide=$(awk '$2 == "2026-01" && $1 == "2:280/1" { print $5 }' "$E2E_DIR/out")
e2e_expect_eq "wide amounts: every digit" 42 "${#wide}"
e2e_expect_contains "wide amounts: a zero never negative" "2:280/2               2026-02           1             3" "$(out)"
e2e_expect_not_contains "wide amounts: no -0.00" "-0.00" "$(out)"
check_json_against_csv "wide amounts, by node and month" --home-dir "$wide_home" --by-month --by-node
check_json_against_csv "wide amounts, by month" --home-dir "$wide_home" --by-month

# The records of the same kinds, and of a billion and more, a negative zero
# and nodes that differ only past their 20th character: JSON and CSV give
# the same amounts and whole addresses.
odd_amounts="$E2E_DIR/odd-amounts"
e2e_write_home "$odd_amounts" - <<'EOF_HOME'
own 2:280/5
65535:65535/65535.65531  2026-01-05   1   1.7e38
65535:65535/65535.65532  2026-01-06   2   1234567890.12
65535:65535/65535.65     2026-02-07   3   -0.00
0:0/0                    2026-02-08   4   -0.004
EOF_HOME
check_json_against_csv "odd amounts, records" --home-dir "$odd_amounts"
check_json_against_csv "odd amounts, by node" --home-dir "$odd_amounts" --by-node
batch --home-dir "$odd_amounts" --by-node
e2e_expect_eq "odd amounts: --by-node's lines all one width" 1 "$(awk '{ print length }' "$E2E_DIR/out" | sort -u | wc -l)"
batch --home-dir "$odd_amounts" --json
e2e_expect_eq "odd amounts: whole nodes and exact amounts" \
    '65535:65535/65535.65531 170000000000000000000000000000000000000.00
65535:65535/65535.65532 1234567890.12
65535:65535/65535.65 0.00
0:0/0 0.00' \
    "$(sed -E 's/.*"node":"([^"]*)".*"amount":([^,]*),.*/\1 \2/' "$E2E_DIR/out")"

# --- Date words beyond the calendar: a month of 65535 and a day of 0, as
# the file holds them, the same in --csv and --json and a month of their
# own in --by-month.
odd_home="$E2E_DIR/odd"
e2e_write_home "$odd_home" - <<'EOF_HOME'
own 2:280/5
2:280/1     2026-05-05   1    1.00
2:280/1     2026-05-06   2    2.00
2:280/1     2026-05-07   3    3.00
EOF_HOME
# WORD_OFFSET VALUE: a little-endian word written into the history.
put_word() {
    printf "$(printf '\\x%02x\\x%02x' $(($2 & 255)) $(($2 >> 8)))" |
        dd of="$odd_home/BILLHIS.PV" bs=1 seek="$1" conv=notrunc status=none
}
put_word $((0 * 28 + 10)) 65535
put_word $((1 * 28 + 12)) 0
put_word $((2 * 28 + 10)) 0
put_word $((2 * 28 + 12)) 65535
expect_report "entry,node,date,files,amount,record
1,2:280/1,2026-65535-05,1,1.00,1
2,2:280/1,2026-05-00,2,2.00,2
3,2:280/1,2026-00-65535,3,3.00,3" --home-dir "$odd_home" --csv
expect_report '{"entry":1,"node":"2:280/1","date":"2026-65535-05","files":1,"amount":1.00,"record":1}
{"entry":2,"node":"2:280/1","date":"2026-05-00","files":2,"amount":2.00,"record":2}
{"entry":3,"node":"2:280/1","date":"2026-00-65535","files":3,"amount":3.00,"record":3}' --home-dir "$odd_home" --json
check_json_against_csv "date words beyond the calendar" --home-dir "$odd_home"
expect_report "month,entries,files,amount
2026-00,1,3,3.00
2026-05,1,2,2.00
2026-65535,1,1,1.00" --home-dir "$odd_home" --by-month --csv

# --- Combinations that cannot be honoured: a usage error, status 2.
both="pvtally: --print, --export, --csv, --json, --by-node and --by-month go one at a time (--csv or --json also with --by-node, --by-month or both)
Try 'pvtally --help'."
for combination in "--csv --json" "--print --by-month" "--json --print" "--by-month --export x.txt" "--json=1"; do
    batch $combination
    e2e_expect_eq "[$combination]: exit code" 2 "$?"
    e2e_expect_eq "[$combination]: nothing on standard output" "" "$(out)"
done
batch --csv --json
e2e_expect_eq "--csv --json: the message" "$both" "$(err)"
batch --json=1
e2e_expect_eq "--json=1: the message" "pvtally: option --json takes no value
Try 'pvtally --help'." "$(err)"

# A two-digit year that lists nothing: the notice beside the JSON.
batch --by-month --json /Y26
e2e_expect_eq "--json /Y26: exit code" 0 "$?"
e2e_expect_eq "--json /Y26: the notice" "pvtally: no entries in year 26 (years are written in full, as 2026)" "$(err)"

e2e_finish

# Money in our own reports, on the real binary: --csv read back by a CSV
# reader and summed with exact decimals equals --by-node's rows and its
# Total, to the cent, for every node; nodes that differ only past the
# report's 20 characters stay apart; amounts of a billion and more keep
# their cents, 1.7e38 its 39 digits, a negative zero is 0.00. The report's
# own total line is the same exact sum with one decimal, and no report
# stops on a sum it does not print.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

command -v python3 >/dev/null || e2e_fail "python3 is needed to read the CSV back"

home="$E2E_DIR/home"
mkdir -p "$home"
{
    echo "own 2:280/5"
    # A large amount, then a thousand more: every addition of the reals to
    # the running total rounds, and the rounding adds up.
    for i in $(seq 1 1000); do echo "2:280/1  2026-01-02  1  1234567.89"; done
    echo "2:280/2                  2026-01-03  1  1234567890.12"
    echo "2:280/2                  2026-01-03  1  -0.001"
    echo "0:0/0                    2026-01-04  0  -0.004"
    echo "2:280/3                  2026-01-05  2  0.125"
    echo "2:280/3                  2026-01-05  2  -0.125"
    echo "3:1/1                    2026-01-06  9  1.7e38"
    echo "65535:65535/65535.65531  2026-01-07  1  10.01"
    echo "65535:65535/65535.65532  2026-01-07  1  20.02"
    echo "65535:65535/65535.65     2026-01-07  1  30.03"
} | "$BIN_DIR/pvhome" --out "$home" - >/dev/null || e2e_fail "pvhome could not write the home"
random_home="$E2E_DIR/random"
mkdir -p "$random_home"
"$BIN_DIR/pvhome" --random 200000 --seed 18 --out "$random_home" >/dev/null || e2e_fail "pvhome could not write the random home"

# HOME NAME ARG...: a run without a terminal into $E2E_DIR/NAME.
run() {
    local at=$1 name=$2
    shift 2
    env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$at" setsid "$PVTALLY" "$@" </dev/null >"$E2E_DIR/$name" 2>"$E2E_DIR/$name.err"
    e2e_expect_eq "$name: exit code" 0 "$?"
    e2e_expect_eq "$name: standard error" "" "$(cat "$E2E_DIR/$name.err")"
}

# Reads --csv, --by-node --csv and --by-node back and says, one line each,
# whatever does not add up; nothing when everything does.
check_sums() {
    python3 - "$E2E_DIR/$1.csv" "$E2E_DIR/$1.nodes.csv" "$E2E_DIR/$1.nodes" <<'PY'
import csv, sys
from collections import defaultdict
from decimal import Decimal, getcontext

getcontext().prec = 100  # every digit of sums far beyond 10^38

rows = list(csv.DictReader(open(sys.argv[1], newline="")))
nodes = list(csv.DictReader(open(sys.argv[2], newline="")))
table = open(sys.argv[3]).read().splitlines()
problems = []
if not rows or list(rows[0].keys()) != ["entry", "node", "date", "files", "amount", "record"]:
    problems.append("the CSV's columns")
per_node = defaultdict(Decimal)
entries = defaultdict(int)
for place, row in enumerate(rows, 1):
    per_node[row["node"]] += Decimal(row["amount"])
    entries[row["node"]] += 1
    if int(row["record"]) != place:
        problems.append("record %s in place %d" % (row["record"], place))
    if int(row["entry"]) != place % 65536:
        problems.append("entry %s of record %d" % (row["entry"], place))
    if row["amount"].startswith("-") and Decimal(row["amount"]) == 0:
        problems.append("a negative zero in record %d" % place)
    if row["amount"].split(".")[-1].__len__() != 2:
        problems.append("not two decimals in record %d" % place)
exact_total = sum((Decimal(r["amount"]) for r in rows), Decimal(0))
if len(nodes) != len(per_node):
    problems.append("%d node rows for %d nodes" % (len(nodes), len(per_node)))
for node in nodes:
    if Decimal(node["amount"]) != per_node.get(node["node"]):
        problems.append("node %s: %s, its rows sum to %s" % (node["node"], node["amount"], per_node.get(node["node"])))
    if int(node["entries"]) != entries.get(node["node"]):
        problems.append("node %s: %s entries" % (node["node"], node["entries"]))
total = table[-1].split()
if total[0] != "Total" or Decimal(total[-1]) != exact_total:
    problems.append("Total %s, the rows sum to %s" % (total[-1], exact_total))
if int(total[1]) != len(rows):
    problems.append("Total entries %s of %d" % (total[1], len(rows)))
# The table's rows are the CSV's, in columns.
if [line.split() for line in table[1:-2]] != [[n["node"], n["entries"], n["files"], n["amount"]] for n in nodes]:
    problems.append("the table's rows are not the CSV's")
print("\n".join(problems))
PY
}

for kind in fixture random; do
    if [ "$kind" = fixture ]; then at=$home; else at=$random_home; fi
    run "$at" "$kind.csv" --csv
    run "$at" "$kind.nodes.csv" --by-node --csv
    run "$at" "$kind.nodes" --by-node
    e2e_expect_eq "$kind: the CSV adds up to --by-node, node by node" "" "$(check_sums "$kind")"
done

e2e_expect_eq "the random home wraps its entry numbers" "1,65537" \
    "$(awk -F, 'NR == 65538 { print $1 "," $6 }' "$E2E_DIR/random.csv")"

# The fixture's amounts one by one, and its nodes.
e2e_expect_eq "a billion keeps its cents" "1234567890.12" \
    "$(awk -F, '$6 == 1001 { print $5 }' "$E2E_DIR/fixture.csv")"
e2e_expect_eq "negative amounts that round to nothing" "0.00 0.00" \
    "$(awk -F, '$6 == 1002 || $6 == 1003 { printf "%s%s", sep, $5; sep = " " }' "$E2E_DIR/fixture.csv")"
e2e_expect_eq "half a cent, away from zero" "0.13 -0.13" \
    "$(awk -F, '$6 == 1004 || $6 == 1005 { printf "%s%s", sep, $5; sep = " " }' "$E2E_DIR/fixture.csv")"
e2e_expect_eq "1.7e38 with all its digits" "170000000000000000000000000000000000000.00" \
    "$(awk -F, '$6 == 1006 { print $5 }' "$E2E_DIR/fixture.csv")"
e2e_expect_eq "the nodes, whole and apart" "0:0/0,1,0,0.00
2:280/1,1000,1000,1234567890.00
2:280/2,2,2,1234567890.12
2:280/3,2,4,0.00
3:1/1,1,9,170000000000000000000000000000000000000.00
65535:65535/65535.65,1,1,30.03
65535:65535/65535.65531,1,1,10.01
65535:65535/65535.65532,1,1,20.02" "$(tail -n +2 "$E2E_DIR/fixture.nodes.csv")"
e2e_expect_eq "the Total" "Total 1009 1018 170000000000000000000000000002469135840.18" \
    "$(tail -n 1 "$E2E_DIR/fixture.nodes" | tr -s ' ')"

# The report's own total line is the exact sum with one decimal, where
# adding the reals in file order would drift, and so is the viewer's.
run "$home" "drift" --print 2:280/1
e2e_expect_eq "the report's total line" "1234567890.0" "$(tail -n 1 "$E2E_DIR/drift" | tr -d ' ')"
run "$home" "drift.nodes" --by-node 2:280/1
e2e_expect_eq "--by-node's exact total of the same records" "1234567890.00" \
    "$(tail -n 1 "$E2E_DIR/drift.nodes" | tr -s ' ' | cut -d' ' -f4)"
(cd "$E2E_DIR" && printf '\033OPDRIFT.TXT\r' | env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" setsid "$PVTALLY" 2:280/1 \
    >/dev/null 2>"$E2E_DIR/viewer.err")
e2e_expect_eq "the viewer: exit code" 0 "$?"
e2e_expect_eq "the viewer's exported total line" "1234567890.0" \
    "$(tail -n 1 "$E2E_DIR/DRIFT.TXT" | tr -d ' \r')"
# Halves of a tenth go away from zero: 0.25 and 0.25 total 0.5, 0.05 gives
# 0.1 and -0.05 gives -0.1.
halves="$E2E_DIR/halves-home"
mkdir -p "$halves"
printf 'own 2:280/5\n2:280/1 2026-01-02 1 0.25\n2:280/1 2026-01-02 1 0.25\n2:280/2 2026-01-02 1 0.05\n2:280/3 2026-01-02 1 -0.05\n' |
    "$BIN_DIR/pvhome" --out "$halves" - >/dev/null || e2e_fail "pvhome could not write the halves"
for case in "2:280/1 0.5" "2:280/2 0.1" "2:280/3 -0.1"; do
    run "$halves" "halves" --print "${case% *}"
    e2e_expect_eq "the total of ${case% *}" "${case#* }" "$(tail -n 1 "$E2E_DIR/halves" | tr -d ' ')"
done

# Two records of 2^126: their sum, 1.7e38, is beyond the largest real but
# not beyond an exact sum, so the reports of exact sums give it; the
# report's total line has no room for its 41 characters: the overflow stop.
huge="$E2E_DIR/huge-home"
mkdir -p "$huge"
printf 'own 2:280/5\n2:280/1 2026-01-02 1 %s\n2:280/2 2026-02-03 1 %s\n' \
    85070591730234615865843651857942052864 85070591730234615865843651857942052864 |
    "$BIN_DIR/pvhome" --out "$huge" - >/dev/null || e2e_fail "pvhome could not write the huge home"
sum=170141183460400000000000000000000000000.00
run "$huge" "huge.csv" --csv
e2e_expect_eq "2^126 twice: --csv" "85070591730200000000000000000000000000.00" \
    "$(awk -F, 'NR == 3 { print $5 }' "$E2E_DIR/huge.csv")"
run "$huge" "huge.json" --json
e2e_expect_contains "2^126 twice: --json" '"amount":85070591730200000000000000000000000000.00,"record":2}' \
    "$(cat "$E2E_DIR/huge.json")"
run "$huge" "huge.nodes" --by-node
e2e_expect_eq "2^126 twice: --by-node" "Total 2 2 $sum" "$(tail -n 1 "$E2E_DIR/huge.nodes" | tr -s ' ')"
run "$huge" "huge.months" --by-month
e2e_expect_eq "2^126 twice: --by-month" "Total 2 2 $sum" "$(tail -n 1 "$E2E_DIR/huge.months" | tr -s ' ')"
run "$huge" "huge.nodes.csv" --by-node --csv
e2e_expect_eq "2^126 twice: --by-node --csv" "2:280/2,1,1,85070591730200000000000000000000000000.00" \
    "$(tail -n 1 "$E2E_DIR/huge.nodes.csv")"
env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$huge" setsid "$PVTALLY" --print </dev/null >/dev/null 2>"$E2E_DIR/huge.err"
e2e_expect_eq "2^126 twice: --print's exit code" 205 "$?"
e2e_expect_eq "2^126 twice: --print's message" \
    "pvtally: Error 205: floating point overflow (a total too long for the report's line)" "$(cat "$E2E_DIR/huge.err")"

e2e_finish

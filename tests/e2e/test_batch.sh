# The reports without the screen, on the real binary with no terminal at
# all (setsid, outputs in files or pipes, standard input closed or not):
# --print, --export, --csv and --by-node against expected bytes written out
# here, and against an F1 export of the same home made in tmux; the year
# and date filters; the stops, a closed pipe and a full disk.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

home="$E2E_DIR/home"
e2e_write_home "$home" - <<'EOF'
own 2:280/5
2:280/1                  2025-03-05T10:00      3      12.50
2:512/30                 2026-03-01            1       1.00
2:280/12.3               2026-03-17           14     234.50
2:280/1                  94-12-03              2       0.75
65535:65535/65535.65535  2026-04-30        65535 1000000.00
2:280/1                  2026-03-31            5       2.25
EOF

work="$E2E_DIR/work"
mkdir -p "$work"

# Runs pvtally ARG... in $work with no terminal; standard output in
# $E2E_DIR/out, standard error in $E2E_DIR/err; gives its exit code.
batch() {
    (cd "$work" && env -i PATH="$PATH" LANG=C.UTF-8 TERM=xterm PARVOLO="$home" setsid "$PVTALLY" "$@" \
        </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err")
}
# The same with standard input closed.
batch_closed_input() {
    (cd "$work" && env -i PATH="$PATH" PARVOLO="$home" setsid "$PVTALLY" "$@" <&- >"$E2E_DIR/out" 2>"$E2E_DIR/err")
}
out() { cat "$E2E_DIR/out"; }
err() { cat "$E2E_DIR/err"; }
no_escapes() {
    if LC_ALL=C grep -q $'\e' "$E2E_DIR/out" "$E2E_DIR/err"; then e2e_fail "$1: an escape sequence was written"; fi
}

all_lines=(
    " 1      2:280/1             05-03-2025      3           12.50"
    " 2      2:512/30            01-03-2026      1            1.00"
    " 3      2:280/12.3          17-03-2026      14         234.50"
    " 4      2:280/1             03-12-94      2            0.75"
    " 5      65535:65535/65535.  30-04-2026      65535   1000000.00"
    " 6      2:280/1             31-03-2026      5            2.25"
    "                                                     --------"
    "                                                   1000251.0"
)

# --- --print: the report's lines ended by line feeds, exactly.
batch --print
e2e_expect_eq "--print: exit code" 0 "$?"
e2e_expect_eq "--print: the lines" "$(printf '%s\n' "${all_lines[@]}" | od -c)" "$(od -c <"$E2E_DIR/out")"
e2e_expect_eq "--print: nothing on standard error" "" "$(err)"
no_escapes "--print"

batch_closed_input --print
e2e_expect_eq "--print, input closed: exit code" 0 "$?"
e2e_expect_eq "--print, input closed: the same lines" "$(printf '%s\n' "${all_lines[@]}")" "$(out)"

# --- An F1 export of the same home, made in tmux, is the reference.
e2e_start "$work" PARVOLO="$home" -- "$PVTALLY"
e2e_wait_text "F1 Export"
e2e_keys F1
e2e_wait_text "Export to filename:"
e2e_type "KEYS.TXT"
e2e_keys Enter
e2e_wait_gone "Export to filename:"
e2e_keys Escape
e2e_wait_end
[ -s "$work/KEYS.TXT" ] || e2e_fail "the F1 export is missing"

batch --print
cmp -s <(sed 's/\r$//' "$work/KEYS.TXT") "$E2E_DIR/out" || e2e_fail "--print differs from the F1 export less its CRs"

# --- On a terminal, standard output and all: the lines as they are, no
# banner, no screen, the terminal's settings untouched.
e2e_start "$work" PARVOLO="$home" -- "$PVTALLY" --print /M4
e2e_wait_end
e2e_expect_eq "--print on a terminal: exit code" 0 "$(e2e_exit_code)"
e2e_expect_eq "--print on a terminal: what it shows" "${all_lines[4]}
${all_lines[6]}
                                                   1000000.0" "$(e2e_screen | sed '/^ *$/d')"
e2e_expect_eq "--print on a terminal: settings" "$(e2e_stty_before)" "$(e2e_stty_after)"

# --- --export: the F1 export byte for byte, under a long Linux path.
long_name="$work/a directory/report of every entry.txt"
mkdir -p "$work/a directory"
batch --export "$long_name"
e2e_expect_eq "--export: exit code" 0 "$?"
e2e_expect_eq "--export: nothing on standard output" "" "$(out)"
cmp -s "$work/KEYS.TXT" "$long_name" || e2e_fail "--export differs from the F1 export"
e2e_expect_eq "--export: the expected bytes" "$(printf '%s\r\n' "${all_lines[@]}" | od -c)" "$(od -c <"$long_name")"

batch --export "$work/no such directory/x.txt" /M3
e2e_expect_eq "--export, cannot create: exit code" 1 "$?"
e2e_expect_eq "--export, cannot create: the message" \
    "pvtally: cannot create $work/no such directory/x.txt: No such file or directory" "$(err)"
e2e_expect_eq "--export, cannot create: nothing on standard output" "" "$(out)"

# --- --csv, read back by a CSV reader.
batch --csv
e2e_expect_eq "--csv: exit code" 0 "$?"
e2e_expect_eq "--csv: the bytes" "entry,node,date,files,amount,record
1,2:280/1,2025-03-05,3,12.50,1
2,2:512/30,2026-03-01,1,1.00,2
3,2:280/12.3,2026-03-17,14,234.50,3
4,2:280/1,0094-12-03,2,0.75,4
5,65535:65535/65535.65535,2026-04-30,65535,1000000.00,5
6,2:280/1,2026-03-31,5,2.25,6" "$(out)"
if LC_ALL=C grep -q $'\r' "$E2E_DIR/out"; then e2e_fail "--csv: a carriage return"; fi
if command -v python3 >/dev/null; then
    parsed=$(python3 -c '
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="")))
print(len(rows), sum(int(r["files"]) for r in rows), "%.2f" % sum(float(r["amount"]) for r in rows))
for r in rows:
    print(r["entry"], r["node"], r["date"], r["files"], r["amount"], r["record"])
' "$E2E_DIR/out")
    e2e_expect_eq "--csv: the records' values as a CSV reader sees them" "6 65560 1000251.00
1 2:280/1 2025-03-05 3 12.50 1
2 2:512/30 2026-03-01 1 1.00 2
3 2:280/12.3 2026-03-17 14 234.50 3
4 2:280/1 0094-12-03 2 0.75 4
5 65535:65535/65535.65535 2026-04-30 65535 1000000.00 5
6 2:280/1 2026-03-31 5 2.25 6" "$parsed"
else
    e2e_fail "python3 is needed to read the CSV back"
fi

# --- The year and date filters, through every report.
# ROW EXPECTED_ENTRIES ARG...: the entry numbers --print lists.
expect_entries() {
    local row=$1 wanted=$2
    shift 2
    batch --print "$@"
    e2e_expect_eq "$row: exit code" 0 "$?"
    e2e_expect_eq "$row: entries" "$wanted" "$(head -n -2 "$E2E_DIR/out" | awk '{ printf "%s%s", sep, $1; sep = " " }')"
}
expect_entries "/Y2026" "2 3 5 6" /Y2026
expect_entries "/Y2026 /M3" "2 3 6" /Y2026 /M3
expect_entries "/M3 alone, every year" "1 2 3 6" /M3
expect_entries "-y94: the year as stored" "4" -y94
expect_entries "/Y1994 is not 94" "" /Y1994
expect_entries "--node after the options" "1 4 6" --node 2:280/1
expect_entries "--node twice" "1 2 4 6" --node 2:280/1 --node '2:512/*'
expect_entries "a pattern first" "1 3 4 6" '2:280/*'
expect_entries "-- before the node" "1 4 6" -- 2:280/1
expect_entries "node and year" "6" 2:280/1 /Y2026
expect_entries "--from --to" "2 3" --from 2026-03-01 --to 2026-03-17
expect_entries "--from alone, with /M3" "3 6" /M3 --from 2026-03-02
expect_entries "--to alone" "1 4" --to 2025-12-31
batch --csv /Y2026 /M3
e2e_expect_eq "--csv /Y2026 /M3: rows" "2 3 6" "$(tail -n +2 "$E2E_DIR/out" | cut -d, -f1 | tr '\n' ' ' | sed 's/ $//')"

# --- Stops: their message on standard error only, exit status 1.
# ROW MESSAGE ARG...
expect_stop() {
    local row=$1 message=$2
    shift 2
    batch "$@"
    e2e_expect_eq "$row: exit code" 1 "$?"
    e2e_expect_eq "$row: the message" "pvtally: $message" "$(err)"
    e2e_expect_eq "$row: nothing on standard output" "" "$(out)"
    no_escapes "$row"
}
expect_stop "bad year" "No valid year specified: /Y0" --print /Y0
expect_stop "bad year before bad month" "No valid year specified: /Y10000" --csv 2:280/1 /Y10000 /M13
expect_stop "bad month before bad year" "No valid month specified: /M0" --by-node /M0 /Yx
expect_stop "bad year before the node address" "No valid year specified: /y" --print 2:0/1 /y
expect_stop "refused address" "Incorrect nodenumber: 2:0/1" --by-node 2:0/1 /Y2026
expect_stop "bad year with an export" "No valid year specified: /Y-5" --export "$work/never.txt" /Y-5
[ -e "$work/never.txt" ] && e2e_fail "a stop created the export file"
mkdir -p "$E2E_DIR/no-history"
cp "$home/SETUP.PV" "$E2E_DIR/no-history/"
(cd "$work" && env -i PATH="$PATH" PARVOLO="$E2E_DIR/no-history" setsid "$PVTALLY" --print /Y0 >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
e2e_expect_eq "bad year before a missing history: exit code" 1 "$?"
e2e_expect_eq "bad year before a missing history: the message" "pvtally: No valid year specified: /Y0" "$(err)"
(cd "$work" && env -i PATH="$PATH" PARVOLO="$E2E_DIR/no-history" setsid "$PVTALLY" --print >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
e2e_expect_eq "missing history: exit code" 1 "$?"
e2e_expect_eq "missing history: the message" \
    "pvtally: Cannot find $E2E_DIR/no-history/billhis.pv: No such file or directory" "$(err)"

# A bad date is a usage error, found before the setup file is looked for.
(cd "$work" && env -i PATH="$PATH" PARVOLO="$E2E_DIR/nowhere" setsid "$PVTALLY" --print --from 2026-02-29 \
    >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
e2e_expect_eq "invalid date: exit code" 2 "$?"
e2e_expect_eq "invalid date: the message" "pvtally: invalid date --from '2026-02-29': no day 29 in 2026-02 (it has 28)" "$(err)"
batch --print --from 2026-04-01 --to 2026-03-31
e2e_expect_eq "--from after --to: exit code" 2 "$?"
e2e_expect_contains "--from after --to: the message" "pvtally: invalid date range" "$(err)"

# --- --by-node where the order of addition matters: a node billed 2^40
# first, then another billed 1.00 a hundred times, each addition of the
# reals to a large running total would round up. The report's own total
# line is the exact sum, as --by-node's Total is the exact sum of its
# rows, and 2^40 keeps its twelve digits.
order_home="$E2E_DIR/order"
mkdir -p "$order_home"
{
    echo "own 2:280/5"
    echo "2:280/9  2026-01-01  1  1099511627776"
    for i in $(seq 1 100); do echo "2:280/1  2026-01-02  2  1.00"; done
    echo "1:999/1  2026-01-03  7  0.50"
} | "$BIN_DIR/pvhome" --out "$order_home" - >/dev/null || e2e_fail "pvhome could not write the order home"
(cd "$work" && env -i PATH="$PATH" PARVOLO="$order_home" setsid "$PVTALLY" --by-node </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err")
e2e_expect_eq "--by-node: exit code" 0 "$?"
e2e_expect_eq "--by-node: the table" \
"Node                     Entries         Files            Amount
1:999/1                        1             7              0.50
2:280/1                      100           200            100.00
2:280/9                        1             1  1099511627780.00
--------------------  ----------  ------------  ----------------
Total                        102           208  1099511627880.50" "$(out)"
(cd "$work" && env -i PATH="$PATH" PARVOLO="$order_home" setsid "$PVTALLY" --print </dev/null >"$E2E_DIR/out" 2>&1)
e2e_expect_eq "--by-node: the report's own total" "1099511627880.5" "$(tail -n 1 "$E2E_DIR/out" | tr -d ' ')"
(cd "$work" && env -i PATH="$PATH" PARVOLO="$order_home" setsid "$PVTALLY" --by-node --csv </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err")
e2e_expect_eq "--by-node --csv: the rows" "node,entries,files,amount
1:999/1,1,7,0.50
2:280/1,100,200,100.00
2:280/9,1,1,1099511627780.00" "$(out)"

# --- --export ended by a signal part-way through a long history: stopped
# as soon as its new file appears, signalled, continued. The old report
# stays whole and nothing is left beside it.
long="$E2E_DIR/long"
"$BIN_DIR/pvhome" --random 1000000 --seed 3 --out "$long" >/dev/null || e2e_fail "pvhome could not write the long home"
new_file_left() { compgen -G "$work/.pvtally-*" >/dev/null; }
for sig in TERM INT HUP; do
    printf 'old report\r\n' >"$work/kept.txt"
    (cd "$work" && exec env -i PATH="$PATH" PARVOLO="$long" "$PVTALLY" --export kept.txt </dev/null \
        >"$E2E_DIR/out" 2>"$E2E_DIR/err") &
    pid=$!
    E2E_TIMEOUT=5 e2e_wait_until "the export's new file" new_file_left
    kill -s STOP "$pid"
    new_file_left || e2e_fail "--export, SIG$sig: the export ended before its signal"
    kill -s "$sig" "$pid"
    kill -s CONT "$pid"
    wait "$pid"
    status=$?
    e2e_expect_eq "--export, SIG$sig part-way: ended by it" "$((128 + $(kill -l "$sig")))" "$status"
    e2e_expect_eq "--export, SIG$sig part-way: the old report" "$(printf 'old report\r\n' | od -c)" "$(od -c <"$work/kept.txt")"
    e2e_expect_eq "--export, SIG$sig part-way: nothing left beside it" "" "$(cd "$work" && compgen -G '.pvtally-*')"
    rm -f "$work"/.pvtally-*
done
rm -rf "$work/kept.txt" "$long"

# --- A closed pipe ends the run quietly, as it ends cat, and where SIGPIPE
# is ignored with cat's line and status 1; a full disk is the error stop
# 101 with the system's reason.
big="$E2E_DIR/big"
"$BIN_DIR/pvhome" --random 100000 --seed 3 --out "$big" >/dev/null || e2e_fail "pvhome could not write the big home"
for option in --print --csv; do
    first=$(cd "$work" && env -i PATH="$PATH" PARVOLO="$big" setsid bash -c \
        '"$0" "$1" 2>"$2" | head -n 1; echo "status ${PIPESTATUS[0]}" >"$3"' \
        "$PVTALLY" "$option" "$E2E_DIR/err" "$E2E_DIR/status" </dev/null)
    e2e_expect_eq "$option | head -n 1: one line" 1 "$(wc -l <<<"$first")"
    e2e_expect_eq "$option | head -n 1: nothing on standard error" "" "$(err)"
    e2e_expect_eq "$option | head -n 1: ended by SIGPIPE, as cat is" "status 141" "$(cat "$E2E_DIR/status")"
    first=$(cd "$work" && env -i PATH="$PATH" PARVOLO="$big" setsid bash -c \
        'trap "" PIPE; "$0" "$1" 2>"$2" | head -n 1; echo "status ${PIPESTATUS[0]}" >"$3"' \
        "$PVTALLY" "$option" "$E2E_DIR/err" "$E2E_DIR/status" </dev/null)
    e2e_expect_eq "$option | head -n 1, SIGPIPE ignored: one line" 1 "$(wc -l <<<"$first")"
    e2e_expect_eq "$option | head -n 1, SIGPIPE ignored: why" "pvtally: write error: Broken pipe" "$(err)"
    e2e_expect_eq "$option | head -n 1, SIGPIPE ignored: status 1, as cat's" "status 1" "$(cat "$E2E_DIR/status")"
done
batch_full() {
    (cd "$work" && env -i PATH="$PATH" PARVOLO="$home" setsid "$PVTALLY" "$@" </dev/null >/dev/full 2>"$E2E_DIR/err")
}
for option in --print --csv --by-node; do
    batch_full "$option"
    e2e_expect_eq "$option >/dev/full: exit code" 101 "$?"
    e2e_expect_eq "$option >/dev/full: the error line" \
        "pvtally: Error 101: disk write error (standard output: No space left on device)" "$(err)"
done

e2e_finish

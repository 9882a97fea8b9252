# Faults of the command line, on the real binary in tmux: parameters of
# a thousand characters, control characters, thousands of month options
# and an address with 65535 in every part each give the stop or the report
# the rules give, the exit code as defined (1 for a stop, 2 for a usage
# error, 0 for the report) and the terminal as it was.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

home="$E2E_DIR/home"
e2e_demo_home "$home"

screen_joined() { e2e_screen | tr -d '\n'; }
pane_title() { env -u TMUX tmux -L "$E2E_SOCKET" display-message -p -t "$E2E_TARGET" '#{pane_title}'; }

# ROW CODE: the run has ended with CODE.
expect_end() {
    e2e_wait_end
    e2e_expect_eq "$1: exit code" "$2" "$(e2e_exit_code)"
    e2e_expect_eq "$1: terminal settings" "$(e2e_stty_before)" "$(e2e_stty_after)"
}

# ROW MESSAGE ARG...: a stop with MESSAGE before the viewer screen.
expect_stop() {
    local row=$1 message=$2
    shift 2
    e2e_start "$home" PARVOLO="$home" -- "$PVTALLY" "$@"
    expect_end "$row" 1
    e2e_expect_contains "$row: message" "$message" "$(screen_joined)"
    e2e_expect_not_contains "$row: no viewer screen" "F1 Export" "$(e2e_screen)"
}

# ROW MESSAGE ARG...: a usage error with MESSAGE before the viewer screen.
expect_usage_error() {
    local row=$1 message=$2
    shift 2
    e2e_start "$home" PARVOLO="$home" -- "$PVTALLY" "$@"
    expect_end "$row" 2
    e2e_expect_contains "$row: message" "$message" "$(screen_joined)"
    e2e_expect_not_contains "$row: no viewer screen" "F1 Export" "$(e2e_screen)"
}

# ROW ARG...: runs the viewer, exports the whole report and ends. The
# export is in $E2E_DIR/report-all, its report lines alone in
# $E2E_DIR/report.
report_of() {
    local row=$1
    shift
    rm -f "$home/report.txt"
    e2e_start "$home" PARVOLO="$home" -- "$PVTALLY" "$@"
    e2e_wait_text "F1 Export"
    e2e_keys F1
    e2e_wait_text "Export to filename:"
    e2e_type "report.txt"
    e2e_keys Enter
    e2e_wait_gone "Export to filename:"
    e2e_keys Escape
    expect_end "$row" 0
    tr -d '\r' <"$home/report.txt" >"$E2E_DIR/report-all"
    head -n -2 "$E2E_DIR/report-all" >"$E2E_DIR/report"
}

# How many of the demo's entries have NODE (or any) and MONTH (or any),
# from the demo's description.
demo_entries() {
    awk -v node="$1" -v month="$2" '
        $1 ~ /^[0-9]/ && (node == "" || $1 == node) && (month == "" || substr($2, 6, 2) == month) { n++ }
        END { print n + 0 }' "$E2E_DEMO/home.txt"
}
report_count() { wc -l <"$E2E_DIR/report"; }
report_total() { tail -n 1 "$E2E_DIR/report-all" | tr -d ' '; }
# The entry numbers of the report lines, on one line.
report_entries() { cut -c 2-6 "$E2E_DIR/report" | tr -d ' ' | paste -sd ' '; }
# How many report lines have a month (columns 32-33) other than MONTH.
other_months() { awk -v month="$1" 'substr($0, 32, 2) != month' "$E2E_DIR/report" | wc -l; }
# How many report lines have an address (columns 9-26) other than NODE.
other_nodes() {
    awk -v node="$1" '{ a = substr($0, 9, 18); sub(/ +$/, "", a); if (a != node) print }' "$E2E_DIR/report" | wc -l
}

# --- A thousand characters. Digits in turn show where the text was cut:
# a message of at most 255 characters keeps the first 233 of the node and
# the first 229 of the month option.
digits=$(printf '0123456789%.0s' $(seq 1 100))
expect_stop "1000-character node" "Incorrect nodenumber: ${digits:0:233}" "$digits"
e2e_expect_not_contains "1000-character node: cut" "${digits:0:234}" "$(screen_joined)"
month="/M$digits"
month=${month:0:1000}
expect_stop "1000-character month option" "No valid month specified: ${month:0:229}" "$month"
e2e_expect_not_contains "1000-character month option: cut" "${month:0:230}" "$(screen_joined)"
# In second place a parameter that is no month or year option is refused,
# and named whole, however long.
expect_usage_error "1000-character second parameter" \
    "pvtally: unexpected parameter '$digits': the node address comes first" /M5 "$digits"

# --- Control characters split parameters as blanks do.
report_of "control character between parameters" $'12\x01/M3'
e2e_expect_eq "control character: the March entries of 2:280/12" "$(demo_entries 2:280/12 03)" "$(report_count)"
e2e_expect_eq "control character: no other month" 0 "$(other_months 03)"
e2e_expect_eq "control character: no other node" 0 "$(other_nodes 2:280/12)"

# Nothing but control characters and blanks: no parameter at all.
report_of "only control characters" $'\t\x01\x02\x1f' " "
e2e_expect_eq "only control characters: every entry" "$(demo_entries "" "")" "$(report_count)"

# Inside a month option a control character ends it: "/M" alone is no
# month, and what followed is a parameter of its own.
expect_stop "control character ending a month option" "No valid month specified: /M" $'/M\x01'
expect_usage_error "control character in a month option" \
    "pvtally: unexpected parameter '3': the node address comes first" $'/M\x013'

# An escape sequence in a parameter is cut apart at its ESC and BEL and
# shown as text; the terminal never sees it.
title_before=$(pane_title)
expect_stop "escape sequence in a parameter" "Incorrect nodenumber: ]2;changed" $'\e]2;changed\a'
e2e_expect_eq "escape sequence: the terminal's title stays" "$title_before" "$(pane_title)"
# DEL and the 8-bit CSI are characters of the code page here.
expect_stop "DEL and 8-bit CSI in a parameter" "Incorrect nodenumber: ⌂¢[2J" $'\x7f\x9b[2J'

# --- Thousands of month options, in both forms and cases: the last counts,
# and a bad one anywhere stops the run with that option, the first bad one
# when there are more.
options=()
for i in $(seq 1 3000); do
    case $((i % 4)) in
        0) options+=("/M$((i % 12 + 1))") ;;
        1) options+=("-m$((i % 12 + 1))") ;;
        2) options+=("/m0$((i % 9 + 1))") ;;
        3) options+=("-M+$((i % 12 + 1))") ;;
    esac
done
report_of "3001 month options" "${options[@]}" /m5
e2e_expect_eq "3001 month options: every May entry, every node" "$(demo_entries "" 05)" "$(report_count)"
e2e_expect_eq "3001 month options: May alone" 0 "$(other_months 05)"
bad=("${options[@]}")
bad[1999]=/M13
bad[2500]=/M0
expect_stop "a bad month among 3000" "No valid month specified: /M13" "${bad[@]}" /M5
e2e_expect_not_contains "a bad month among 3000: the first bad one" "/M0" "$(screen_joined)"

# --- 65535 in every part of an address, from the command line and as the
# own address that completes a partial one.
max="$E2E_DIR/max"
e2e_write_home "$max" - <<'END'
own 65535:65535/65535.65535
65535:65535/65535.65535  2025-03-05  65535  12.50
65535:65535/65535        2025-03-06      1   1.00
65535:65535/65535.65534  2025-03-07      2   3.00
2:280/1                  2025-03-08      1   1.00
65535:65535/65535.65535  2026-12-31      7   0.30
END
home=$max
for node in 65535:65535/65535.65535 .65535 65535/65535.65535; do
    report_of "address $node" "$node"
    e2e_expect_eq "address $node: its entries" "1 5" "$(report_entries)"
    e2e_expect_eq "address $node: cut to 18 columns" 0 "$(other_nodes 65535:65535/65535.)"
    e2e_expect_contains "address $node: the file count" "65535" "$(head -n 1 "$E2E_DIR/report")"
    e2e_expect_eq "address $node: total" "12.8" "$(report_total)"
done
report_of "address 65535:65535/65535" 65535:65535/65535
e2e_expect_eq "address 65535:65535/65535: point 0 only" "2" "$(report_entries)"
expect_stop "address with a letter after 65535" "Incorrect nodenumber: 65535:65535/65535.65535x" 65535:65535/65535.65535x

# --- Numbers past a word never wrap to another: a part of an address or
# pattern past 65535 or below 0 however written, a month option whose low
# 16 bits are a month, a year option whose low 16 bits are a year. Each is
# the stop or the usage error, never the node, month or year it wraps to.
# ARG... : a run without a terminal; its status and standard error.
batch_outcome() {
    e2e_batch "$home" "$E2E_DIR" "$@"
    echo "$? $(cat "$E2E_DIR/err")"
}
for address in 2:280/65537 65538:280/1 '2:280/$10001' 2:280/+65537 2:65816/1 2:280/1.65541 2:280/-65535 -1; do
    e2e_expect_eq "first parameter $address" "1 pvtally: Incorrect nodenumber: $address" \
        "$(batch_outcome --print "$address")"
    e2e_expect_eq "--node $address" "2 pvtally: invalid node pattern --node '$address': it is not a node address" \
        "$(batch_outcome --print --node "$address")"
done
for pattern in '65538:*' '2:65816/*' '2:280/65537.*'; do
    e2e_expect_eq "--node $pattern" "2 pvtally: invalid node pattern --node '$pattern': it is not a node address" \
        "$(batch_outcome --print --node "$pattern")"
done
for option in /M65539 /M-65533 -m+65539 '/M$10003' /M4294967299; do
    e2e_expect_eq "month option $option" "1 pvtally: No valid month specified: $option" "$(batch_outcome --print "$option")"
done
for option in /Y67562 -y-63510 '/Y$107EA'; do
    e2e_expect_eq "year option $option" "1 pvtally: No valid year specified: $option" "$(batch_outcome --print "$option")"
done
# On the screen too, as the stop of the viewer.
expect_stop "the viewer's first parameter past a word" "Incorrect nodenumber: 2:280/65537" 2:280/65537
expect_stop "the viewer's month option past a word" "No valid month specified: /M65539" /M65539

# --- Standard error never carries a byte a terminal acts on, nor one that
# is no text in the locale: control bytes and such bytes are written \xHH,
# in quoted values, the ends of a range, paths and the start-up's stops.
# NAME EXPECTED [VAR=VALUE...] -- ARG...: a run without a terminal; its
# standard error holds EXPECTED and no byte below a space but the line ends,
# no DEL, and is UTF-8 throughout.
expect_escaped() {
    local name=$1 expected=$2
    shift 2
    local -a vars=()
    while [ "$1" != "--" ]; do vars+=("$1"); shift; done
    shift
    (cd "$E2E_DIR" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" "${vars[@]}" setsid "$PVTALLY" "$@" \
        </dev/null >/dev/null 2>"$E2E_DIR/err")
    e2e_expect_contains "$name: escaped" "$expected" "$(cat "$E2E_DIR/err")"
    e2e_expect_eq "$name: no control byte" "" "$(LC_ALL=C tr -d '\n\040-\176\200-\377' <"$E2E_DIR/err" | od -An -c)"
    iconv -f UTF-8 -t UTF-8 <"$E2E_DIR/err" >/dev/null 2>&1 || e2e_fail "$name: standard error is no UTF-8"
}
expect_escaped "a range's end" "'\\x1B]0;x\\x07..2025': \\x1B]0;x\\x07: not" -- --print --period $'\e]0;x\a..2025'
expect_escaped "a --node pattern" "invalid node pattern --node '2:280/\\x1B[2J'" -- --print --node $'2:280/\e[2J'
expect_escaped "a --home path" "/nowhere/\\x1B[31mred" -- --print --home $'/nowhere/\e[31mred'
expect_escaped "a PARVOLO path" "/nowhere/\\x1B]2;t\\x07" PARVOLO=$'/nowhere/\e]2;t\a' -- --print
expect_escaped "an --export path" "/nowhere/\\x1B[2Jx" -- --export $'/nowhere/\e[2Jx'
expect_escaped "DEL and a lone 0x9B as the first parameter" "pvtally: Incorrect nodenumber: \\x7F\\x9B[2J" -- \
    --print $'\x7f\x9b[2J'
expect_escaped "0xFF as the first parameter" "pvtally: Incorrect nodenumber: \\xFF" -- --print $'\xff'
expect_escaped "a month option" "pvtally: No valid month specified: /M\\x7F\\xFF" -- --print $'/M\x7f\xff'
expect_escaped "a year option" "pvtally: No valid year specified: /Y\\xC2\\x9B" -- --print $'/Y\xc2\x9b'
expect_escaped "text stays text" "pvtally: Incorrect nodenumber: café" -- --print café
# The viewer's stop with keys from a pipe tells standard error once the
# screen is done: the same bytes.
printf '' | (cd "$E2E_DIR" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" setsid "$PVTALLY" $'\x7f\xff' \
    >/dev/null 2>"$E2E_DIR/err")
e2e_expect_eq "the viewer's stop on standard error" 'pvtally: Incorrect nodenumber: \x7F\xFF' "$(cat "$E2E_DIR/err")"

e2e_finish

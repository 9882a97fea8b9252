# The viewer's notice, totals by node and a node's entries, on the real
# binary in tmux, on the demo home whose figures are written out here: the
# notice says what each list holds; Tab shows the totals as --by-node
# gives them and F1 there writes them; Enter and F3 show a node's entries
# with their own total; Escape goes back one step, to the line it was on.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

home="$E2E_DIR/home"
e2e_demo_home "$home"

start() { e2e_start_viewer "$home" "$@"; }
# Columns FIRST to LAST of each line, counted in characters.
columns() { perl -CS -se 'while (<STDIN>) { chomp; print substr($_, $first - 1, $last - $first + 1), "\n" }' -- -first="$1" -last="$2"; }
notice() { e2e_screen | sed -n 3p | columns 3 78 | sed 's/ *$//'; }
key_help() { e2e_screen | sed -n 25p | sed 's/ *$//'; }
# The selection bar's text: highlight colours (1 on 7, SGR 34 on 47), below
# the title panel, which has them too.
bar() { e2e_colours | sed -n '5,24p' | grep -ao $'\e\\[34m\e\\[47m[^\e]*' | sed $'s/\e\\[34m\e\\[47m//; s/^ *//; s/ *$//' | grep -v '^$' | head -n 1; }
_notice_is() { [ "$(notice)" = "$1" ]; }
wait_notice() { e2e_wait_until "the notice \"$1\"" _notice_is "$1"; }
by_node() { (cd "$home" && env -i PATH="$PATH" PARVOLO="$home" "$PVTALLY" --by-node "$@" </dev/null); }
finish_run() {
    e2e_wait_end
    e2e_expect_eq "$1: exit code" 0 "$(e2e_exit_code)"
    e2e_expect_eq "$1: terminal settings" "$(e2e_stty_before)" "$(e2e_stty_after)"
}

# --- The notice for every selection: every node, a node, patterns, a
# month, a year, spans of days and none.
check_notice() {
    local expected=$1
    shift
    start "$@"
    e2e_expect_eq "the notice for [$*]" "$expected" "$(notice)"
    e2e_keys Escape
    finish_run "the notice for [$*]"
}
check_notice "every node, every day: 320 entries, total 1638.60"
check_notice "node 2:280/2, every day: 40 entries, total 225.10" 2:280/2
check_notice "every node, March of every year: 29 entries, total 130.10" /M3
check_notice "every node, 2026: 165 entries, total 861.70" /Y2026
check_notice "every node, June 2025: 9 entries, total 47.90" --period 2025-06
check_notice "every node, 2025-06-01 to 2025-08-31: 34 entries, total 196.65" --period 2025-06..2025-08
check_notice "every node, from 2026-03-05: 138 entries, total 739.55" --from 2026-03-05
check_notice "node 2:999/1, every day: no entries, total 0.00" 2:999/1
check_notice "nodes 2:280/*, every day: 255 entries, total 1122.40" --node '2:280/*'
check_notice "nodes 2:280/12.*, 1:120/3, every day: 79 entries, total 278.45" --node '2:280/12.*' --node 1:120/3

# --- Tab: the totals by node, line for line and their sum as --by-node
# gives them; the key help names the keys of each list.
start
e2e_expect_eq "the report's key help" " F1 Export  Tab totals by node, F3 the node's entries, Esc ends" "$(key_help)"
e2e_keys Down Down
e2e_wait_until "the bar on entry 3" eval '[ "$(bar | awk "{print \$1}")" = 3 ]'
e2e_keys Tab
e2e_wait_text "Totals by node"
e2e_expect_eq "the totals' key help" " F1 Export  Enter the node's entries, Esc back" "$(key_help)"
shown=$(e2e_screen | sed -n '6,22p' | columns 8 71 | sed 's/ *$//')
expected=$(by_node | head -n 16)
e2e_expect_eq "the totals' header and lines as --by-node's" "$expected" "$(sed '2d' <<<"$shown")"
e2e_expect_contains "2:280/2's figures" "2:280/2                       40           529            225.10" "$shown"
e2e_keys End
total=$(by_node | tail -n 1)
e2e_expect_eq "the grand total's figures" "Total                        320          4034           1638.60" "$total"
_bar_is() { [ "$(bar)" = "$1" ]; }
e2e_wait_until "the bar on the grand total as --by-node's" _bar_is "$total"

# F1 in the totals writes them as shown, CR LF.
e2e_keys F1
e2e_wait_text "Export to filename:"
e2e_type "TOTALS.TXT"
e2e_keys Enter
e2e_wait_gone "Export to filename:"
cmp -s <(by_node | sed 's/$/\r/') "$home/TOTALS.TXT" || e2e_fail "the totals' export is not --by-node's lines with CR LF"

# Typing finds a node, each character after the line the shorter text
# found, as digits find an entry in the report: 2 is 2:280/1, 2: 2:280/2,
# 2:2 2:280/5.1 and 2:24 2:2452/100. Enter shows its entries with their
# own total.
e2e_keys Home
e2e_type "2:24"
e2e_wait_until "the bar on 2:2452/100" eval '[ "$(bar | awk "{print \$1}")" = 2:2452/100 ]'
e2e_keys Enter
wait_notice "node 2:2452/100, every day: 16 entries, total 164.10"
e2e_expect_eq "the node's key help" " F1 Export  Esc back" "$(key_help)"
e2e_wait_until "the bar on the node's first entry" _bar_is "9      2:2452/100          16-01-2025      2            1.50"
e2e_keys F1
e2e_wait_text "Export to filename:"
e2e_type "NODE.TXT"
e2e_keys Enter
e2e_wait_gone "Export to filename:"
cmp -s <(cd "$home" && env -i PATH="$PATH" PARVOLO="$home" "$PVTALLY" --export /dev/stdout 2:2452/100 </dev/null) \
    "$home/NODE.TXT" || e2e_fail "the node's export is not its report's"

# Escape: back to the totals on the node's line, then to the list on its line.
e2e_keys Escape
e2e_wait_text "Totals by node"
wait_notice "every node, every day: 320 entries, total 1638.60"
e2e_wait_until "back on the node's line" eval '[ "$(bar | awk "{print \$1}")" = 2:2452/100 ]'
e2e_keys Escape
e2e_wait_gone "Totals by node"
e2e_wait_until "back on the list's line" eval '[ "$(bar | awk "{print \$1}")" = 3 ]'

# --- F3 on an entry: its node only; Escape back to the same line.
e2e_keys F3
wait_notice "node 2:280/12.1, every day: 24 entries, total 80.55"
e2e_wait_until "F3: the bar on the node's first entry" _bar_is "3      2:280/12.1          08-01-2025      21           5.75"
e2e_keys Escape
wait_notice "every node, every day: 320 entries, total 1638.60"
e2e_wait_until "after F3, back on the list's line" eval '[ "$(bar | awk "{print \$1}")" = 3 ]'
e2e_keys Escape
finish_run "the totals and a node's entries"

# The same within a period: the totals and the node keep it.
start /M3
e2e_keys Tab
e2e_wait_text "Totals by node"
e2e_expect_eq "March's totals as --by-node /M3's" "$(by_node /M3 | head -n 10)" \
    "$(e2e_screen | sed -n '6,16p' | columns 8 71 | sed 's/ *$//' | sed '2d')"
e2e_keys Enter
wait_notice "node 2:280/1, March of every year: 3 entries, total 4.10"
e2e_keys Escape
e2e_wait_text "Totals by node"
e2e_keys Escape
e2e_wait_gone "Totals by node"
e2e_keys Escape
finish_run "the totals of March"

# --- An address of every digit widens the totals' columns, and their
# window with them: each line is shown whole, as --by-node writes it.
wide="$E2E_DIR/wide"
printf 'own 2:280/5\n65535:65535/65535.65535 2026-03-01 65535 1234567890.12\n2:280/1 2026-03-02 1 0.05\n' |
    "$BIN_DIR/pvhome" --out "$wide" - >/dev/null || e2e_fail "pvhome could not write the wide home"
e2e_start "$wide" PARVOLO="$wide" -- "$PVTALLY"
e2e_wait_text "F1 Export"
e2e_keys Tab
e2e_wait_text "Totals by node"
lines=$(cd "$wide" && env -i PATH="$PATH" PARVOLO="$wide" "$PVTALLY" --by-node </dev/null)
e2e_expect_eq "the widest line's length" 67 "$(sed -n 3p <<<"$lines" | wc -L)"
screen=$(e2e_screen)
while IFS= read -r line; do
    e2e_expect_contains "the whole line [$line]" "│ $line │" "$screen"
done < <(grep -v '^--' <<<"$lines")
e2e_keys Escape
e2e_wait_gone "Totals by node"
e2e_keys Escape
finish_run "the wide totals"

e2e_finish

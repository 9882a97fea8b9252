# The questions an operator asks at the viewer, on the real binary in tmux
# on the demo home: F2 selects a period and nodes anew (applied, refused
# with the command line's reason, escaped); / finds a text in the report,
# in a node's entries and in the totals, or says it is found nowhere; the
# bottom edge shows the bar's line of the lines; F4 shows the totals by
# month as --by-month gives them, Enter a month's entries; ? and F10 list
# the keys; F3 opens a node's entries on the entry the bar was on.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

home="$E2E_DIR/home"
e2e_demo_home "$home"

start() { e2e_start_viewer "$home" "$@"; }
batch() { (cd "$home" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" "$PVTALLY" "$@" </dev/null 2>&1); }
# Columns FIRST to LAST of each line, counted in characters.
columns() { perl -CS -se 'while (<STDIN>) { chomp; print substr($_, $first - 1, $last - $first + 1), "\n" }' -- -first="$1" -last="$2"; }
trim() { sed 's/^ *//; s/ *$//'; }
notice() { e2e_screen | sed -n 3p | columns 3 78 | sed 's/ *$//'; }
key_line() { e2e_screen | sed -n 25p | sed 's/ *$//'; }
# The selection bar's text: highlight colours (1 on 7, SGR 34 on 47), below
# the title panel, which has them too.
bar() { e2e_colours | sed -n '5,24p' | grep -ao $'\e\\[34m\e\\[47m[^\e]*' | sed $'s/\e\\[34m\e\\[47m//; s/^ *//; s/ *$//' | grep -v '^$' | head -n 1; }
bar_entry() { bar | awk '{print $1}'; }
# The bar's line and the number of lines on the bottom edge of the window
# whose edge is on row ROW and ends before column LAST (the report's by
# default), before the scroll marks.
position() { e2e_screen | sed -n "${1:-24}p" | columns 50 "${2:-73}" | tr -d '═' | trim; }
# The report's rows, columns 6 to 73 of rows 7 to 23, blank rows left out.
list_rows() { e2e_screen | sed -n '7,23p' | columns 6 73 | trim | grep -v '^$'; }
# "N entries, total AMOUNT" of the report that ARG... lists, from the total
# line of --by-node.
figures() { batch --by-node "$@" | tail -n 1 | awk '{print $2 " entries, total " $4}'; }
# The select dialog's message, its two rows read as one.
dialog_message() { e2e_screen | sed -n '15,16p' | columns 12 69 | trim | paste -sd' ' | trim; }
_is() { [ "$($1)" = "$2" ]; }
wait_is() { e2e_wait_until "$1 to be \"$2\"" _is "$1" "$2"; }
finish_run() {
    e2e_wait_end
    e2e_expect_eq "$1: exit code" 0 "$(e2e_exit_code)"
    e2e_expect_eq "$1: terminal settings" "$(e2e_stty_before)" "$(e2e_stty_after)"
}

# --- Where the bar is: n/N on the bottom edge after moves, the closing rule
# and total counted among the lines.
start
e2e_expect_eq "the position at the start" "1/322" "$(position)"
e2e_expect_eq "the edge's cells before the scroll mark" "══1/322↓══╛" "$(e2e_screen | sed -n 24p | columns 67 77)"
e2e_keys Down Down
wait_is position "3/322"
e2e_keys PageDown
wait_is position "17/322"
e2e_keys PageDown
wait_is position "34/322"
e2e_keys End
wait_is position "322/322"
e2e_keys Up Up
wait_is position "320/322"
e2e_keys Home
wait_is position "1/322"
# The typed digits' search text stands beside it, uncovered.
e2e_type "17"
wait_is bar_entry 17
e2e_expect_eq "the search text and the position" "17═" "$(e2e_screen | sed -n 24p | columns 5 7)"
e2e_expect_eq "the position after the search" "17/322" "$(position)"

# --- F3 keeps the place: 2:280/1's entries open on entry 6, the bar's.
e2e_keys Home Down Down Down Down Down
wait_is bar_entry 6
e2e_keys F3
e2e_wait_text "node 2:280/1, every day"
wait_is bar_entry 6
e2e_expect_eq "F3: the entry's place among the node's" "2/55" "$(position)"
e2e_expect_eq "F3: the rows above it are the node's first" "5" "$(list_rows | head -n 1 | awk '{print $1}')"

# --- / in a node's entries: the next line below the bar holding the text.
expected=$(batch --print 2:280/1 | grep -F -- "06-2025" | head -n 1 | trim)
e2e_keys /
e2e_wait_text "Find:"
e2e_type "06-2025"
e2e_keys Enter
e2e_wait_gone "Find:"
wait_is bar "$expected"
e2e_keys Escape
e2e_wait_text "every node, every day"
wait_is bar_entry 6
e2e_keys Escape
finish_run "the position and F3"

# --- / in the report: found below the bar, the same text again finds the
# next, from the top once round; a text found nowhere rings the bell and
# says so, the bar where it was.
start
mapfile -t found < <(batch --print | grep -F "280/33" | trim)
[ "${#found[@]}" -ge 2 ] || e2e_fail "2:280/33 has fewer than two lines in the report"
e2e_keys /
e2e_wait_text "Find:"
e2e_expect_eq "the find's field on the bottom row, no F1 offered" "            Find: ░░░" "$(key_line | columns 1 21)"
e2e_type "280/33"
e2e_keys Enter
wait_is bar "${found[0]}"
e2e_expect_eq "the key help back after the find" " F1 Export  Tab totals by node, F3 the node's entries, Esc ends" "$(key_line)"
e2e_keys /
e2e_wait_text "Find: 280/33"
e2e_keys Enter
wait_is bar "${found[1]}"
e2e_keys End
wait_is position "322/322"
e2e_keys / Enter
wait_is bar "${found[0]}"
e2e_expect_eq "no bell for a text found" 0 "$(e2e_bell_flag)"
e2e_keys /
e2e_wait_text "Find:"
e2e_keys C-y
e2e_type "zzz"
e2e_keys Enter
e2e_wait_text "not found: zzz"
e2e_expect_eq "not found: the bell" 1 "$(e2e_bell_flag)"
e2e_expect_eq "not found: the message on the bottom row" " F1 Export  not found: zzz" "$(key_line)"
e2e_expect_eq "not found: the bar where it was" "${found[0]}" "$(bar)"
# Escape in the field finds nothing and keeps the text found last.
e2e_keys /
e2e_wait_text "Find: zzz"
e2e_keys Escape
e2e_wait_gone "Find:"
e2e_expect_eq "Escape in the field: the bar stays" "${found[0]}" "$(bar)"

# --- / in the totals by node, in either case.
e2e_keys Tab
e2e_wait_text "Totals by node"
e2e_keys /
e2e_wait_text "Find:"
e2e_keys C-y
e2e_type "2:280/5"
e2e_keys Enter
wait_is bar "$(batch --by-node | grep -F "2:280/5" | head -n 1 | trim)"
e2e_keys /
e2e_wait_text "Find:"
e2e_keys C-y
e2e_type "tOtAl"
e2e_keys Enter
wait_is bar "$(batch --by-node | tail -n 1 | trim)"
e2e_keys Escape
e2e_wait_gone "Totals by node"
e2e_keys Escape
finish_run "the finds"

# --- F4: the totals by month, each line with its exact amounts as
# --by-month writes it, then a bar as long as its share of the largest.
start
e2e_keys F4
e2e_wait_text "Totals by month"
e2e_expect_eq "the months' key help, F1 named once" " F1 Export  Enter the month's entries, Esc back" "$(key_line)"
by_month=$(batch --by-month)
# The window is 75 wide from column 2: the lines from column 4, and their
# bars, 18 cells, from column 57.
months_rows() { e2e_screen | sed -n '8,22p' | columns 4 54 | sed 's/ *$//'; }
e2e_expect_eq "the months' header as --by-month's" "$(head -n 1 <<<"$by_month")" \
    "$(e2e_screen | sed -n 6p | columns 4 54 | sed 's/ *$//')"
e2e_expect_eq "the months shown as --by-month's" "$(sed -n '2,16p' <<<"$by_month")" "$(months_rows)"
e2e_expect_eq "the months' position" "1/$(($(wc -l <<<"$by_month") - 1))" "$(position 23 72)"
bar_of() { e2e_screen | grep -F "│ $1 " | columns 57 74 | tr -d ' ' | perl -CS -ne 'chomp; print length($_), "\n"'; }
e2e_expect_eq "the largest month's bar fills the room" 18 "$(bar_of 2025-10)"
e2e_expect_eq "36.95 of 101.30: 7 of 18 cells" 7 "$(bar_of 2026-01)"
e2e_expect_eq "69.35 of 101.30: 12 of 18 cells" 12 "$(bar_of 2025-03)"
e2e_expect_eq "the bar's cells" "██████████████████" "$(e2e_screen | grep -F "│ 2025-10 " | columns 57 74)"
e2e_keys End
wait_is bar "$(tail -n 1 <<<"$by_month")"
e2e_expect_eq "the last months and the total as --by-month's" "$(tail -n 15 <<<"$by_month")" "$(months_rows)"
# F1 writes the window's lines, the header first.
e2e_keys F1
e2e_wait_text "Export to filename:"
e2e_type "MONTHS.TXT"
e2e_keys Enter
e2e_wait_gone "Export to filename:"
e2e_expect_eq "the months' export as --by-month's lines" "$by_month" \
    "$(sed 's/\r$//' "$home/MONTHS.TXT" | cut -b1-51 | sed 's/ *$//')"
e2e_expect_eq "a month's bar in the export, in the code page's blocks" "$(printf '\333%.0s' $(seq 12))" \
    "$(grep -a "^2025-03" "$home/MONTHS.TXT" | cut -b54-65)"
# Enter on a month: its entries, with their own notice; Escape back to the
# months on its line, and to the report.
e2e_keys Home Down Down
wait_is bar "$(sed -n 4p <<<"$by_month")  $(printf '█%.0s' $(seq 12))"
e2e_keys Enter
e2e_wait_text "every node, March 2025: 16 entries, total 69.35"
e2e_expect_eq "March 2025's entries as --period 2025-03 lists them" "$(batch --print --period 2025-03 | trim | head -n 17)" "$(list_rows)"
e2e_keys Escape
e2e_wait_text "Totals by month"
wait_is notice "every node, every day: 320 entries, total 1638.60"
e2e_expect_eq "back on the month's line" "2025-03" "$(bar_entry)"
e2e_keys Escape
e2e_wait_gone "Totals by month"
e2e_keys Escape
finish_run "the totals by month"

# Within a selection: the months of March of every year.
start 2:280/2 /M3
e2e_keys F4
e2e_wait_text "Totals by month"
e2e_expect_eq "March's months as --by-month's" "$(batch --by-month 2:280/2 /M3 | sed -n '2,$p')" \
    "$(months_rows | grep -v '^$')"
e2e_keys Enter
e2e_wait_text "node 2:280/2, March 2025"
e2e_keys Escape Escape Escape
finish_run "the months of March"

# --- ? and F10: every key, one line each; Escape closes the window.
start
e2e_keys "?"
e2e_wait_text " Keys "
screen=$(e2e_screen)
for key in "PgUp, PgDn" "Home, End" "Ins, Del" "0-9, letters" "Enter " "Tab " "F1 " "F2 " "F3 " "F4 " \
    "/ " "?, F10" "Ctrl-Z" "Esc "; do
    e2e_expect_contains "the keys name $key" "│ $key" "$screen"
done
# F1 exports nothing there: the key line does not name it.
e2e_expect_eq "the keys' help" "            Esc back" "$(key_line)"
e2e_keys End
e2e_wait_text "Esc             close, nothing changed"
e2e_keys Escape
e2e_wait_gone " Keys "
e2e_expect_eq "the report's help back" " F1 Export  Tab totals by node, F3 the node's entries, Esc ends" "$(key_line)"
e2e_keys Tab
e2e_wait_text "Totals by node"
e2e_keys F10
e2e_wait_text " Keys "
e2e_keys Escape
e2e_wait_gone " Keys "
e2e_expect_contains "the totals again after the keys" "Totals by node" "$(e2e_screen)"
e2e_keys Escape Escape
finish_run "the keys"

# --- F2: the selection, shown in the forms of --period and --node.
start 2:280/1 /M3
e2e_keys F2
e2e_wait_text " Select "
e2e_expect_contains "a month of every year shows as /M3" "Period: /M3░" "$(e2e_screen)"
e2e_expect_contains "the first parameter as the whole address" "Node:   2:280/1░" "$(e2e_screen)"
e2e_expect_eq "the dialog's key line offers no F1" \
    "            Enter the next field and apply, Esc back as it was" "$(key_line)"
e2e_keys Escape
e2e_wait_gone " Select "
e2e_expect_eq "the report's key line again" " F1 Export  Tab totals by node, F3 the node's entries, Esc ends" \
    "$(key_line)"
e2e_keys Escape
finish_run "the selection's fields"

start /Y2026 /M2
e2e_keys F2
e2e_wait_text " Select "
e2e_expect_contains "a year's month in the --period form" "Period: 2026-02░" "$(e2e_screen)"
e2e_keys Escape
e2e_wait_gone " Select "
e2e_keys Escape
finish_run "the selection's year and month"

# Applied: the notice and every row listed are those of the command line
# with the same --period and --node.
start
before_rows=$(list_rows)
e2e_keys F2
e2e_wait_text " Select "
e2e_type "2025-06..2025-08"
e2e_keys Enter
e2e_type "2:280/2 2:280/12.*"
e2e_keys Enter
e2e_wait_gone " Select "
selection=(--period 2025-06..2025-08 --node 2:280/2 --node '2:280/12.*')
wait_is notice "nodes 2:280/2, 2:280/12.*, 2025-06-01 to 2025-08-31: $(figures "${selection[@]}")"
e2e_expect_eq "the selection's rows as the command line's" \
    "$(batch --print "${selection[@]}" | trim)" "$(list_rows)"
e2e_expect_eq "the bar on the new list's first line" "$(list_rows | head -n 1)" "$(bar)"
e2e_expect_eq "the new list's position" "1/11" "$(position)"
# The totals by node and by month follow the new selection.
e2e_keys Tab
e2e_wait_text "Totals by node"
e2e_expect_eq "the totals of the new selection" \
    "$(batch --by-node "${selection[@]}" | sed -n '2,$p')" \
    "$(e2e_screen | sed -n '8,22p' | columns 8 71 | sed 's/ *$//' | grep -v '^$')"
e2e_keys Escape
e2e_wait_gone "Totals by node"
e2e_keys F4
e2e_wait_text "Totals by month"
e2e_expect_eq "the months of the new selection" \
    "$(batch --by-month "${selection[@]}" | sed -n '2,$p')" \
    "$(months_rows | grep -v '^$')"
e2e_keys Escape
e2e_wait_gone "Totals by month"

# Refused: the command line's reason in the dialog, which stays open on
# the field that does not read; the list as it was.
e2e_keys F2
e2e_wait_text " Select "
e2e_expect_contains "the fields show the selection" "Period: 2025-06..2025-08░" "$(e2e_screen)"
e2e_expect_contains "the nodes as patterns" "Node:   2:280/2 2:280/12.*░" "$(e2e_screen)"
e2e_type "2025-13"
e2e_keys Enter Enter
reason=$(batch --print --period 2025-13 | sed 's/^pvtally: //')
wait_is dialog_message "$reason"
e2e_expect_eq "the reason in light red" "fg=91 bg=40" "$(e2e_cell_style 15 13)"
e2e_expect_eq "still the selection's notice" \
    "nodes 2:280/2, 2:280/12.*, 2025-06-01 to 2025-08-31: $(figures "${selection[@]}")" "$(notice)"
# The dialog is on Period: what is typed now replaces it.
e2e_type "2026"
e2e_keys Enter
# Enter moves on to Node, the refusal gone with the field it named.
wait_is dialog_message "Enter: the next field, then apply; Esc: as it was"
e2e_expect_eq "the hint again in light grey" "fg=37 bg=40" "$(e2e_cell_style 15 13)"
e2e_keys C-y
e2e_type "2:x"
e2e_keys Enter
reason=$(batch --print --node 2:x | sed 's/^pvtally: //')
wait_is dialog_message "$reason"
e2e_keys C-y
e2e_type "2:280/2"
e2e_keys Enter
e2e_wait_gone " Select "
wait_is notice "node 2:280/2, 2026: $(figures --period 2026 2:280/2)"
e2e_expect_eq "the rows after a refusal mended" "$(batch --print --period 2026 2:280/2 | trim | head -n 17)" "$(list_rows)"

# Escaped: everything as it was.
shown_rows=$(list_rows)
e2e_keys F2
e2e_wait_text " Select "
e2e_keys C-y
e2e_type "2025"
e2e_keys Down
e2e_keys C-y
e2e_keys Escape
e2e_wait_gone " Select "
e2e_expect_eq "Escape: the notice as it was" "node 2:280/2, 2026: $(figures --period 2026 2:280/2)" "$(notice)"
e2e_expect_eq "Escape: the rows as they were" "$shown_rows" "$(list_rows)"

# Every day and every node again: the fields emptied.
e2e_keys F2
e2e_wait_text " Select "
e2e_keys C-y Enter C-y Enter
e2e_wait_gone " Select "
wait_is notice "every node, every day: 320 entries, total 1638.60"
e2e_expect_eq "the whole report again" "$before_rows" "$(list_rows)"
e2e_keys Escape
finish_run "the selection"

# --- The new windows follow the terminal's height: at 40 rows the months
# show 30 rows, their bottom edge above the list's on row 39, and the keys'
# window reaches as low.
start
e2e_resize 80 40
e2e_wait_until "the key line on row 40" eval '[ "$(e2e_screen | sed -n 40p | cut -c1-10)" = " F1 Export" ]'
e2e_keys F4
e2e_wait_text "Totals by month"
e2e_expect_eq "40 rows: the months' bottom edge and position" "1/$(($(batch --by-month | wc -l) - 1))" "$(position 38 72)"
e2e_expect_eq "40 rows: every month and the total shown" "$(batch --by-month | sed -n '2,$p')" \
    "$(e2e_screen | sed -n '8,37p' | columns 4 54 | sed 's/ *$//' | grep -v '^$')"
e2e_keys "?"
e2e_wait_text " Keys "
e2e_expect_contains "40 rows: the keys' last line shown" "Esc             close, nothing changed" "$(e2e_screen)"
e2e_keys Escape Escape
e2e_wait_gone "Totals by month"
e2e_keys F2
e2e_wait_text " Select "
e2e_keys Escape
e2e_wait_gone " Select "
e2e_keys Escape
finish_run "the windows at 40 rows"

# --- In a shell, the prompt after F2 and / stands where a plain end
# leaves it, below the title panel: never inside the old list.
e2e_start "$home" PARVOLO="$home" PS1='desk$ ' -- bash --norc --noprofile -i
e2e_wait_text 'desk$'
prompt_row() { e2e_screen | grep -n 'desk\$' | tail -n 1 | cut -d: -f1; }
# Runs the viewer from the shell, does what CASE names, ends it with
# Escape and prints the prompt's row.
prompt_after() {  # CASE
    e2e_type "clear; $(printf %q "$PVTALLY")"
    e2e_keys Enter
    e2e_wait_text "F1 Export"
    case "$1" in
    "F2 escaped")
        e2e_keys F2
        e2e_wait_text " Select "
        e2e_keys Escape
        e2e_wait_gone " Select " ;;
    "F2 applied")
        e2e_keys F2
        e2e_wait_text " Select "
        e2e_keys Enter
        e2e_keys Enter
        e2e_wait_gone " Select " ;;
    "a find")
        e2e_keys /
        e2e_wait_text "Find:"
        e2e_type "280/33"
        e2e_keys Enter
        e2e_wait_gone "Find:" ;;
    "a find escaped")
        e2e_keys /
        e2e_wait_text "Find:"
        e2e_keys Escape
        e2e_wait_gone "Find:" ;;
    esac
    e2e_keys Escape
    e2e_wait_gone "F1 Export"
    e2e_wait_until "the prompt after $1" eval '[ -n "$(prompt_row)" ]'
    prompt_row
}
plain_row=$(prompt_after "a plain end")
[ "$plain_row" -le 5 ] || e2e_fail "a plain end leaves the prompt on row $plain_row"
for what in "F2 escaped" "F2 applied" "a find" "a find escaped"; do
    e2e_expect_eq "the prompt after $what" "$plain_row" "$(prompt_after "$what")"
done
e2e_type "exit"
e2e_keys Enter

e2e_finish

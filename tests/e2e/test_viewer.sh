# The viewer on the real binary at 80 x 25: the screen as laid out, with
# its colours where they matter, scrolling, the search, Enter, the export
# dialog and its file, and the end of the run.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

pvhome="$BIN_DIR/pvhome"
home="$E2E_DIR/home"
work="$E2E_DIR/work"
mkdir -p "$home" "$work"

# Forty entries of two nodes in 2025, entry i with i files and i/2 billed.
{
    echo "own 2:280/5"
    for i in $(seq 1 40); do
        if [ $((i % 2)) -eq 1 ]; then address=2:280/1.0; else address=2:280/2.3; fi
        printf '%s 2025-%02d-%02d %d %d.%02d\n' "$address" $(((i - 1) / 4 + 1)) $((i % 28 + 1)) "$i" $((i / 2)) $((i % 2 * 50))
    done
} >"$E2E_DIR/home.txt"
"$pvhome" --out "$home" "$E2E_DIR/home.txt" >/dev/null || e2e_fail "pvhome could not write the home"

# The report as it must be exported, laid out independently of the program.
expected_export() {
    local i address
    for i in $(seq 1 40); do
        if [ $((i % 2)) -eq 1 ]; then address=2:280/1; else address=2:280/2.3; fi
        printf ' %-5d  %-18s  %02d-%02d-2025      %-5d   %6d.%02d\r\n' "$i" "$address" $((i % 28 + 1)) \
            $(((i - 1) / 4 + 1)) "$i" $((i / 2)) $((i % 2 * 50))
    done
    printf '%53s--------\r\n' ""
    printf '%51s%9s\r\n' "" "410.0"
}
expected_export >"$E2E_DIR/expected.txt"

row() { e2e_screen | sed -n "${1}p"; }
# Columns FIRST to LAST of a line of text, counted in characters.
columns() { perl -CS -ne "print substr(\$_, $1 - 1, $2 - $1 + 1), \"\\n\"" ; }
bar_row() {  # the screen row of the bar: the list row in 1 on 7
    local r
    for r in $(seq 7 23); do
        [ "$(e2e_cell_style "$r" 10)" = "fg=34 bg=47" ] && { echo "$r"; return; }
    done
    echo none
}
first_entry() { row 7 | awk '{print $2}'; }
marks() { row 24 | columns 74 76; }

e2e_start "$work" PARVOLO="$home" -- "$PVTALLY"
e2e_wait_text "F1 Export"

# --- The screen as laid out.
screen=$(e2e_screen)
e2e_expect_eq "title panel top" "┌$(printf '─%.0s' $(seq 78))┐" "$(sed -n 1p <<<"$screen")"
e2e_expect_eq "title" "│ PVTALLY v1.3 - View Parvolo's billing file." "$(sed -n 2p <<<"$screen" | columns 1 45)"
e2e_expect_eq "window frame over the panel" "└─╒" "$(sed -n 4p <<<"$screen" | columns 1 3)"
e2e_expect_eq "header" "▒▒│  Entry: Node:               Date:           Files:     Billed:" \
    "$(sed -n 5p <<<"$screen" | columns 1 66)"
e2e_expect_eq "first line" "▒▒│  1      2:280/1             02-01-2025      1            0.50           │▒▒▒" \
    "$(sed -n 7p <<<"$screen")"
e2e_expect_eq "row 23 is entry 17" "17" "$(sed -n 23p <<<"$screen" | awk '{print $2}')"
e2e_expect_eq "bottom edge with the down mark" "──╘" "$(sed -n 24p <<<"$screen" | columns 1 3)"
e2e_expect_eq "scroll mark" "↓═" "$(marks | columns 1 2)"
e2e_expect_eq "key line" " F1 Export  Tab totals by node, F3 the node's entries, Esc ends" \
    "$(sed -n 25p <<<"$screen" | sed 's/ *$//')"

e2e_expect_eq "title panel colours" "fg=34 bg=47" "$(e2e_cell_style 2 10)"
e2e_expect_eq "shade" "fg=37 bg=40" "$(e2e_cell_style 10 1)"
e2e_expect_eq "frame" "fg=96 bg=40" "$(e2e_cell_style 10 3)"
e2e_expect_eq "header in cyan" "fg=36 bg=40" "$(e2e_cell_style 5 6)"
e2e_expect_eq "header rule in blue" "fg=34 bg=40" "$(e2e_cell_style 6 10)"
e2e_expect_eq "the bar on line 1" "7" "$(bar_row)"
e2e_expect_eq "other rows cyan" "fg=36 bg=40" "$(e2e_cell_style 8 10)"
e2e_expect_eq "marks light cyan" "fg=96 bg=40" "$(e2e_cell_style 24 74)"
e2e_expect_eq "shadow right of the window" "fg=90 bg=40" "$(e2e_cell_style 12 78)"
e2e_expect_eq "\"Export\" in the shadow" "fg=90 bg=40" "$(e2e_cell_style 25 5)"
e2e_expect_eq "\"F1\" out of it" "fg=37 bg=40" "$(e2e_cell_style 25 2)"

# --- Scrolling through a report longer than the window.
for _ in $(seq 17); do e2e_keys Down; done
e2e_wait_text "  18     2:280/2.3"
e2e_expect_eq "Down on the last row scrolls" "2" "$(first_entry)"
e2e_expect_eq "both marks" "↑↓═" "$(marks)"
e2e_keys End
e2e_wait_text "410.0"
e2e_expect_eq "End shows the closing lines" "26" "$(first_entry)"
e2e_expect_eq "only the up mark" "↑═" "$(marks | columns 1 2)"
e2e_expect_eq "the bar on the total line" "23" "$(bar_row)"

# --- Enter brings the bar back to line 1.
e2e_keys Enter
e2e_wait_text "  1      2:280/1"
e2e_expect_eq "Enter: first line 1" "1" "$(first_entry)"
e2e_expect_eq "Enter: the bar on line 1" "7" "$(bar_row)"

# --- Typing digits moves the bar to the entry.
e2e_type "3"
e2e_wait_text "═3═"
e2e_expect_eq "3 finds entry 3" "9" "$(bar_row)"
e2e_type "5"
e2e_wait_text "═35═"
e2e_expect_eq "35 on the second-to-last row" "35" "$(row 22 | awk '{print $2}')"
e2e_expect_eq "the bar on entry 35" "22" "$(bar_row)"
e2e_keys Home
e2e_wait_gone "═35═"
e2e_expect_eq "an extended key wipes the search text" "1" "$(first_entry)"

# --- The export dialog, and its file byte for byte.
e2e_keys F1
e2e_wait_text "Export to filename:"
e2e_expect_contains "dialog title" "╒══════════════ Export ╕" "$(row 10)"
e2e_expect_eq "window 1 dim while the dialog is open" "fg=34 bg=40" "$(e2e_cell_style 12 3)"
e2e_expect_eq "its top edge all double lines" "═══" "$(row 4 | columns 40 42)"
e2e_expect_eq "the dialog's shadow" "fg=90 bg=40" "$(e2e_cell_style 12 51)"
e2e_type "REPORT.TXT"
e2e_keys Enter
e2e_wait_gone "Export to filename:"
e2e_expect_eq "window 1 bright again" "fg=96 bg=40" "$(e2e_cell_style 12 3)"
if cmp -s "$E2E_DIR/expected.txt" "$work/REPORT.TXT"; then :; else
    e2e_fail "the export differs from the stored lines"
    diff <(cat -A "$E2E_DIR/expected.txt") <(cat -A "$work/REPORT.TXT") | head >&2
fi

# --- F1 twice with one name replaces the file; Escape in the dialog writes nothing.
printf 'stale\r\n%.0s' $(seq 100) >>"$work/REPORT.TXT"
e2e_keys F1
e2e_wait_text "Export to filename:"
e2e_type "REPORT.TXT"
e2e_keys Enter
e2e_wait_gone "Export to filename:"
cmp -s "$E2E_DIR/expected.txt" "$work/REPORT.TXT" || e2e_fail "a second export did not replace the first"
e2e_keys F1
e2e_wait_text "Export to filename:"
e2e_type "OTHER.TXT"
e2e_keys Escape
e2e_wait_gone "Export to filename:"
[ -e "$work/OTHER.TXT" ] && e2e_fail "Escape in the dialog wrote a file"

# --- A Linux file name longer than the field's twelve cells: shown by its
# end while typed, written under the whole name.
for name in report-2026-03.txt report-2026-03-from-every-node-00001.txt; do
    e2e_keys F1
    e2e_wait_text "Export to filename:"
    e2e_type "$name"
    e2e_wait_text "${name: -11}░"
    e2e_keys Enter
    e2e_wait_gone "Export to filename:"
    cmp -s "$E2E_DIR/expected.txt" "$work/$name" || e2e_fail "the export under the ${#name}-character name $name"
done

# --- Escape ends the run: the title panel stays, the rest is blank.
e2e_keys Escape
e2e_wait_end
screen=$(e2e_screen)
e2e_expect_eq "exit code" 0 "$(e2e_exit_code)"
e2e_expect_eq "the title panel stays" "│ PVTALLY v1.3 - View Parvolo's billing file." "$(sed -n 2p <<<"$screen" | columns 1 45)"
e2e_expect_eq "rows 5 to 25 blank" "" "$(sed -n '5,25p' <<<"$screen" | tr -d ' \n')"
e2e_expect_eq "in light grey on black" "fg=37 bg=40" "$(e2e_cell_style 12 40)"
e2e_expect_eq "terminal settings given back" "$(e2e_stty_before)" "$(e2e_stty_after)"

e2e_finish

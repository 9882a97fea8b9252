# The viewer at the terminal's height, on the real binary in tmux: at
# 80 x 24, 80 x 40 and 100 x 60 the frame's rows stand where the height
# puts them, the list shows H - 8 entries and every key moves by that
# height; a resize lays the screen out again with the bar on its entry;
# after Ctrl-C, SIGTERM and a stop in the export dialog the shell's next
# line stands below the screen.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

home="$E2E_DIR/home"
work="$E2E_DIR/work"
mkdir -p "$work"

# A hundred entries of two nodes in 2025, entry i with i files; with the
# rule and the total the list has 102 lines.
{
    echo "own 2:280/5"
    for i in $(seq 1 100); do
        if [ $((i % 2)) -eq 1 ]; then address=2:280/1.0; else address=2:280/2.3; fi
        printf '%s 2025-%02d-%02d %d %d.%02d\n' "$address" $(((i - 1) / 10 + 1)) $((i % 28 + 1)) "$i" $((i / 2)) $((i % 2 * 50))
    done
} >"$E2E_DIR/home.txt"
e2e_write_home "$home" "$E2E_DIR/home.txt"
lines=102

row() { e2e_screen | sed -n "${1}p"; }
columns() { perl -CS -ne "print substr(\$_, $1 - 1, $2 - $1 + 1), \"\\n\""; }
entry_on() { row "$1" | awk '{print $2}'; }
# The screen rows from 7 on whose column 10 (or COLUMN) shows the bar's
# colours (1 on 7, as the title panel above), from one capture.
bar_rows() {
    e2e_colours | perl -CS -e '
        my $column = shift // 10;
        my ($fg, $bg, $r) = (39, 49, 0);
        my @bar;
        while (my $line = <STDIN>) {
            chomp $line;
            $r++;
            my $c = 0;
            while (length $line) {
                if ($line =~ s/^\e\[([0-9;]*)m//) {
                    for my $n (split /;/, ($1 eq "" ? "0" : $1)) {
                        if ($n == 0) { ($fg, $bg) = (39, 49) }
                        elsif ($n == 39 || ($n >= 30 && $n <= 37) || ($n >= 90 && $n <= 97)) { $fg = $n }
                        elsif ($n == 49 || ($n >= 40 && $n <= 47) || ($n >= 100 && $n <= 107)) { $bg = $n }
                    }
                    next;
                }
                $line =~ s/^(.)//s;
                $c++;
                push @bar, $r if $r >= 7 && $c == $column && $fg == 34 && $bg == 47;
            }
        }
        print join(" ", @bar), "\n";' "$@"
}
expect_bar() {  # WHAT ROW ENTRY
    e2e_expect_eq "$1: the bar alone on row $2" "$2" "$(bar_rows)"
    e2e_expect_eq "$1: the bar on entry $3" "$3" "$(entry_on "$2")"
}
# The text of a line of the closing lines has no entry number.
last_text_row() { e2e_screen | awk 'NF { last = NR } END { print last }'; }

start_at() {  # COLUMNS ROWS
    E2E_COLUMNS=$1 E2E_ROWS=$2 e2e_start "$work" PARVOLO="$home" -- "$PVTALLY"
    e2e_wait_text "F1 Export"
}

# --- Each size: the frame, the list, the keys and the export.
for size in "80 24" "80 40" "100 60"; do
    read -r width height <<<"$size"
    at="$width x $height"
    visible=$((height - 8))
    start_at "$width" "$height"
    screen=$(e2e_screen)
    e2e_expect_eq "$at: title panel top" "┌$(printf '─%.0s' $(seq 78))┐" "$(sed -n 1p <<<"$screen" | columns 1 80)"
    e2e_expect_eq "$at: title" "│ PVTALLY v1.3 - View Parvolo's billing file." "$(sed -n 2p <<<"$screen" | columns 1 45)"
    e2e_expect_eq "$at: window frame over the panel" "└─╒" "$(sed -n 4p <<<"$screen" | columns 1 3)"
    e2e_expect_eq "$at: header" "▒▒│  Entry: Node:" "$(sed -n 5p <<<"$screen" | columns 1 17)"
    e2e_expect_eq "$at: header rule" "▒▒│──" "$(sed -n 6p <<<"$screen" | columns 1 5)"
    e2e_expect_eq "$at: entry 1 on row 7" "1" "$(sed -n 7p <<<"$screen" | awk '{print $2}')"
    e2e_expect_eq "$at: entry $visible on row $((height - 2))" "$visible" \
        "$(sed -n "$((height - 2))p" <<<"$screen" | awk '{print $2}')"
    e2e_expect_eq "$at: the list's last row between its sides" "▒▒│" "$(sed -n "$((height - 2))p" <<<"$screen" | columns 1 3)"
    e2e_expect_eq "$at: bottom edge on row $((height - 1))" "──╘" "$(sed -n "$((height - 1))p" <<<"$screen" | columns 1 3)"
    e2e_expect_eq "$at: the down mark" "↓══╛──" "$(sed -n "$((height - 1))p" <<<"$screen" | columns 74 79)"
    e2e_expect_eq "$at: key line on row $height" " F1 Export  Tab totals by node, F3 the node's entries, Esc ends" \
        "$(sed -n "${height}p" <<<"$screen" | sed 's/ *$//')"
    e2e_expect_eq "$at: nothing beside the screen" "" "$(columns 81 "$width" <<<"$screen" | tr -d ' \n')"
    e2e_expect_eq "$at: the shadow on the key line" "fg=90 bg=40" "$(e2e_cell_style "$height" 5)"
    e2e_expect_eq "$at: the shade above the rule" "fg=37 bg=40" "$(e2e_cell_style "$((height - 2))" 1)"
    e2e_expect_eq "$at: the shadow beside the list's last row" "fg=90 bg=40" "$(e2e_cell_style "$((height - 2))" 78)"
    expect_bar "$at: at the start" 7 1

    e2e_keys PgDn
    e2e_wait_until "$at: PgDn to the last row" eval '[ "$(bar_rows)" = "$((height - 2))" ]'
    expect_bar "$at: PgDn" "$((height - 2))" "$visible"
    # A second PgDn pages by the list's rows, but no further than the end.
    paged=$((visible + 1))
    [ $((paged + visible - 1)) -gt $lines ] && paged=$((lines - visible + 1))
    e2e_keys PgDn
    e2e_wait_until "$at: the second PgDn" eval '[ "$(entry_on 7)" = "$paged" ]'
    e2e_expect_eq "$at: a second PgDn pages by $visible rows" "$paged" "$(entry_on 7)"
    e2e_expect_eq "$at: a second PgDn: the bar on the last row" "$((height - 2))" "$(bar_rows)"
    e2e_keys End
    e2e_wait_text "2525.0 "
    e2e_expect_contains "$at: End: the total on the last row" "2525.0 " "$(row "$((height - 2))")"
    e2e_expect_eq "$at: End: the first line shown" "$((lines - visible + 1))" "$(entry_on 7)"
    e2e_expect_eq "$at: End: only the up mark" "↑═" "$(row "$((height - 1))" | columns 74 75)"

    # The search: "5" finds entry 5, then "50" entry 50, on the
    # second-to-last row where it lies below the list's end.
    e2e_keys Home
    e2e_wait_gone "2525.0 "
    e2e_type "5"
    e2e_wait_text "═5═"
    expect_bar "$at: 5" 11 5
    e2e_type "0"
    e2e_wait_text "═50═"
    if [ 50 -le $((visible - 1)) ]; then found_row=$((6 + 50)); else found_row=$((height - 3)); fi
    expect_bar "$at: 50" "$found_row" 50

    e2e_keys F1
    e2e_wait_text "Export to filename:"
    e2e_expect_contains "$at: the dialog where it stands at 25 rows" "╒══════════════ Export ╕" "$(row 10)"
    e2e_type "R$height.TXT"
    e2e_keys Enter
    e2e_wait_gone "Export to filename:"
    e2e_wait_text "Exported $lines lines to R$height.TXT"
    e2e_expect_eq "$at: the outcome on the key line" " F1 Export  Exported $lines lines to R$height.TXT" \
        "$(row "$height" | sed 's/ *$//')"
    e2e_expect_eq "$at: the export's lines" "$lines" "$(wc -l <"$work/R$height.TXT")"
    expect_bar "$at: after the export" "$found_row" 50
    e2e_keys Escape
    e2e_wait_end
    e2e_expect_eq "$at: exit code" 0 "$(e2e_exit_code)"
    e2e_expect_eq "$at: rows 5 to $height blank at the end" "" "$(e2e_screen | sed -n "5,${height}p" | tr -d ' \n')"
    echo "ROW $at"
done

# --- Resizes: 25 to 40 to 24 rows, the bar on its entry all along, in
# the list and under the export dialog.
start_at 80 25
e2e_keys PgDn Down Down
e2e_wait_text "  19     2:280/1 "
expect_bar "25 rows" 23 19
e2e_resize 80 40
e2e_wait_text "  34     2:280/2.3 "
e2e_expect_eq "40 rows: the key line at the bottom" " F1 Export" "$(row 40 | columns 1 10)"
e2e_expect_eq "40 rows: the list from entry 3" "3" "$(entry_on 7)"
expect_bar "40 rows" 23 19
e2e_keys End
e2e_wait_text "2525.0 "
e2e_expect_eq "40 rows: End pages by 32" "$((lines - 32 + 1))" "$(entry_on 7)"
e2e_keys Up Up
e2e_wait_until "the bar two up" eval '[ "$(bar_rows)" = 36 ]'
expect_bar "40 rows, two up from the end" 36 100
e2e_resize 80 24
e2e_wait_until "24 rows" eval '[ "$(row 24 | columns 1 10)" = " F1 Export" ]'
# The bar stood on the list's 30th row: of 16 rows it takes the last.
expect_bar "24 rows" 22 100
e2e_keys F1
e2e_wait_text "Export to filename:"
e2e_type "x"
e2e_resize 80 40
e2e_wait_until "40 rows under the dialog" eval '[ "$(row 40 | columns 1 10)" = " F1 Export" ]'
e2e_expect_contains "40 rows: the dialog kept" "x░░░" "$(row 14)"
e2e_expect_eq "40 rows: the header kept under the dialog" "▒▒│  Entry:" "$(row 5 | columns 1 11)"
e2e_expect_eq "40 rows: the list under the dialog from entry 85" "85" "$(entry_on 7)"
e2e_expect_eq "40 rows: the bar's entry on its row" "100" "$(entry_on 22)"
e2e_expect_contains "40 rows: the total below it" "2525.0 " "$(row 24)"
e2e_expect_eq "40 rows: the dim frame's bottom edge" "fg=34 bg=40" "$(e2e_cell_style 39 3)"
e2e_keys Escape
e2e_wait_gone "Export to filename:"
expect_bar "40 rows, the dialog closed" 22 100
e2e_keys Escape
e2e_wait_end
e2e_expect_eq "resized: exit code" 0 "$(e2e_exit_code)"

# The totals over the list: laid out again at a new height, and the list
# beside them shows its bar where it stands, on its last row of 25.
start_at 80 25
e2e_keys PgDn
e2e_wait_until "the bar on the last row" eval '[ "$(bar_rows)" = 23 ]'
e2e_keys Tab
e2e_wait_text "Totals by node"
e2e_resize 80 40
e2e_wait_until "40 rows under the totals" eval '[ "$(row 40 | columns 1 10)" = " F1 Export" ]'
e2e_expect_eq "the totals' bottom edge on row 38" "╘" "$(row 38 | columns 6 6)"
e2e_expect_eq "the list's bar beside the totals on its own row" 23 "$(bar_rows 4)"
e2e_expect_eq "and on the right" 23 "$(bar_rows 76)"
e2e_keys Escape
e2e_wait_gone "Totals by node"
expect_bar "the list after the totals" 23 17
e2e_keys Escape
e2e_wait_end

# --- The shell's next line after the ends that leave the screen standing.
# A shell's line after the program: the wrapper's rc=N.
start_wrapped() {
    E2E_ROWS=$1 e2e_start "$work" PARVOLO="$home" -- bash -c '"$1"; echo "rc=$?"' wrapper "$PVTALLY"
    e2e_wait_text "F1 Export"
}
expect_line_below() {  # WHAT RC
    e2e_wait_text "rc=$2"
    e2e_expect_eq "$1: the shell's line below the key line" 1 \
        "$(e2e_screen | awk '/F1 Export/ { keys = NR } /^rc=/ { line = NR } END { print (keys && line > keys) ? 1 : 0 }')"
    e2e_expect_eq "$1: the list stays whole above it" "│  Entry: Node:" \
        "$(e2e_screen | grep -F 'Entry: Node:' | columns 3 17)"
}
start_wrapped 30
e2e_keys Down C-c
expect_line_below "Ctrl-C" 255
# The signals go to the program itself, the wrapper's child.
signal_program() { kill -s "$1" "$(ps -o pid= --ppid "$(cat "$E2E_DIR/run.pid")" | head -n 1)"; }
start_wrapped 24
signal_program TERM
expect_line_below "SIGTERM" 143
start_wrapped 40
signal_program HUP
expect_line_below "SIGHUP" 129

# In a shell with job control: Ctrl-Z in the dialog, fg, Escape and
# Escape leave the prompt where a plain end leaves it, below the title.
E2E_ROWS=40 e2e_start "$work" PARVOLO="$home" PS1='desk$ ' -- bash --norc --noprofile -i
e2e_wait_text 'desk$'
e2e_type "$(printf %q "$PVTALLY")"
e2e_keys Enter
e2e_wait_text "F1 Export"
e2e_keys F1
e2e_wait_text "Export to filename:"
e2e_keys C-z
e2e_wait_text "Stopped"
e2e_expect_eq "stopped in the dialog: the shell's word below the screen" 1 \
    "$(e2e_screen | awk '/F1 Export/ { keys = NR } /Stopped/ { word = NR } END { print (keys && word > keys) ? 1 : 0 }')"
e2e_type "fg"
e2e_keys Enter
e2e_wait_text "Export to filename:"
e2e_keys Escape
e2e_wait_gone "Export to filename:"
e2e_keys Escape
e2e_wait_gone "F1 Export"
_prompt_below_title() { [ "$(e2e_screen | grep -n 'desk\$' | tail -n 1 | cut -d: -f1)" -le 5 ]; }
e2e_wait_until "the prompt below the title panel" _prompt_below_title
e2e_expect_eq "after the dialog: the prompt at the start of its line" 'desk$' "$(e2e_screen | grep 'desk\$' | tail -n 1 | sed 's/ *$//')"
e2e_type "exit"
e2e_keys Enter
e2e_wait_end

# --- Below 80 x 24 the notice, and the whole screen at the new height once
# the terminal is large enough; the notice gone after the end.
start_at 80 30
e2e_resize 80 23
e2e_wait_text "pvtally needs 80 x 24; this terminal is 80 x 23"
e2e_resize 80 26
e2e_wait_until "26 rows" eval '[ "$(row 26 | columns 1 10)" = " F1 Export" ]'
e2e_expect_eq "26 rows after the notice: the list's last entry" 18 "$(entry_on 24)"
e2e_resize 70 30
e2e_wait_text "pvtally needs 80 x 24; this terminal is 70 x 30"
e2e_keys Escape
e2e_wait_end
e2e_expect_eq "ended small: exit code" 0 "$(e2e_exit_code)"
e2e_expect_not_contains "ended small: the notice gone" "pvtally needs" "$(e2e_screen)"

e2e_finish

# Faults of the terminal, on the real binary in tmux: resizes below 80 x 25
# and back in the list and in the export dialog repaint everything and
# lose nothing; a terminal closed under the program, SIGTERM and SIGINT in
# every state end it as defined; thousands of keys pasted at once are all
# processed, in order; a reader of the screen text that goes away leaves
# the terminal as it was.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

home="$E2E_DIR/home"
e2e_write_home "$home" --random 5000

start() { e2e_start_viewer "$home"; }
expect_end() {
    e2e_wait_end
    e2e_expect_eq "$1: exit code" "$2" "$(e2e_exit_code)"
    e2e_expect_eq "$1: terminal settings" "$(e2e_stty_before)" "$(e2e_stty_after)"
}
cursor() { env -u TMUX tmux -L "$E2E_SOCKET" display-message -p -t "$E2E_TARGET" '#{cursor_x},#{cursor_y},#{cursor_flag}'; }
# Cells, colours and renditions, and the cursor's place and visibility.
whole_view() { e2e_colours; cursor; }
_same_view() { [ "$(whole_view)" = "$1" ]; }
_cells_differ() { [ "$(e2e_colours)" != "$1" ]; }

# --- Resizes. At each smaller size the screen behind the program is
# cleared, so only a full repaint at 80 x 25 brings everything back.
resize_round() {
    local state=$1 before size
    before=$(whole_view)
    for size in "60 20" "1 1" "79 25" "80 24" "20 40" "200 10"; do
        # shellcheck disable=SC2086
        e2e_resize $size
        sleep 0.2
        e2e_pane_write '\033[H\033[2J'
        e2e_resize 80 25
        if ! e2e_wait_until "the $state repainted after $size" _same_view "$before"; then
            diff <(echo "$before") <(whole_view) >&2
        fi
    done
}

start
e2e_keys PgDn Down Down
e2e_type "21"
e2e_wait_text "21═"
resize_round "list"
e2e_keys Escape
expect_end "resized list" 0

# The dialog with a name half typed and the cursor inside it: after the
# resizes the name goes on where it was (the field starts in overwrite
# mode, so the d replaces the c).
start
e2e_keys F1
e2e_wait_text "Export to filename:"
e2e_type "abc"
e2e_keys Left
e2e_wait_text "abc░"
resize_round "export dialog"
e2e_type "d"
e2e_keys Enter
e2e_wait_gone "Export to filename:"
e2e_keys Escape
expect_end "resized export dialog" 0
[ -s "$home/abd" ] || e2e_fail "resized export dialog: no export under the name typed on, abd"

# --- The terminal closed under the program. A parent that outlives the
# terminal writes down how the program ended; the terminal itself is gone,
# so there are no settings to compare.
cat >"$E2E_DIR/outlive.pl" <<'PERL'
my ($status, $hangup) = (shift @ARGV, shift @ARGV);
$SIG{HUP} = sub {};
my $pid = fork();
if ($pid == 0) { $SIG{HUP} = $hangup; exec { $ARGV[0] } @ARGV; exit 127; }
waitpid($pid, 0);
my $code = ($? & 127) ? 128 + ($? & 127) : ($? >> 8);
open(my $f, ">", "$status.part") or die; print $f "$code\n"; close $f;
rename("$status.part", $status);
PERL
status="$E2E_DIR/status"
_status_written() { [ -e "$status" ]; }
# HOW (kill-pane or kill-session) HANGUP (DEFAULT or IGNORE) STATE EXPECTED
close_terminal() {
    rm -f "$status"
    e2e_start "$home" PARVOLO="$home" -- perl "$E2E_DIR/outlive.pl" "$status" "$2" "$PVTALLY"
    e2e_wait_text "F1 Export"
    if [ "$3" = dialog ]; then
        e2e_keys F1
        e2e_wait_text "Export to filename:"
    fi
    env -u TMUX tmux -L "$E2E_SOCKET" "$1" -t "$E2E_TARGET"
    e2e_wait_until "the program to end after $1" _status_written &&
        e2e_expect_eq "$1 with SIGHUP $2 in the $3" "$4" "$(cat "$status")"
}
close_terminal kill-pane DEFAULT list 129
close_terminal kill-session DEFAULT dialog 129
# With the hangup ignored (nohup) the input ends: Escape closes the dialog
# and ends the list, and nothing waits on the vanished terminal.
close_terminal kill-pane IGNORE dialog 0
close_terminal kill-session IGNORE list 0

# --- Signals from outside in the list, in the dialog and while a long
# history is read (a sparse one with a node that is never billed).
long="$E2E_DIR/long"
mkdir -p "$long"
cp "$home/SETUP.PV" "$long/"
truncate -s 1G "$long/BILLHIS.PV"
_reading() {
    local pid fd
    pid=$(cat "$E2E_DIR/run.pid" 2>/dev/null) || return 1
    for fd in /proc/"$pid"/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "$long/BILLHIS.PV" ] && return 0
    done
    return 1
}
# STATE: brings the program into it.
enter_state() {
    case $1 in
        list) start ;;
        dialog)
            start
            e2e_keys F1
            e2e_wait_text "Export to filename:"
            ;;
        reading)
            e2e_start "$long" PARVOLO="$long" -- "$PVTALLY" 1:1/1
            e2e_wait_until "the history to be read" _reading
            ;;
    esac
}
E2E_TIMEOUT=60
for state in list dialog reading; do
    enter_state "$state"
    e2e_signal TERM
    expect_end "SIGTERM in the $state" 143

    # SIGINT is Ctrl-Break; while the history is read it counts at the
    # first key read after it.
    enter_state "$state"
    e2e_signal INT
    expect_end "SIGINT in the $state" 255
    e2e_expect_contains "SIGINT in the $state: the break shows" "^C" "$(e2e_screen)"
done
E2E_TIMEOUT=10

# --- Floods: thousands of keys pasted at once, then F1 and a name of its
# own typed apart from them, so that this dialog shows once every key
# before it has been taken. The screen then must be what the same keys
# give when every one is read in order from a pipe.
flood_file="$E2E_DIR/flood"
paste_flood() {
    env -u TMUX tmux -L "$E2E_SOCKET" load-buffer -b flood "$flood_file"
    env -u TMUX tmux -L "$E2E_SOCKET" paste-buffer -d -b flood -t "$E2E_TARGET"
}
# ROW: pastes the flood; leaves the list as the keys left it, dialog closed.
run_flood() {
    start
    paste_flood
    e2e_keys F1
    e2e_type "zz"
    E2E_TIMEOUT=60 e2e_wait_text "zz░░░░░░░░░░"
    e2e_keys Escape
    e2e_wait_gone "Export to filename:"
}
# ROW: ends the run with Ctrl-C and compares with the piped run.
expect_flood_screen() {
    e2e_keys C-c
    expect_end "$1" 255
    e2e_screen | sed 's/ *$//' | sed -e ':a' -e '/^\n*$/{$d;N;ba' -e '}' >"$E2E_DIR/flood.tmux"
    # A Ctrl-A (which does nothing in the list) after the Escape: Ctrl-Break
    # is seen at the next key read or console output, and without it a slow
    # run that reads Escape and Ctrl-C together would see it at the field's
    # last drawing, before the dialog closes.
    (cd "$home" && { cat "$flood_file"; printf '\033OPzz'; sleep 0.2; printf '\033'; sleep 0.2; printf '\001\003'; } |
        env PARVOLO="$home" LANG=C.UTF-8 TERM=xterm-256color "$PVTALLY" >"$E2E_DIR/flood.pipe" 2>&1)
    e2e_expect_eq "$1: the piped run's exit code" 255 "$?"
    # The end leaves the cursor on a line of its own below the screen: the
    # terminal, as high as the screen, scrolls the screen's first row away.
    e2e_expect_eq "$1: the screen of every key in order" "$(sed 1d "$E2E_DIR/flood.pipe")" "$(cat "$E2E_DIR/flood.tmux")"
}
# The entry number on the selection bar (1 on 7: SGR 34 on 47).
bar_entry() { e2e_colours | grep -o $'\e\\[34m\e\\[47m  [0-9]*' | grep -o '[0-9]*$'; }
repeat() { local i; for ((i = 0; i < $1; i++)); do printf '%b' "$2"; done; }

# 3000 Down, then 1000 Up: every one of them moves the list or the bar.
repeat 3000 '\033[B' >"$flood_file"
run_flood
e2e_expect_eq "3000 Down: the bar on entry 3001" 3001 "$(bar_entry)"
expect_flood_screen "3000 Down"
{ repeat 3000 '\033[B'; repeat 1000 '\033OA'; } >"$flood_file"
run_flood
e2e_expect_eq "3000 Down and 1000 Up: the bar on entry 2001" 2001 "$(bar_entry)"
expect_flood_screen "3000 Down and 1000 Up"

# Moves and searches mixed: each search starts after the line the moves
# before it reached.
repeat 400 '\033[B\033[B7\033[6~\033[A3\033OB' >"$flood_file"
run_flood
expect_flood_screen "2800 moves and digits"

# Through the dialog: a name longer than the field, Enter, and more moves.
# The field scrolls; the name is taken whole.
{ repeat 500 '\033[B'; printf '\033OPflooded-name-longer-than-the-field\r'; repeat 700 '\033[B'; repeat 40 '2'; } >"$flood_file"
run_flood
[ -s "$home/flooded-name-longer-than-the-field" ] ||
    e2e_fail "flood through the dialog: no export under flooded-name-longer-than-the-field"
expect_flood_screen "flood through the dialog"

# --- Standard output to a pipe whose reader is gone: the terminal still
# comes back, and the program ends by that SIGPIPE.
e2e_start "$home" PARVOLO="$home" -- bash -c '"$0" | true; echo "${PIPESTATUS[0]}" >"$1"' "$PVTALLY" "$E2E_DIR/pipe-status"
sleep 0.5
e2e_keys Escape
e2e_wait_end
e2e_expect_eq "output to a closed pipe: ended by SIGPIPE" 141 "$(cat "$E2E_DIR/pipe-status")"
e2e_expect_eq "output to a closed pipe: terminal settings" "$(e2e_stty_before)" "$(e2e_stty_after)"

# --- A stop and a continue from outside: the repaint brings back the
# cursor as it was, hidden in the list, shown in the dialog's field, and
# it stays so after the next key.
for state in list dialog; do
    start
    if [ "$state" = dialog ]; then
        e2e_keys F1
        e2e_wait_text "Export to filename:"
    fi
    before=$(whole_view)
    e2e_signal TSTP
    e2e_wait_stopped
    e2e_signal CONT
    if ! e2e_wait_until "the $state repainted after a continue" _same_view "$before"; then
        diff <(echo "$before") <(whole_view) >&2
    fi
    flag=${before##*,}
    cells=$(e2e_colours)
    if [ "$state" = dialog ]; then e2e_type "a"; else e2e_keys Down; fi
    e2e_wait_until "the key's change in the $state" _cells_differ "$cells"
    e2e_expect_eq "after a continue and a key in the $state: the cursor flag" "$flag" "$(cursor | cut -d, -f3)"
    e2e_keys Escape
    [ "$state" = dialog ] && { e2e_wait_gone "Export to filename:"; e2e_keys Escape; }
    expect_end "a stop and a continue in the $state" 0
done

# --- Standard input closed by the parent: input that has ended, as with
# /dev/null; the run ends with Escape and leaves the screen in the file.
(cd "$home" && PARVOLO="$home" LANG=C.UTF-8 timeout 10 "$PVTALLY" <&- >"$E2E_DIR/closed-input.out" 2>&1)
e2e_expect_eq "standard input closed: exit code" 0 "$?"
e2e_expect_contains "standard input closed: the last screen written" "every node, every day: 5000 entries" "$(cat "$E2E_DIR/closed-input.out")"

e2e_finish

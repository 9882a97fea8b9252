# The terminal side of the platform layer, on the real binary in tmux:
# keys of several terminal families, colours and monochrome, glyphs and
# their ASCII look-alikes, the terminal given back on every way out, stops,
# resizes, and runs without a terminal.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

home="$E2E_DIR/home"
e2e_demo_home "$home"

start() { e2e_start "$home" PARVOLO="$home" "$@" -- "$PVTALLY"; }
colour_parameters() {
    # Every SGR parameter that sets a colour.
    grep -oE $'\e\\[[0-9;]*m' | tr -d $'\e[m' | tr ';' '\n' | grep -E '^(3[0-8]|4[0-8]|9[0-7]|10[0-7])$' || true
}

# --- An ordinary run: keys as tmux sends them, the end restores the terminal.
start
e2e_wait_text "F1 Export"
e2e_expect_contains "colours are used" "96" "$(e2e_colours | colour_parameters)"
e2e_expect_contains "code page 437 frames in UTF-8" "╒═══" "$(e2e_screen)"
e2e_keys End
e2e_wait_text "1638.6 "
e2e_keys Home
e2e_wait_text "2:281/10"
e2e_keys F1
e2e_wait_text "Export to filename:"
e2e_type "report.txt"
e2e_keys Home Right C-End
e2e_wait_text "r░░░░░░░░░░░"
e2e_keys Escape
e2e_wait_gone "Export to filename:"
e2e_keys Escape
e2e_wait_end
e2e_expect_eq "exit code" 0 "$(e2e_exit_code)"
e2e_expect_eq "terminal settings given back" "$(e2e_stty_before)" "$(e2e_stty_after)"
e2e_expect_contains "the screen stays after the end" "PVTALLY v1.3" "$(e2e_screen)"
e2e_expect_eq "no bell in an ordinary run" 0 "$(e2e_bell_flag)"

# --- A stop with a message: its bell reaches the terminal as BEL.
mkdir -p "$E2E_DIR/empty"
e2e_start "$E2E_DIR/empty" PARVOLO="$E2E_DIR/empty" -- "$PVTALLY"
e2e_wait_end
e2e_expect_eq "the message's bell" 1 "$(e2e_bell_flag)"
e2e_expect_eq "settings back after a stop with a message" "$(e2e_stty_before)" "$(e2e_stty_after)"

# --- Other families' sequences, split reads, Alt keys, unknown sequences.
start TERM=rxvt
e2e_wait_text "F1 Export"
e2e_bytes 1b 4f 46            # SS3 F: End in application cursor mode
e2e_wait_text "1638.6 "
e2e_bytes 1b 5b 37 7e         # rxvt Home
e2e_wait_text "2:281/10"
e2e_bytes 1b 5b 38 7e         # rxvt End
e2e_wait_text "1638.6 "
e2e_bytes 1b 5b 31 7e         # VT220 Home
e2e_wait_text "2:281/10"
e2e_bytes 1b 5b
sleep 0.3                     # longer than the Escape delay: the sequence still holds
e2e_bytes 46
e2e_wait_text "1638.6 "
e2e_bytes 1b 5b 5b 41         # the Linux console's F1
e2e_wait_text "Export to filename:"
e2e_bytes 1b 78               # Alt-x: nothing
e2e_bytes 1b 5b 32 30 30 7e   # an unknown sequence: nothing
e2e_bytes 1b 5b 31 3b 32 44   # Shift-Left: nothing
e2e_type "ab"
e2e_bytes 1b 5b 38 5e         # rxvt Ctrl-End, at the end: nothing to cut
e2e_wait_text "ab░░░░░░░░░░"
e2e_bytes 1b 4f 48 1b 5b 34 3b 35 7e   # Home, then Ctrl-End as CSI 4;5~
e2e_wait_text "░░░░░░░░░░░░"
e2e_keys Escape
e2e_wait_gone "Export to filename:"
e2e_bytes 1b 1b 5b 41         # Alt-Up as rxvt sends it: nothing, and no Escape
sleep 0.3
e2e_expect_eq "Alt-Up ended nothing" "" "$(e2e_exit_code)"
e2e_bytes 1b
e2e_wait_end
e2e_expect_eq "a lone ESC is Escape" 0 "$(e2e_exit_code)"

# --- Monochrome: NO_COLOR, and a terminal without colours.
for setting in NO_COLOR=1 TERM=vt220; do
    start "$setting"
    e2e_wait_text "F1 Export"
    e2e_expect_eq "no colours with $setting" "" "$(e2e_colours | colour_parameters)"
    e2e_expect_contains "reverse video with $setting" $'\e[7m' "$(e2e_colours)"
    e2e_keys Escape
    e2e_wait_end
done

# --- No UTF-8 locale: ASCII look-alikes.
start LANG=C
e2e_wait_text "F1 Export"
e2e_expect_contains "ASCII frames" "+=====" "$(e2e_screen)"
e2e_expect_not_contains "no UTF-8 frames" "═" "$(e2e_screen)"
e2e_keys Escape
e2e_wait_end

# --- Ctrl-C typed, and SIGINT from outside, are Ctrl-Break.
start
e2e_wait_text "F1 Export"
e2e_keys C-c
e2e_wait_end
e2e_expect_eq "Ctrl-C ends with 255" 255 "$(e2e_exit_code)"
e2e_expect_contains "the break shows" "^C" "$(e2e_screen)"
e2e_expect_eq "settings back after Ctrl-C" "$(e2e_stty_before)" "$(e2e_stty_after)"

start
e2e_wait_text "F1 Export"
e2e_signal INT
e2e_wait_end
e2e_expect_eq "SIGINT ends with 255" 255 "$(e2e_exit_code)"

# --- Signals that end the program give the terminal back first.
for signal in TERM HUP QUIT; do
    start
    e2e_wait_text "F1 Export"
    e2e_signal "$signal"
    e2e_wait_end
    number=$(kill -l "$signal")
    e2e_expect_eq "SIG$signal ends the program by the signal" $((128 + number)) "$(e2e_exit_code)"
    e2e_expect_eq "settings back after SIG$signal" "$(e2e_stty_before)" "$(e2e_stty_after)"
done
# Under a sanitizer the fault's report may decide the exit code; the
# terminal comes back either way.
for signal in SEGV ABRT; do
    start
    e2e_wait_text "F1 Export"
    e2e_signal "$signal"
    e2e_wait_end
    [ "$(e2e_exit_code)" != 0 ] || e2e_fail "SIG$signal ended the program as if normally"
    e2e_expect_eq "settings back after SIG$signal" "$(e2e_stty_before)" "$(e2e_stty_after)"
done

# --- A stop from outside gives the terminal back; continuing repaints.
start
e2e_wait_text "F1 Export"
raw=$(e2e_stty_now)
e2e_signal TSTP
e2e_wait_stopped
e2e_expect_eq "stopped: the terminal as it was" "$(e2e_stty_before)" "$(e2e_stty_now)"
e2e_pane_write '\033[H\033[2J'  # the screen is cleared while the program is stopped
e2e_wait_gone "F1 Export"
e2e_signal CONT
e2e_wait_text "F1 Export"
e2e_expect_eq "continued: raw mode again" "$raw" "$(e2e_stty_now)"
e2e_keys Escape
e2e_wait_end
e2e_expect_eq "exit code after a stop" 0 "$(e2e_exit_code)"
e2e_expect_eq "settings back after a stop" "$(e2e_stty_before)" "$(e2e_stty_after)"

# --- Ctrl-Z stops the program as a stop from outside does: the terminal
# as it was, its cursor shown; the continue brings raw mode and the whole
# screen back, in the list and in the export dialog's field alike.
cursor_flag() { env -u TMUX tmux -L "$E2E_SOCKET" display-message -p -t "$E2E_TARGET" '#{cursor_flag}'; }
for state in list dialog; do
    start
    e2e_wait_text "F1 Export"
    if [ "$state" = dialog ]; then
        e2e_keys F1
        e2e_type "ab"
        e2e_wait_text "ab░"
    fi
    raw=$(e2e_stty_now)
    whole=$(e2e_screen)
    e2e_keys C-z
    e2e_wait_stopped
    e2e_expect_eq "Ctrl-Z in the $state: the terminal as it was" "$(e2e_stty_before)" "$(e2e_stty_now)"
    e2e_expect_eq "Ctrl-Z in the $state: the cursor shown" 1 "$(cursor_flag)"
    e2e_pane_write '\033[H\033[2J'
    e2e_signal CONT
    e2e_wait_text "F1 Export"
    e2e_expect_eq "continued in the $state: raw mode again" "$raw" "$(e2e_stty_now)"
    e2e_expect_eq "continued in the $state: the whole screen" "$whole" "$(e2e_screen)"
    if [ "$state" = dialog ]; then
        e2e_type "c"
        e2e_wait_text "abc░"
        e2e_keys Escape
        e2e_wait_gone "Export to filename:"
    fi
    e2e_keys Escape
    e2e_wait_end
    e2e_expect_eq "after Ctrl-Z in the $state: exit code" 0 "$(e2e_exit_code)"
    e2e_expect_eq "after Ctrl-Z in the $state: settings back" "$(e2e_stty_before)" "$(e2e_stty_after)"
done

# In a shell with job control: Ctrl-Z gives the prompt back with the
# shell's settings, fg the whole screen in raw mode, and the end the
# shell's settings again.
e2e_start "$home" PARVOLO="$home" PS1='desk$ ' -- bash --norc --noprofile -i
e2e_wait_text 'desk$'
shell=$(e2e_stty_now)
e2e_type "$(printf %q "$PVTALLY")"
e2e_keys Enter
e2e_wait_text "F1 Export"
raw=$(e2e_stty_now)
e2e_keys End
e2e_wait_text "1638.6 "
whole=$(e2e_screen)
e2e_keys C-z
e2e_wait_text "Stopped"
_at_prompt() { [ "$(e2e_screen | grep -v '^ *$' | tail -n 1)" = 'desk$' ]; }
e2e_wait_until "the prompt after the stop" _at_prompt
e2e_expect_eq "stopped: the shell's settings" "$shell" "$(e2e_stty_now)"
stopped=$(e2e_screen)
e2e_expect_eq "stopped: the shell's word below the screen" 1 \
    "$(awk '/F1 Export/ { bottom = NR } /Stopped/ { word = NR } END { print (bottom && word > bottom) ? 1 : 0 }' <<<"$stopped")"
e2e_type "fg"
e2e_keys Enter
e2e_wait_until "the whole screen after fg" eval '[ "$(e2e_screen)" = "$whole" ]'
e2e_expect_eq "after fg: raw mode again" "$raw" "$(e2e_stty_now)"
e2e_keys Home
e2e_wait_gone "1638.6 "
e2e_keys Escape
e2e_wait_gone "F1 Export"
e2e_wait_until "the prompt after the end" _at_prompt
e2e_expect_eq "ended: the shell's settings" "$shell" "$(e2e_stty_now)"
e2e_type "exit"
e2e_keys Enter
e2e_wait_end

# --- Resizes: a terminal smaller than the screen shows the size notice
# alone, centred, and lets keys go but Escape and Ctrl-C; large enough
# again, it shows the whole screen as it was.
start
e2e_wait_text "F1 Export"
whole=$(e2e_screen)
e2e_resize 60 20
e2e_wait_text "pvtally needs 80 x 24; this terminal is 60 x 20"
small=$(e2e_screen)
e2e_expect_eq "the notice on row 10 from column 7" "      pvtally needs 80 x 24; this terminal is 60 x 20" \
    "$(sed -n 10p <<<"$small")"
e2e_expect_not_contains "nothing of the screen beside it" "PVTALLY" "$small"
e2e_keys End Down F1
e2e_type "x"
sleep 0.3
e2e_resize 70 22
e2e_wait_text "this terminal is 70 x 22"
e2e_resize 80 25
e2e_wait_text "F1 Export"
e2e_expect_eq "the whole screen as it was, the keys behind the notice let go" "$whole" "$(e2e_screen)"
e2e_resize 100 40
e2e_wait_text "F1 Export"
e2e_expect_eq "a larger terminal: the screen in its top-left corner" "$whole" "$(e2e_screen | head -25)"
e2e_resize 79 25
e2e_wait_text "this terminal is 79 x 25"
e2e_keys Escape
e2e_wait_end
e2e_expect_eq "Escape behind the notice ends the run" 0 "$(e2e_exit_code)"
e2e_expect_eq "settings back after an end behind the notice" "$(e2e_stty_before)" "$(e2e_stty_after)"

start
e2e_wait_text "F1 Export"
e2e_resize 40 10
e2e_wait_text "this terminal is"
e2e_keys C-c
e2e_wait_end
e2e_expect_eq "Ctrl-C behind the notice ends with 255" 255 "$(e2e_exit_code)"

# --- Without a terminal: keys from standard input, the screen as text.
out="$E2E_DIR/out.txt"
(cd "$home" && env PARVOLO="$home" LANG=C.UTF-8 TERM=xterm-256color "$PVTALLY" </dev/null >"$out" 2>&1)
e2e_expect_eq "used-up input ends the run" 0 "$?"
e2e_expect_eq "no escape sequences in the text" "" "$(tr -dc '\033' <"$out")"
e2e_expect_contains "the final screen as text" "│ PVTALLY v1.3 - View Parvolo's billing file." "$(cat "$out")"
e2e_expect_eq "trailing blanks trimmed" "" "$(grep -E ' +$' "$out" || true)"

printf '\033[F' | (cd "$home" && env PARVOLO="$home" LANG=C TERM=dumb "$PVTALLY" >"$out" 2>&1)
e2e_expect_eq "piped keys, then Escape" 0 "$?"
e2e_expect_contains "ASCII text without UTF-8" "| PVTALLY v1.3" "$(cat "$out")"

printf 'ab\003' | (cd "$home" && env PARVOLO="$home" "$PVTALLY" >"$out" 2>&1)
e2e_expect_eq "a piped Ctrl-C is Ctrl-Break" 255 "$?"

e2e_finish

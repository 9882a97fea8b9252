# Keys from a pipe: the run reads them with the terminal's decoding, and
# once they are used up every key is Escape, so it ends by itself - on a
# terminal and with no terminal at all.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

work="$E2E_DIR/work"
mkdir -p "$work"

# The export the demo home gives, written by a run driven from tmux.
e2e_start "$work" PARVOLO="$E2E_DEMO" -- "$PVTALLY"
e2e_wait_text "F1 Export"
e2e_keys F1
e2e_wait_text "Export to filename:"
e2e_type "KEYS.TXT"
e2e_keys Enter Escape
e2e_wait_end
[ -s "$work/KEYS.TXT" ] || e2e_fail "the keyed export is missing"
e2e_expect_eq "the export ends with the total" "1638.6" "$(tail -n 1 "$work/KEYS.TXT" | tr -d '\r ')"

# On a terminal, keys from a pipe.
e2e_start "$work" PARVOLO="$E2E_DEMO" -- bash -c "printf '\\033OPPIPE.TXT\\r' | $(printf %q "$PVTALLY")"
e2e_wait_end
e2e_expect_eq "piped keys on a terminal: exit code" 0 "$(e2e_exit_code)"
cmp -s "$work/KEYS.TXT" "$work/PIPE.TXT" || e2e_fail "piped keys on a terminal: the export differs"
e2e_expect_eq "piped keys: the run ended as after Escape" "" "$(e2e_screen | sed -n '5,25p' | tr -d ' \n')"
e2e_expect_eq "piped keys: terminal settings given back" "$(e2e_stty_before)" "$(e2e_stty_after)"

# Keys from a terminal, the screen to a pipe or a file: the --print report
# there, and the terminal left as it was.
(cd "$work" && env -i PATH="$PATH" PARVOLO="$E2E_DEMO" "$PVTALLY" --print </dev/null >"$E2E_DIR/print.txt")
for sink in "| cat >" ">"; do
    e2e_start "$work" PARVOLO="$E2E_DEMO" -- bash -c "$(printf %q "$PVTALLY") $sink $(printf %q "$E2E_DIR/report.txt")"
    e2e_wait_end
    e2e_expect_eq "pvtally $sink file: exit code" 0 "$(e2e_exit_code)"
    cmp -s "$E2E_DIR/print.txt" "$E2E_DIR/report.txt" || e2e_fail "pvtally $sink file: not the --print bytes"
    e2e_expect_eq "pvtally $sink file: terminal settings" "$(e2e_stty_before)" "$(e2e_stty_after)"
    e2e_expect_eq "pvtally $sink file: nothing on the terminal" "" "$(e2e_screen | tr -d ' \n')"
done
e2e_expect_eq "the --print report ends with the total" "1638.6" "$(tail -n 1 "$E2E_DIR/print.txt" | tr -d ' ')"

# No terminal at all: keys from a pipe, the screen to a file.
(
    cd "$work" &&
        printf '\033OPNOTTY.TXT\r' | env -i PATH="$PATH" LANG=C.UTF-8 TERM=xterm PARVOLO="$E2E_DEMO" setsid "$PVTALLY" \
            >"$E2E_DIR/out.txt" 2>"$E2E_DIR/err.txt"
)
e2e_expect_eq "no terminal: exit code" 0 "$?"
cmp -s "$work/KEYS.TXT" "$work/NOTTY.TXT" || e2e_fail "no terminal: the export differs"
e2e_expect_contains "no terminal: the last screen as text" "PVTALLY v1.3 - View Parvolo's billing file." \
    "$(cat "$E2E_DIR/out.txt")"
if LC_ALL=C grep -q $'\e' "$E2E_DIR/out.txt"; then e2e_fail "no terminal: escape sequences in the output"; fi
e2e_expect_eq "no terminal: nothing on standard error" "" "$(cat "$E2E_DIR/err.txt")"

# Standard input already used up: the first key is Escape.
(cd "$work" && env -i PATH="$PATH" PARVOLO="$E2E_DEMO" setsid "$PVTALLY" </dev/null >/dev/null 2>&1)
e2e_expect_eq "empty input ends the run" 0 "$?"

# The last screen cannot be written: the run did not end well.
(cd "$work" && env -i PATH="$PATH" PARVOLO="$E2E_DEMO" setsid "$PVTALLY" </dev/null >/dev/full 2>"$E2E_DIR/err.txt")
e2e_expect_eq "a full output: exit code" 101 "$?"
e2e_expect_eq "a full output: the error line" \
    "pvtally: Error 101: disk write error (standard output: No space left on device)" "$(cat "$E2E_DIR/err.txt")"

e2e_finish

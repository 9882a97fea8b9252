# The usual options on the real binary in a terminal: --help, -h and
# --version answer on standard output and --bogus on standard error, in
# any place among the parameters, before anything touches the terminal:
# no banner, no escape sequence, the terminal's settings as they were.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# A home whose setup file is missing: an option is answered before it is
# looked for.
work="$E2E_DIR/work"
mkdir -p "$work"

expected_version="pvtally 1.3"

# ROW WANTED_EXIT ARG...: runs pvtally with standard output and standard
# error in files and the terminal as its input; the outputs are left in
# $E2E_DIR/out and $E2E_DIR/err.
run_on_terminal() {
    local row=$1 wanted=$2
    shift 2
    e2e_start "$work" PARVOLO="$work" -- bash -c '"$@" >"'"$E2E_DIR"'/out" 2>"'"$E2E_DIR"'/err"' pvtally "$PVTALLY" "$@"
    e2e_wait_end
    e2e_expect_eq "$row: exit code" "$wanted" "$(e2e_exit_code)"
    e2e_expect_eq "$row: terminal settings" "$(e2e_stty_before)" "$(e2e_stty_after)"
    if LC_ALL=C grep -q $'\e' "$E2E_DIR/out" "$E2E_DIR/err"; then e2e_fail "$row: an escape sequence was written"; fi
    e2e_expect_eq "$row: nothing on the terminal" "" "$(e2e_screen | tr -d ' \n')"
}

run_on_terminal "--help" 0 --help
help_text=$(cat "$E2E_DIR/out")
e2e_expect_eq "--help: nothing on standard error" "" "$(cat "$E2E_DIR/err")"
e2e_expect_contains "--help: synopsis" "Usage: pvtally [NODE]" "$help_text"
for named in "zone:net/node.point" "/Mn" "PARVOLO" "man pvtally" "Esc ends"; do
    e2e_expect_contains "--help: names $named" "$named" "$help_text"
done

run_on_terminal "-h after parameters" 0 2:280/1 /M3 -h
e2e_expect_eq "-h: the same text as --help" "$help_text" "$(cat "$E2E_DIR/out")"

run_on_terminal "--version" 0 --version
e2e_expect_eq "--version: the line" "$expected_version" "$(cat "$E2E_DIR/out")"
e2e_expect_eq "--version: one line end" "$(printf '%s\n' "$expected_version" | od -c)" "$(od -c <"$E2E_DIR/out")"

run_on_terminal "--bogus" 2 2:280/1 --bogus
e2e_expect_eq "--bogus: nothing on standard output" "" "$(cat "$E2E_DIR/out")"
e2e_expect_eq "--bogus: the message" "pvtally: unknown option '--bogus'
Try 'pvtally --help'." "$(cat "$E2E_DIR/err")"

# Standard output on the terminal itself: the text from its first row,
# and still no banner and the settings as they were.
e2e_start "$work" PARVOLO="$work" -- "$PVTALLY" --version
e2e_wait_end
e2e_expect_eq "--version on the terminal: exit code" 0 "$(e2e_exit_code)"
e2e_expect_eq "--version on the terminal: what it shows" "$expected_version" "$(e2e_screen | sed '/^ *$/d')"
e2e_expect_eq "--version on the terminal: settings" "$(e2e_stty_before)" "$(e2e_stty_after)"

e2e_start "$work" PARVOLO="$work" -- "$PVTALLY" -h
e2e_wait_end
e2e_expect_eq "-h on the terminal: exit code" 0 "$(e2e_exit_code)"
e2e_expect_eq "-h on the terminal: its first line on row 1" "Usage: pvtally [NODE]" \
    "$(e2e_screen | sed -n 1p | cut -c1-21)"
e2e_expect_not_contains "-h on the terminal: no banner" "PVTALLY v1.3" "$(e2e_screen)"
e2e_expect_eq "-h on the terminal: settings" "$(e2e_stty_before)" "$(e2e_stty_after)"

# Without any terminal: a closed input and the outputs in files.
(cd "$work" && env -i PATH="$PATH" PARVOLO="$work" setsid "$PVTALLY" --bogus </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err")
e2e_expect_eq "--bogus without a terminal: exit code" 2 "$?"
e2e_expect_eq "--bogus without a terminal: standard output" "" "$(cat "$E2E_DIR/out")"
e2e_expect_contains "--bogus without a terminal: the message" "pvtally: unknown option '--bogus'" "$(cat "$E2E_DIR/err")"

e2e_finish

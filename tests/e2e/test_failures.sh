# Failures as scripts and people see them, on the real binary: every stop
# ends with exit code 1; with the screen going to a file each stop's
# message, and an error stop's line, stands once on standard error; with
# the screen on a terminal standard error stays empty.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

home="$E2E_DIR/home"
e2e_demo_home "$home"
short="$E2E_DIR/short"
e2e_demo_home "$short"
truncate -s 13799 "$short/SETUP.PV"
nohistory="$E2E_DIR/nohistory"
mkdir -p "$nohistory" "$E2E_DIR/empty"
cp "$E2E_DEMO/SETUP.PV" "$nohistory/"
work="$E2E_DIR/work"
mkdir -p "$work"
out="$E2E_DIR/out.txt"
err="$E2E_DIR/err.txt"

# The stops: a label, the home, the message, the parameters after a "--".
stops=(
    "no setup file|$E2E_DIR/empty|Cannot open $E2E_DIR/empty\\SETUP.PV|"
    "a short setup file|$short|Cannot read $short\\SETUP.PV|"
    "a bad month option|$home|No valid month specified: /M13|/M13"
    "no billing file|$nohistory|Cannot find $nohistory\\BILLHIS.PV|"
    "a refused node address|$home|Incorrect nodenumber: 2:0/1|2:0/1 /M3"
)

# Keys and screen without a terminal: standard input used up, standard
# output and standard error to files.
for row in "${stops[@]}"; do
    IFS='|' read -r what dir message params <<<"$row"
    # shellcheck disable=SC2086 # the parameters are words on purpose
    (cd "$work" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$dir" setsid "$PVTALLY" $params </dev/null >"$out" 2>"$err")
    e2e_expect_eq "$what, no terminal: exit code" 1 "$?"
    e2e_expect_eq "$what, no terminal: standard error, once" "pvtally: $message" "$(cat "$err")"
    e2e_expect_eq "$what, no terminal: one line end" 1 "$(wc -l <"$err")"
    e2e_expect_contains "$what, no terminal: the screen as text" "$message" "$(tr -d '\n' <"$out")"
done

# Keys from the terminal, the screen to a file: the same line, and the
# terminal's settings as they were.
for row in "${stops[@]}"; do
    IFS='|' read -r what dir message params <<<"$row"
    # shellcheck disable=SC2086
    e2e_start "$work" PARVOLO="$dir" -- bash -c 'out=$1 err=$2; shift 2; exec "$0" "$@" >"$out" 2>"$err"' \
        "$PVTALLY" "$out" "$err" $params
    e2e_wait_end
    e2e_expect_eq "$what, screen to a file: exit code" 1 "$(e2e_exit_code)"
    e2e_expect_eq "$what, screen to a file: standard error, once" "pvtally: $message" "$(cat "$err")"
    e2e_expect_eq "$what, screen to a file: terminal settings" "$(e2e_stty_before)" "$(e2e_stty_after)"
done

# The screen on the terminal: the message there under the banner, exit
# code 1, and nothing on standard error.
for row in "${stops[@]}"; do
    IFS='|' read -r what dir message params <<<"$row"
    # shellcheck disable=SC2086
    e2e_start "$work" PARVOLO="$dir" -- bash -c 'err=$1; shift; exec "$0" "$@" 2>"$err"' "$PVTALLY" "$err" $params
    e2e_wait_end
    e2e_expect_eq "$what, on the terminal: exit code" 1 "$(e2e_exit_code)"
    e2e_expect_contains "$what, on the terminal: the message" "$message" "$(e2e_screen | tr -d '\n')"
    e2e_expect_eq "$what, on the terminal: standard error empty" "" "$(cat "$err")"
done

# An error stop: an export whose writes fail ends with 101, its line on the
# screen and, with the screen in a file, once on standard error.
(cd "$work" && printf '\033OP/dev/full\r' | env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" setsid "$PVTALLY" \
    >"$out" 2>"$err")
e2e_expect_eq "error stop, no terminal: exit code" 101 "$?"
e2e_expect_eq "error stop, no terminal: standard error, once" \
    "pvtally: Error 101: disk write error (/dev/full)" "$(cat "$err")"
e2e_expect_contains "error stop, no terminal: the screen as text" "Error 101: disk write error (/dev/full)" \
    "$(tr -d '\n' <"$out")"

e2e_start "$work" PARVOLO="$home" -- bash -c 'err=$1; shift; exec "$0" 2>"$err"' "$PVTALLY" "$err"
e2e_wait_text "F1 Export"
e2e_keys F1
e2e_wait_text "Export to filename:"
e2e_type "/dev/full"
e2e_keys Enter
e2e_wait_end
e2e_expect_eq "error stop, on the terminal: exit code" 101 "$(e2e_exit_code)"
e2e_expect_contains "error stop, on the terminal: the line" "Error 101: disk write error (/dev/full)" \
    "$(e2e_screen | tr -d '\n')"
e2e_expect_eq "error stop, on the terminal: standard error empty" "" "$(cat "$err")"

e2e_finish

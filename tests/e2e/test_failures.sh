# Failures as scripts and people see them, on the real binary: every stop
# ends with exit code 1; with the screen going to a file each stop's
# message, and an error stop's line, stands once on standard error; with
# the screen on a terminal standard error stays empty. The export tells
# its outcome on row 25, and a scripted export that cannot create its file
# ends the run with 1 and a line on standard error.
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

# The stops: a label, the home, the message, the parameters after a "--",
# and the line without the screen where it says more: a file's Linux path
# and the reason.
stops=(
    "no setup file|$E2E_DIR/empty|Cannot open $E2E_DIR/empty\\SETUP.PV||Cannot open $E2E_DIR/empty/SETUP.PV: No such file or directory"
    "a short setup file|$short|Cannot read $short\\SETUP.PV||Cannot read $short/SETUP.PV: too short"
    "a bad month option|$home|No valid month specified: /M13|/M13|"
    "no billing file|$nohistory|Cannot find $nohistory\\BILLHIS.PV||Cannot find $nohistory/billhis.pv: No such file or directory"
    "a refused node address|$home|Incorrect nodenumber: 2:0/1|2:0/1 /M3|"
    "a home named in UTF-8|$E2E_DIR/café|Cannot open $E2E_DIR/café\\SETUP.PV||Cannot open $E2E_DIR/café/SETUP.PV: No such file or directory"
)

# Keys and screen without a terminal: standard input used up, standard
# output and standard error to files. Standard error has Linux paths: a
# file's stop there says its path and why, not the screen's DOS name.
for row in "${stops[@]}"; do
    IFS='|' read -r what dir message params plain <<<"$row"
    # shellcheck disable=SC2086 # the parameters are words on purpose
    (cd "$work" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$dir" setsid "$PVTALLY" $params </dev/null >"$out" 2>"$err")
    e2e_expect_eq "$what, no terminal: exit code" 1 "$?"
    e2e_expect_eq "$what, no terminal: standard error, once" "pvtally: ${plain:-$message}" "$(cat "$err")"
    e2e_expect_eq "$what, no terminal: one line end" 1 "$(wc -l <"$err")"
    e2e_expect_contains "$what, no terminal: the screen as text" "$message" "$(tr -d '\n' <"$out")"
done

# Keys from the terminal, the screen to a file: a run without the screen,
# its line on standard error, and the terminal's settings as they were.
for row in "${stops[@]}"; do
    IFS='|' read -r what dir message params plain <<<"$row"
    [ -n "$plain" ] && message=$plain
    # shellcheck disable=SC2086
    e2e_start "$work" PARVOLO="$dir" -- bash -c 'out=$1 err=$2; shift 2; exec "$0" "$@" >"$out" 2>"$err"' \
        "$PVTALLY" "$out" "$err" $params
    e2e_wait_end
    e2e_expect_eq "$what, screen to a file: exit code" 1 "$(e2e_exit_code)"
    e2e_expect_eq "$what, screen to a file: standard error, once" "pvtally: $message" "$(cat "$err")"
    e2e_expect_eq "$what, screen to a file: terminal settings" "$(e2e_stty_before)" "$(e2e_stty_after)"
done

# A report without the screen: the message on standard error alone, in
# the locale's encoding as with the screen.
(cd "$work" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$E2E_DIR/café" setsid "$PVTALLY" --print </dev/null \
    >"$out" 2>"$err")
e2e_expect_eq "--print, a home named in UTF-8: exit code" 1 "$?"
e2e_expect_eq "--print, a home named in UTF-8: standard error" \
    "pvtally: Cannot open $E2E_DIR/café/SETUP.PV: No such file or directory" "$(cat "$err")"
e2e_expect_eq "--print, a home named in UTF-8: nothing on standard output" "" "$(cat "$out")"

# The screen on the terminal: the message there under the banner, exit
# code 1; on standard error, once the terminal is back, a file's path and
# why, and nothing for the other stops, whose message says it all.
for row in "${stops[@]}"; do
    IFS='|' read -r what dir message params plain <<<"$row"
    # shellcheck disable=SC2086
    e2e_start "$work" PARVOLO="$dir" -- bash -c 'err=$1; shift; exec "$0" "$@" 2>"$err"' "$PVTALLY" "$err" $params
    e2e_wait_end
    e2e_expect_eq "$what, on the terminal: exit code" 1 "$(e2e_exit_code)"
    e2e_expect_contains "$what, on the terminal: the message" "$message" "$(e2e_screen | tr -d '\n')"
    e2e_expect_eq "$what, on the terminal: standard error" "${plain:+pvtally: $plain}" "$(cat "$err")"
done

# An error stop: an export whose writes fail ends with 101, its line on the
# screen and, with the screen in a file, once on standard error.
(cd "$work" && printf '\033OP/dev/full\r' | env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" setsid "$PVTALLY" \
    >"$out" 2>"$err")
e2e_expect_eq "error stop, no terminal: exit code" 101 "$?"
e2e_expect_eq "error stop, no terminal: standard error, once" \
    "pvtally: Error 101: disk write error (/dev/full: No space left on device)" "$(cat "$err")"
e2e_expect_contains "error stop, no terminal: the screen as text" "Error 101: disk write error (/dev/full: No space left on device)" \
    "$(tr -d '\n' <"$out")"

e2e_start "$work" PARVOLO="$home" -- bash -c 'err=$1; shift; exec "$0" 2>"$err"' "$PVTALLY" "$err"
e2e_wait_text "F1 Export"
e2e_keys F1
e2e_wait_text "Export to filename:"
e2e_type "/dev/full"
e2e_keys Enter
e2e_wait_end
e2e_expect_eq "error stop, on the terminal: exit code" 101 "$(e2e_exit_code)"
e2e_expect_contains "error stop, on the terminal: the line" "Error 101: disk write error (/dev/full: No space left on device)" \
    "$(e2e_screen | tr -d '\n')"
e2e_expect_eq "error stop, on the terminal: standard error empty" "" "$(cat "$err")"

# --- The export's outcome on row 25, from column 13, in the colours the
# hint shows there (under window 1's shadow).
records=$(($(stat -c %s "$E2E_DEMO/BILLHIS.PV") / 28))
mkdir -p "$work/ADIR"
outcome() { e2e_screen | sed -n 25p | cut -c 13- | sed 's/ *$//'; }
export_to() {
    e2e_keys F1
    e2e_wait_text "Export to filename:"
    e2e_type "$1"
    e2e_keys Enter
    e2e_wait_gone "Export to filename:"
}

e2e_start "$work" PARVOLO="$home" -- bash -c 'err=$1; shift; exec "$0" 2>"$err"' "$PVTALLY" "$err"
e2e_wait_text "F1 Export"
export_to "REPORT.TXT"
e2e_wait_text "Exported"
e2e_expect_eq "a made export: row 25" "Exported $((records + 2)) lines to REPORT.TXT" "$(outcome)"
e2e_expect_eq "a made export: the hint stays" " F1 Export" "$(e2e_screen | sed -n 25p | cut -c 1-10)"
e2e_expect_eq "a made export: coloured as \"Export\"" "$(e2e_cell_style 25 5)" "$(e2e_cell_style 25 13)"
e2e_expect_eq "a made export: no bell" 0 "$(e2e_bell_flag)"
e2e_expect_eq "a made export: every line" $((records + 2)) "$(wc -l <"$work/REPORT.TXT")"
e2e_expect_contains "a made export: the total last" "1638.6" "$(tail -n 1 "$work/REPORT.TXT")"
cp "$work/REPORT.TXT" "$E2E_DIR/reference.txt"
export_to "ADIR"
e2e_wait_text "Cannot create"
e2e_expect_eq "a refused export: row 25" "Cannot create ADIR: Is a directory" "$(outcome)"
e2e_expect_eq "a refused export: coloured as \"Export\"" "$(e2e_cell_style 25 5)" "$(e2e_cell_style 25 13)"
e2e_expect_eq "a refused export: the bell" 1 "$(e2e_bell_flag)"
e2e_expect_eq "a refused export: nothing written" "" "$(ls -A "$work/ADIR")"
e2e_keys F1
e2e_wait_text "Export to filename:"
e2e_expect_eq "the dialog puts the key help back" "Tab totals by node, F3 the node's entries, Esc ends" "$(outcome)"
e2e_keys Escape
e2e_wait_gone "Export to filename:"
e2e_expect_eq "Escape writes no outcome" "Tab totals by node, F3 the node's entries, Esc ends" "$(outcome)"
e2e_keys Escape
e2e_wait_end
e2e_expect_eq "a refused export typed on the terminal: exit code" 0 "$(e2e_exit_code)"
e2e_expect_eq "a refused export typed on the terminal: standard error empty" "" "$(cat "$err")"
e2e_expect_eq "the exports: terminal settings" "$(e2e_stty_before)" "$(e2e_stty_after)"
e2e_expect_eq "the export file as before" "$(od -c "$E2E_DIR/reference.txt")" "$(od -c "$work/REPORT.TXT")"

# --- Scripted exports, keys from a pipe: a name that cannot be created
# ends the run with 1 and says so on standard error; one that works ends
# with 0 and says nothing.
scripted() {
    rm -f "$work/SCRIPTED.TXT"
    (cd "$work" && printf "$1" | env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" setsid "$PVTALLY" >"$out" 2>"$err")
}
scripted '\033OPSCRIPTED.TXT\r'
e2e_expect_eq "a scripted export: exit code" 0 "$?"
e2e_expect_eq "a scripted export: standard error empty" "" "$(cat "$err")"
e2e_expect_eq "a scripted export: the file" "$(od -c "$E2E_DIR/reference.txt")" "$(od -c "$work/SCRIPTED.TXT")"
scripted '\033OPADIR\r'
e2e_expect_eq "a refused scripted export: exit code" 1 "$?"
e2e_expect_eq "a refused scripted export: standard error" "pvtally: cannot create ADIR: Is a directory" "$(cat "$err")"
scripted '\033OPNODIR\\R.TXT\r\033OPSCRIPTED.TXT\r'
e2e_expect_eq "a refused and a made scripted export: exit code" 1 "$?"
e2e_expect_eq "a refused and a made scripted export: standard error" \
    "pvtally: cannot create NODIR\\R.TXT: No such file or directory" "$(cat "$err")"
e2e_expect_eq "a refused and a made scripted export: the made one" \
    "$(od -c "$E2E_DIR/reference.txt")" "$(od -c "$work/SCRIPTED.TXT")"

# Keys from a pipe, screen and standard error on the terminal: the line
# comes once the terminal is given back, under what the run left there.
e2e_start "$work" PARVOLO="$home" -- bash -c 'printf "\033OPADIR\r" | "$0"' "$PVTALLY"
e2e_wait_end
e2e_expect_eq "a refused export piped on a terminal: exit code" 1 "$(e2e_exit_code)"
e2e_expect_eq "a refused export piped on a terminal: the line after the run" \
    "pvtally: cannot create ADIR: Is a directory" "$(e2e_screen | sed -n '5,25p' | sed -e 's/^ *//' -e 's/ *$//' | grep -v '^$')"
e2e_expect_eq "a refused export piped on a terminal: terminal settings" "$(e2e_stty_before)" "$(e2e_stty_after)"

# --- The README's exit-status check, as it stands (only Parvolo's
# directory changed): silent when the export is made, the reason in the
# log and the script's own line when it is not.
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
check_block=$(awk '
    /^### Checking the exit status in a script/ { section = 1; next }
    section && /^#/ { exit }
    section && /^```sh/ { block = 1; next }
    block && /^```/ { exit }
    block { print }
' "$source_dir/README.md")
[[ $check_block == *"/srv/parvolo"* ]] || e2e_fail "README.md: no check naming /srv/parvolo: [$check_block]"
# HOME MAKE: runs the block in a fresh directory; MAKE "dir" puts a
# directory where MARCH.TXT would go.
run_check() {
    local dir
    dir=$(mktemp -d "$E2E_DIR/check.XXXXXX")
    [ "$2" = dir ] && mkdir "$dir/MARCH.TXT"
    (cd "$dir" && PATH="$(dirname "$PVTALLY"):$PATH" bash -c "${check_block//\/srv\/parvolo/$(printf '%q' "$1")}" \
        </dev/null >"$out" 2>"$err")
    check_status=$?
    check_dir=$dir
}
run_check "$home" file
e2e_expect_eq "README check, a made export: status" 0 "$check_status"
e2e_expect_eq "README check, a made export: silent" "" "$(cat "$out" "$err")"
march_lines=$(tr -d '\r' <"$check_dir/MARCH.TXT" | head -n -2)
[ -n "$march_lines" ] || e2e_fail "README check, a made export: no March entry in MARCH.TXT"
e2e_expect_eq "README check, a made export: March entries only" 0 \
    "$(awk 'substr($0, 31, 4) != "-03-"' <<<"$march_lines" | wc -l)"
run_check "$nohistory" file
e2e_expect_eq "README check, no history: the script's line" "no March report, see pvtally.log" "$(cat "$err")"
e2e_expect_eq "README check, no history: the log" "pvtally: Cannot find $nohistory/billhis.pv: No such file or directory" \
    "$(cat "$check_dir/pvtally.log")"
run_check "$home" dir
e2e_expect_eq "README check, no file made: the script's line" "no March report, see pvtally.log" "$(cat "$err")"
e2e_expect_eq "README check, no file made: the log" "pvtally: cannot create MARCH.TXT: Is a directory" \
    "$(cat "$check_dir/pvtally.log")"

e2e_finish

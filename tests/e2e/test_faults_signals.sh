# Signals, on the real binary in tmux: an export write that raises one (a
# FIFO whose reader leaves, a file-size limit) is a failed write, the error
# stop 101 naming the file, with the terminal given back; every other
# signal whose default action ends the process still ends it so, but only
# once the terminal is given back. A report without the screen has no
# Ctrl-Break: SIGINT ends it by the signal, as it ends other tools.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

home="$E2E_DIR/home"
e2e_write_home "$home" --random 5000
# Exports go to the current directory.
out="$E2E_DIR/out"
mkdir -p "$out"

# A core dump of the signals that make one would land beside the export.
start() { e2e_start "$out" PARVOLO="$home" -- bash -c 'ulimit -c 0; '"$1"'exec "$0"' "$PVTALLY"; e2e_wait_text "F1 Export"; }

export_to() {
    e2e_keys F1
    e2e_wait_text "Export to filename:"
    e2e_type "$1"
    e2e_keys Enter
}

# WHAT NAME: the run ended by the error stop for a failed write of NAME.
expect_write_stop() {
    e2e_wait_end
    e2e_expect_eq "$1: exit code" 101 "$(e2e_exit_code)"
    e2e_expect_contains "$1: the error stop" "Error 101: disk write error ($2)" "$(e2e_screen | tr -d '\n')"
    e2e_expect_eq "$1: terminal settings" "$(e2e_stty_before)" "$(e2e_stty_after)"
}

# --- A FIFO whose reader leaves after the first bytes: the export is far
# larger than the pipe holds, so a write meets the reader gone (SIGPIPE).
mkfifo "$out/PIPE"
head -c 100 "$out/PIPE" >/dev/null &
reader=$!
start ""
export_to "PIPE"
expect_write_stop "export to a FIFO whose reader leaves" "PIPE: Broken pipe"
wait "$reader"

# --- A file-size limit below the export's size (SIGXFSZ).
start "ulimit -f 16; "
export_to "BIG.TXT"
expect_write_stop "export past the file-size limit" "BIG.TXT: File too large"
e2e_expect_eq "export past the file-size limit: no file left, partial or new" "PIPE" "$(ls -A "$out")"

# --- Signals from outside, in the list and in the dialog: each ends the
# program as its default action does, with the terminal given back.
for signal in USR1 USR2 ALRM XCPU XFSZ VTALRM PROF IO PIPE SYS TRAP RTMIN RTMAX; do
    for state in list dialog; do
        start ""
        if [ "$state" = dialog ]; then
            e2e_keys F1
            e2e_wait_text "Export to filename:"
        fi
        e2e_signal "$signal"
        e2e_wait_end
        number=$(kill -l "$signal")
        e2e_expect_eq "SIG$signal in the $state: ended by the signal" $((128 + number)) "$(e2e_exit_code)"
        e2e_expect_eq "SIG$signal in the $state: terminal settings" "$(e2e_stty_before)" "$(e2e_stty_after)"
    done
done

# A report held by a reader that takes nothing, then SIGINT: ended by it.
for report in --print --csv "--export -"; do
    mkfifo "$out/HELD"
    # shellcheck disable=SC2086
    (exec env -i PATH="$PATH" PARVOLO="$home" perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV' "$PVTALLY" $report \
        </dev/null >"$out/HELD" 2>/dev/null) &
    pid=$!
    exec 5<"$out/HELD"  # opened, never read: the report waits on a full pipe
    sleep 0.5
    kill -s INT "$pid"
    wait "$pid"
    status=$?
    e2e_expect_eq "$report, SIGINT from outside: ended by it" $((128 + $(kill -l INT))) "$status"
    exec 5<&-
    rm -f "$out/HELD"
done

e2e_finish

# Faults of the export, on the real binary in tmux: a name that cannot be
# created writes nothing, closes the dialog and the list goes on; a failed
# write is the error stop 101 with the terminal given back; a FIFO neither
# holds the program nor loses what it is given.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# A root run writes any file, so the read-only row runs as nobody.
e2e_prepare_unprivileged
unprivileged=("${E2E_UNPRIVILEGED[@]}")

home="$E2E_DIR/home"
e2e_demo_home "$home"
chmod 755 "$home"
chmod 644 "$home"/*.PV
# The export goes to the current directory, where anyone may write.
out="$E2E_DIR/out"
mkdir -p "$out"
chmod 777 "$out"

records=$(($(stat -c %s "$E2E_DEMO/BILLHIS.PV") / 28))

start() { e2e_start "$out" PARVOLO="$home" -- "$@"; e2e_wait_text "F1 Export"; }

# Types NAME into the export dialog and confirms it.
export_to() {
    e2e_keys F1
    e2e_wait_text "Export to filename:"
    e2e_type "$1"
    e2e_keys Enter
}

# After a refused name: the dialog closed, the list still answers its keys,
# and Escape ends the run as always.
expect_list_goes_on() {
    e2e_wait_gone "Export to filename:"
    e2e_keys End
    e2e_wait_text "1638.6 "
    e2e_keys Home
    e2e_wait_text "2:281/10"
    e2e_keys Escape
    e2e_wait_end
    e2e_expect_eq "$1: exit code" 0 "$(e2e_exit_code)"
    e2e_expect_eq "$1: terminal settings" "$(e2e_stty_before)" "$(e2e_stty_after)"
}

# --- The sound export, as the unprivileged user: every stored line and a
# line end, the total last.
start "${unprivileged[@]}" "$E2E_DIR/bin/pvtally"
export_to "report.txt"
expect_list_goes_on "export to a new file"
reference="$out/report.txt"
e2e_expect_eq "export: report lines and two closing lines" $((records + 2)) "$(wc -l <"$reference")"
e2e_expect_eq "export: every line ends in CR LF" $((records + 2)) "$(grep -c $'\r$' "$reference")"
e2e_expect_contains "export: the total last" "1638.6" "$(tail -n 1 "$reference")"

# --- A name that is a directory, and one in a directory that does not exist.
mkdir "$out/ADIR"
start "$PVTALLY"
export_to "ADIR"
expect_list_goes_on "export to a directory"
e2e_expect_eq "export to a directory: nothing in it" "" "$(ls -A "$out/ADIR")"

start "$PVTALLY"
export_to 'NODIR\R.TXT'
expect_list_goes_on "export into a missing directory"
[ -e "$out/NODIR" ] && e2e_fail "export into a missing directory: the directory was made"

# --- An existing read-only file, as the unprivileged user: nothing written.
printf 'kept\r\n' >"$out/KEEP.TXT"
chmod 444 "$out/KEEP.TXT"
chown "$(id -u nobody 2>/dev/null || id -u)" "$out/KEEP.TXT" 2>/dev/null
start "${unprivileged[@]}" "$E2E_DIR/bin/pvtally"
export_to "keep.txt"
expect_list_goes_on "export over a read-only file"
e2e_expect_eq "export over a read-only file: untouched" "kept" "$(tr -d '\r' <"$out/KEEP.TXT")"

# --- A FIFO with no reader: refused at once, the program is not held.
mkfifo "$out/PIPE"
start "$PVTALLY"
export_to "pipe"
expect_list_goes_on "export to a FIFO without a reader"

# A FIFO with a reader gets the whole export.
cat "$out/PIPE" >"$E2E_DIR/from-pipe" &
reader=$!
start "$PVTALLY"
export_to "PIPE"
expect_list_goes_on "export to a FIFO with a reader"
# The program has closed the FIFO by now, so the reader has its end.
_reader_ended() { ! kill -0 "$reader" 2>/dev/null; }
E2E_TIMEOUT=5 e2e_wait_until "the FIFO's reader to get its end" _reader_ended || kill "$reader" 2>/dev/null
wait "$reader" 2>/dev/null
e2e_expect_eq "export to a FIFO: the same bytes" "$(od -c "$reference")" "$(od -c "$E2E_DIR/from-pipe")"

# --- A full disk: the error stop names 101, ends with it, and the terminal
# comes back.
start "$PVTALLY"
export_to "/dev/full"
e2e_wait_end
e2e_expect_eq "export to a full disk: exit code" 101 "$(e2e_exit_code)"
e2e_expect_contains "export to a full disk: the error stop" "Error 101: disk write error (/dev/full: No space left on device)" "$(e2e_screen | tr -d '\n')"
e2e_expect_eq "export to a full disk: terminal settings" "$(e2e_stty_before)" "$(e2e_stty_after)"

# --- A name typed beyond ASCII is created in the locale's encoding.
start "$PVTALLY"
e2e_keys F1
e2e_wait_text "Export to filename:"
e2e_bytes 63 61 66 c3 a9 2e 74 78 74  # café.txt as the terminal sends it
e2e_wait_text "café.txt"
e2e_keys Enter
expect_list_goes_on "export to a name beyond ASCII"
e2e_expect_eq "export to a name beyond ASCII: the name in UTF-8" "$(od -c "$reference")" "$(od -c "$out/café.txt")"
e2e_expect_eq "export to a name beyond ASCII: no name in the code page" "" "$(ls "$out" | grep -a $'caf\x82')"

# --- A file-size limit half way through an export over an existing
# report: the error stop 101, the old report whole and nothing new beside
# it. The limit's signal is ignored, so the write itself fails.
printf 'kept\r\n' >"$out/OLD.TXT"
listing=$(ls -A "$out")
start bash -c 'trap "" XFSZ; ulimit -f 8; exec "$0"' "$PVTALLY"
export_to "old.txt"
e2e_wait_end
e2e_expect_eq "export under a file-size limit: exit code" 101 "$(e2e_exit_code)"
e2e_expect_contains "export under a file-size limit: the error stop" "Error 101: disk write error (OLD.TXT: File too large)" \
    "$(e2e_screen | tr -d '\n')"
e2e_expect_eq "export under a file-size limit: the old report whole" "kept" "$(tr -d '\r' <"$out/OLD.TXT")"
e2e_expect_eq "export under a file-size limit: nothing new beside it" "$listing" "$(ls -A "$out")"
e2e_expect_eq "export under a file-size limit: terminal settings" "$(e2e_stty_before)" "$(e2e_stty_after)"

# The same for --export, which needs no terminal: the limit's signal is
# the program's own to turn into the failed write.
printf 'kept\r\n' >"$out/BATCH.TXT"
listing=$(ls -A "$out")
(cd "$out" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" bash -c 'ulimit -f 8; exec "$0" --export BATCH.TXT' \
    "$PVTALLY" </dev/null >/dev/null 2>"$E2E_DIR/batch.err")
e2e_expect_eq "--export under a file-size limit: exit code" 101 "$?"
e2e_expect_eq "--export under a file-size limit: the error stop" \
    "pvtally: Error 101: disk write error (BATCH.TXT: File too large)" "$(cat "$E2E_DIR/batch.err")"
e2e_expect_eq "--export under a file-size limit: the old report whole" "kept" "$(tr -d '\r' <"$out/BATCH.TXT")"
e2e_expect_eq "--export under a file-size limit: nothing new beside it" "$listing" "$(ls -A "$out")"

# Standard output past a file-size limit is the same failed write, the
# error stop 101 with its reason, for every report and for the viewer's
# last screen written as text; never the end by the signal (153).
for report in --print "--export -" --csv --json; do
    # shellcheck disable=SC2086
    (cd "$out" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" bash -c 'ulimit -f 8; exec "$0" "$@"' \
        "$PVTALLY" $report </dev/null >"$E2E_DIR/limited" 2>"$E2E_DIR/batch.err")
    e2e_expect_eq "$report to a file past its size limit: exit code" 101 "$?"
    e2e_expect_eq "$report to a file past its size limit: the error stop" \
        "pvtally: Error 101: disk write error (standard output: File too large)" "$(cat "$E2E_DIR/batch.err")"
done
(cd "$out" && printf '\033' | env -i PATH="$PATH" LANG=C.UTF-8 TERM=xterm PARVOLO="$home" \
    bash -c 'ulimit -f 0; exec "$0" 2>"$1"' "$PVTALLY" "$E2E_DIR/batch.err" >"$E2E_DIR/limited")
e2e_expect_eq "the viewer's screen text past a size limit of 0: exit code" 101 "$?"

# --- A report replaced through a link: the link stays, the file it leads
# to holds the export and keeps its mode.
printf 'kept\r\n' >"$out/real.txt"
chmod 640 "$out/real.txt"
ln -s real.txt "$out/LINK.TXT"
start "$PVTALLY"
export_to "link.txt"
expect_list_goes_on "export through a link"
e2e_expect_eq "export through a link: still the link" "real.txt" "$(readlink "$out/LINK.TXT")"
e2e_expect_eq "export through a link: the export" "$(od -c "$reference")" "$(od -c "$out/real.txt")"
e2e_expect_eq "export through a link: the mode kept" 640 "$(stat -c %a "$out/real.txt")"

# --- A directory where no new file can be made, as the unprivileged user:
# its writable report is written in place.
mkdir "$out/RODIR"
printf 'kept\r\n' >"$out/RODIR/R.TXT"
chmod 666 "$out/RODIR/R.TXT"
chmod 555 "$out/RODIR"
start "${unprivileged[@]}" "$E2E_DIR/bin/pvtally"
export_to 'RODIR\R.TXT'
expect_list_goes_on "export in a closed directory"
e2e_expect_eq "export in a closed directory: written in place" "$(od -c "$reference")" "$(od -c "$out/RODIR/R.TXT")"
chmod 755 "$out/RODIR"

# --- A shared directory (sticky, as /tmp) and another user's writable
# report in it, as the unprivileged user: that user may write the report
# but not replace it, so it is written in place.
mkdir "$out/SHARED"
chmod 1777 "$out/SHARED"
printf 'kept\r\n' >"$out/SHARED/R.TXT"
chmod 666 "$out/SHARED/R.TXT"
if [ ${#unprivileged[@]} -gt 0 ]; then
    start "${unprivileged[@]}" "$E2E_DIR/bin/pvtally"
    export_to 'SHARED\R.TXT'
    expect_list_goes_on "export over another's file in a shared directory"
    e2e_expect_eq "export over another's file in a shared directory: written in place" "$(od -c "$reference")" \
        "$(od -c "$out/SHARED/R.TXT")"
    e2e_expect_eq "export over another's file in a shared directory: nothing beside it" "R.TXT" "$(ls -A "$out/SHARED")"
fi

e2e_finish

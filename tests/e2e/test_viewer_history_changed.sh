# The history changed under the viewer while it shows the lines it listed
# from it: any change (records appended, the history cut short, a record
# written over, even with its bytes as they were and the time of last write
# set back) is the error stop for a read error when a line is read from it
# again, with why on standard error, and never another line.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

home="$E2E_DIR/home"
work="$E2E_DIR/work"
mkdir -p "$work"
"$BIN_DIR/pvhome" --random 100000 --seed 3 --out "$home.orig" >/dev/null || e2e_fail "pvhome could not write the home"
records=100000

# view CHANGE: the viewer on a fresh copy of the home; CHANGE (a command)
# is run once the first screen is up, then End is typed.
view() {
    rm -rf "$home"
    cp -r "$home.orig" "$home"
    e2e_start "$work" PARVOLO="$home" -- bash -c 'exec "$0" 2>"$1"' "$PVTALLY" "$E2E_DIR/err"
    e2e_wait_text "F1 Export"
    "$@"
    e2e_keys End
}
last_entry() { e2e_screen | sed -n 21p | awk '{print $2}'; }

# Appended: no line of the new records, the stop.
view bash -c "head -c 2800 '$home.orig/BILLHIS.PV' >>'$home/BILLHIS.PV'"
e2e_wait_end
e2e_expect_eq "appended: exit code" 100 "$(e2e_exit_code)"
e2e_expect_contains "appended: the read error" "Error 100: disk read error ($home/BILLHIS.PV)" "$(e2e_screen)"
e2e_expect_contains "appended: why" "pvtally: BILLHIS.PV grew while it was shown" "$(cat "$E2E_DIR/err")"

# The last record written again as it was, its time of last write set
# back: nothing a line check sees, but a change all the same.
view bash -c "sleep 0.02; tail -c 28 '$home/BILLHIS.PV' >'$E2E_DIR/last'; touch -r '$home/BILLHIS.PV' '$E2E_DIR/stamp';
    dd if='$E2E_DIR/last' of='$home/BILLHIS.PV' bs=28 seek=$((records - 1)) conv=notrunc status=none;
    touch -r '$E2E_DIR/stamp' '$home/BILLHIS.PV'"
e2e_wait_end
e2e_expect_eq "written again as it was: exit code" 100 "$(e2e_exit_code)"
e2e_expect_contains "written again as it was: why" "pvtally: BILLHIS.PV changed while it was shown" \
    "$(cat "$E2E_DIR/err")"


# Cut to half: the lines at the end are gone; the stop's line is left on
# the screen, why on standard error.
view truncate -s $((records / 2 * 28)) "$home/BILLHIS.PV"
e2e_wait_end
e2e_expect_eq "cut short: exit code" 100 "$(e2e_exit_code)"
e2e_expect_contains "cut short: the read error" "Error 100: disk read error" "$(e2e_screen)"
e2e_expect_contains "cut short: why" "pvtally: BILLHIS.PV shrank while it was shown" "$(cat "$E2E_DIR/err")"

# The last record's number of files written over, in place.
view bash -c "printf '\\x7f\\x7f' | dd of='$home/BILLHIS.PV' bs=1 seek=$(((records - 1) * 28 + 20)) conv=notrunc status=none"
e2e_wait_end
e2e_expect_eq "written over: exit code" 100 "$(e2e_exit_code)"
e2e_expect_contains "written over: why" "pvtally: BILLHIS.PV changed while it was shown" "$(cat "$E2E_DIR/err")"

e2e_finish

# The run's own inputs are never written over: an export, by --export or
# by F1, whose name leads to the billing history or the setup file (as
# typed, in another case, through a link, by ./ or ../home/) is refused,
# says which it is, writes nothing and leaves both files byte for byte.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

home="$E2E_DIR/home"
e2e_demo_home "$home"
ln -s home/BILLHIS.PV "$E2E_DIR/history-link"
ln -s "$E2E_DIR/home/SETUP.PV" "$E2E_DIR/setup-link"
ln -s setup-link "$E2E_DIR/link-to-link"
history_sum=$(sha256sum <"$home/BILLHIS.PV")
setup_sum=$(sha256sum <"$home/SETUP.PV")

inputs_whole() {
    e2e_expect_eq "$1: the history byte for byte" "$history_sum" "$(sha256sum <"$home/BILLHIS.PV")"
    e2e_expect_eq "$1: the setup file byte for byte" "$setup_sum" "$(sha256sum <"$home/SETUP.PV")"
    e2e_expect_eq "$1: nothing new in the home" "BILLHIS.PV SETUP.PV" "$(ls -A "$home" | tr '\n' ' ' | sed 's/ $//')"
}

# HOME DIR NAME WHICH: --export NAME, run in DIR on HOME, is refused as
# WHICH input, and both inputs stay whole.
expect_export_refused() {
    local run_home=$1 dir=$2 name=$3 which=$4 status=0
    (cd "$dir" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$run_home" setsid "$PVTALLY" --export "$name" \
        </dev/null >/dev/null 2>"$E2E_DIR/err") || status=$?
    e2e_expect_eq "--export $name: exit code" 1 "$status"
    e2e_expect_eq "--export $name: why" "pvtally: cannot create $name: it is $which" "$(cat "$E2E_DIR/err")"
    inputs_whole "--export $name"
}

# Each row: the directory the run stands in, the name, and which file.
# --export takes a Linux path as it is written, so another case names
# another file there.
rows=(
    "$home|BILLHIS.PV|the billing history"
    "$E2E_DIR|history-link|the billing history"
    "$home|./BILLHIS.PV|the billing history"
    "$home|../home/BILLHIS.PV|the billing history"
    "$home|SETUP.PV|the setup file"
    "$E2E_DIR|link-to-link|the setup file"
    "$E2E_DIR|home/../home/./SETUP.PV|the setup file"
)

for row in "${rows[@]}"; do
    IFS='|' read -r dir name which <<<"$row"
    expect_export_refused "$home" "$dir" "$name" "$which"
done

# F1 takes DOS names: "\" for "/", and any case.
f1_rows=(
    "$home|BILLHIS.PV|the billing history"
    "$home|billhis.pv|the billing history"
    "$E2E_DIR|HISTORY-LINK|the billing history"
    "$home|.\Setup.Pv|the setup file"
    "$home|..\\HOME\\setup.pv|the setup file"
)
for row in "${f1_rows[@]}"; do
    IFS='|' read -r dir name which <<<"$row"
    e2e_start "$dir" PARVOLO="$home" -- "$PVTALLY"
    e2e_wait_text "F1 Export"
    e2e_keys F1
    e2e_wait_text "Export to filename:"
    e2e_type "$name"
    e2e_keys Enter
    e2e_wait_text "Cannot create $name: it is $which"
    e2e_expect_eq "F1 $name: the bell" 1 "$(e2e_bell_flag)"
    e2e_keys Escape
    e2e_wait_end
    e2e_expect_eq "F1 $name: exit code" 0 "$(e2e_exit_code)"
    inputs_whole "F1 $name"
done

# A name the case-blind lookup would take for an input, which a later run
# would read as it: refused though it does not exist yet, as typed or
# through a link that leads to it, and in a home of lower-case names too.
ln -s "$home/billhis.pv" "$E2E_DIR/dangling-link"
lower="$E2E_DIR/lower"
mkdir -p "$lower"
cp "$home/BILLHIS.PV" "$lower/billhis.pv"
cp "$home/SETUP.PV" "$lower/setup.pv"
case_rows=(
    "$home|$home|$home/billhis.pv|the billing history"
    "$home|$home|$home/Setup.pv|the setup file"
    "$home|$home|$E2E_DIR/dangling-link|the billing history"
    "$lower|$lower|$lower/SETUP.PV|the setup file"
    "$lower|$E2E_DIR|lower/BILLHIS.PV|the billing history"
)
for row in "${case_rows[@]}"; do
    IFS='|' read -r run_home dir name which <<<"$row"
    expect_export_refused "$run_home" "$dir" "$name" "$which"
    e2e_expect_eq "--export $name: the lower-case home as it was" "billhis.pv setup.pv" \
        "$(ls -A "$lower" | tr '\n' ' ' | sed 's/ $//')"
done

# A home that holds an input under two cases: the lookup would take one
# without a word, so the run stops and names both, with the screen or not.
twice="$E2E_DIR/twice"
e2e_demo_home "$twice"
cp "$twice/BILLHIS.PV" "$twice/billhis.pv"
both="pvtally: more than one BILLHIS.PV in the home: $twice/BILLHIS.PV, $twice/billhis.pv"
status=0
e2e_batch "$twice" "$E2E_DIR" --print || status=$?
e2e_expect_eq "two histories, --print: exit code" 1 "$status"
e2e_expect_eq "two histories, --print: why" "$both" "$(cat "$E2E_DIR/err")"
e2e_expect_eq "two histories, --print: nothing listed" "" "$(cat "$E2E_DIR/out")"
e2e_start "$E2E_DIR" PARVOLO="$twice" -- bash -c 'exec "$0" 2>"$1"' "$PVTALLY" "$E2E_DIR/err"
e2e_wait_end
e2e_expect_eq "two histories, the viewer: exit code" 1 "$(e2e_exit_code)"
e2e_expect_contains "two histories, the viewer: the screen" "more than one BILLHIS.PV" "$(e2e_screen)"
e2e_expect_eq "two histories, the viewer: why" "$both" "$(cat "$E2E_DIR/err")"
mv "$twice/billhis.pv" "$twice/setup.pv"
status=0
e2e_batch "$twice" "$E2E_DIR" --print || status=$?
e2e_expect_eq "two setup files: exit code" 1 "$status"
e2e_expect_eq "two setup files: why" \
    "pvtally: more than one SETUP.PV in the home: $twice/SETUP.PV, $twice/setup.pv" "$(cat "$E2E_DIR/err")"

# F1's name found on disk in another case: the outcome names that file.
mkdir -p "$E2E_DIR/cased"
echo old >"$E2E_DIR/cased/REPORT.TXT"
e2e_start "$E2E_DIR/cased" PARVOLO="$home" -- "$PVTALLY"
e2e_wait_text "F1 Export"
e2e_keys F1
e2e_wait_text "Export to filename:"
e2e_type "report.txt"
e2e_keys Enter
e2e_wait_text "Exported"
e2e_expect_contains "F1 report.txt: the file on disk" "lines to REPORT.TXT" "$(e2e_screen | sed -n 25p)"
e2e_keys Escape
e2e_wait_end
e2e_expect_eq "F1 report.txt: the one file" "REPORT.TXT" "$(ls -A "$E2E_DIR/cased")"

# Another file of the same name elsewhere is no input: it is written.
mkdir -p "$E2E_DIR/elsewhere"
(cd "$E2E_DIR/elsewhere" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" setsid "$PVTALLY" --export BILLHIS.PV \
    </dev/null >/dev/null 2>"$E2E_DIR/err")
e2e_expect_eq "--export to another BILLHIS.PV: exit code" 0 "$?"
e2e_expect_eq "--export to another BILLHIS.PV: silent" "" "$(cat "$E2E_DIR/err")"
[ -s "$E2E_DIR/elsewhere/BILLHIS.PV" ] || e2e_fail "--export to another BILLHIS.PV: nothing written"
inputs_whole "--export to another BILLHIS.PV"

# Standard output that the shell leads to an input, appended to or written
# in place: refused before a byte of the report, whichever report it is,
# and of the viewer's screen, which keys from no terminal (/M3 alone) end
# as text there.
for target in "BILLHIS.PV|the billing history" "SETUP.PV|the setup file"; do
    IFS='|' read -r name which <<<"$target"
    for report in --print --csv --json --by-node --by-month "--export -" "/M3"; do
        for redirect in '>>' '1<>'; do
            row="$report $redirect$name"
            status=0
            # shellcheck disable=SC2086 # the report's words apart
            (cd "$home" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" setsid bash -c \
                'exec "$0" "${@:2}" '"$redirect"'"$1"' "$PVTALLY" "$name" $report </dev/null 2>"$E2E_DIR/err") || status=$?
            e2e_expect_eq "$row: exit code" 1 "$status"
            e2e_expect_eq "$row: why" "pvtally: cannot write standard output: it is $which" "$(cat "$E2E_DIR/err")"
            inputs_whole "$row"
        done
    done
done

# Standard error that the shell leads to an input, appended to or written
# in place, by the name or through a link: once the inputs are open the
# run ends with 1 and says nothing more, though a report, an export, the
# viewer's last screen or a stop on a bad address would follow.
ln -s home/BILLHIS.PV "$E2E_DIR/history-link-for-errors"
ln -s "$home/SETUP.PV" "$E2E_DIR/setup-link-for-errors"
for target in "BILLHIS.PV" "SETUP.PV" "../history-link-for-errors" "../setup-link-for-errors"; do
    for run in --print "--export $E2E_DIR/export.txt" "/M3" "--csv 9:9/x" "9:9/x"; do
        for redirect in '2>>' '2<>'; do
            row="$run $redirect$target"
            rm -f "$E2E_DIR/export.txt"
            status=0
            # shellcheck disable=SC2086 # the run's words apart
            (cd "$home" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" setsid bash -c \
                'exec "$0" "${@:2}" '"$redirect"'"$1"' "$PVTALLY" "$target" $run </dev/null >"$E2E_DIR/out") ||
                status=$?
            e2e_expect_eq "$row: exit code" 1 "$status"
            e2e_expect_eq "$row: nothing on standard output" "" "$(cat "$E2E_DIR/out")"
            [ -e "$E2E_DIR/export.txt" ] && e2e_fail "$row: the export was made"
            inputs_whole "$row"
        done
    done
done
# The viewer in a terminal: the screen comes and goes, the status says it.
e2e_start "$home" PARVOLO="$home" -- bash -c 'exec "$0" 2>>BILLHIS.PV' "$PVTALLY"
e2e_wait_end
e2e_expect_eq "the viewer 2>>BILLHIS.PV: exit code" 1 "$(e2e_exit_code)"
inputs_whole "the viewer 2>>BILLHIS.PV"
# F2 opens the history again, which may now be another file: one that
# standard error was led to before it took the history's name.
swapped="$E2E_DIR/swapped"
e2e_demo_home "$swapped"
: >"$E2E_DIR/next-history"
e2e_start "$swapped" PARVOLO="$swapped" -- bash -c 'exec "$0" 2>>"$1"' "$PVTALLY" "$E2E_DIR/next-history"
e2e_wait_text "F1 Export"
cat "$swapped/BILLHIS.PV" >>"$E2E_DIR/next-history"
mv "$E2E_DIR/next-history" "$swapped/BILLHIS.PV"
next_sum=$(sha256sum <"$swapped/BILLHIS.PV")
e2e_keys F2
e2e_wait_text " Select "
e2e_keys Enter Enter
e2e_wait_end
e2e_expect_eq "F2 on a history that standard error leads to: exit code" 1 "$(e2e_exit_code)"
e2e_expect_eq "F2 on a history that standard error leads to: the history byte for byte" "$next_sum" \
    "$(sha256sum <"$swapped/BILLHIS.PV")"

# Standard error elsewhere still hears what the run has to say.
status=0
(cd "$home" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" setsid "$PVTALLY" --print 9:9/x \
    </dev/null >/dev/null 2>>"$E2E_DIR/err-appended") || status=$?
e2e_expect_eq "--print 9:9/x 2>>elsewhere: exit code" 1 "$status"
e2e_expect_eq "--print 9:9/x 2>>elsewhere: why" "pvtally: Incorrect nodenumber: 9:9/x" "$(cat "$E2E_DIR/err-appended")"

# A closed standard output is no input, though the history opened next
# takes its number: the report's write fails and says so.
status=0
(cd "$home" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" setsid "$PVTALLY" --print \
    </dev/null >&- 2>"$E2E_DIR/err") || status=$?
e2e_expect_eq "--print >&-: exit code" 101 "$status"
e2e_expect_eq "--print >&-: why" "pvtally: Error 101: disk write error (standard output: Bad file descriptor)" \
    "$(cat "$E2E_DIR/err")"
inputs_whole "--print >&-"

e2e_finish

# Failures that say why, without the screen: a history or setup file that
# cannot be read names its Linux path and the reason; a PARVOLO too long
# to name a file says so. The screen's own texts are the other tests'.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# A root run reads any file, so the unreadable rows run as nobody.
e2e_prepare_unprivileged
unprivileged=("${E2E_UNPRIVILEGED[@]}")

# ROW HOME EXPECTED [--nobody]: --print, standard input closed; exit code 1
# and EXPECTED as the one line on standard error.
expect_reason() {
    local row=$1 home=$2 expected=$3
    local -a runner=("$PVTALLY")
    [ "${4:-}" = --nobody ] && runner=("${unprivileged[@]}" "$E2E_DIR/bin/pvtally")
    local status=0
    (cd "$E2E_DIR" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" ASAN_OPTIONS=detect_leaks=0 \
        "${runner[@]}" --print </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err") || status=$?
    e2e_expect_eq "$row: exit code" 1 "$status"
    e2e_expect_eq "$row: why" "pvtally: $expected" "$(cat "$E2E_DIR/err")"
    e2e_expect_eq "$row: nothing on standard output" "" "$(cat "$E2E_DIR/out")"
}

home="$E2E_DIR/home"

if [ ${#unprivileged[@]} -gt 0 ]; then
    e2e_fresh_demo_home "$home"
    chmod 000 "$home/BILLHIS.PV"
    expect_reason "an unreadable history" "$home" "Cannot find $home/BILLHIS.PV: Permission denied" --nobody
    e2e_fresh_demo_home "$home"
    chmod 000 "$home/SETUP.PV"
    expect_reason "an unreadable setup file" "$home" "Cannot open $home/SETUP.PV: Permission denied" --nobody
else
    e2e_skip_part "an unreadable setup file: not root, so no other user to meet it"
fi

e2e_fresh_demo_home "$home"
rm "$home/BILLHIS.PV"
mkdir "$home/BILLHIS.PV"
expect_reason "a history that is a directory" "$home" "Cannot find $home/BILLHIS.PV: Is a directory"

e2e_fresh_demo_home "$home"
rm "$home/BILLHIS.PV"
mkfifo "$home/BILLHIS.PV"
expect_reason "a history that is a FIFO" "$home" "Cannot find $home/BILLHIS.PV: not a regular file"

e2e_fresh_demo_home "$home"
ln -sf /dev/zero "$home/BILLHIS.PV"
expect_reason "a history that is /dev/zero" "$home" "Cannot find $home/BILLHIS.PV: not a regular file"

e2e_fresh_demo_home "$home"
rm "$home/BILLHIS.PV"
expect_reason "no history" "$home" "Cannot find $home/billhis.pv: No such file or directory"

e2e_fresh_demo_home "$home"
truncate -s 13799 "$home/SETUP.PV"
expect_reason "a short setup file" "$home" "Cannot read $home/SETUP.PV: too short"

# A whole home there, which the program cannot name in its 255 characters.
long="$E2E_DIR/$(printf 'd%.0s' $(seq 1 120))/$(printf 'e%.0s' $(seq 1 120))/f"
mkdir -p "$(dirname "$long")"
e2e_fresh_demo_home "$long"
expect_reason "a PARVOLO longer than 255 characters" "$long" "PARVOLO is longer than 255 characters"
# The same home given by --home, over a PARVOLO that would do: the option
# is named.
status=0
(cd "$E2E_DIR" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$E2E_DEMO" ASAN_OPTIONS=detect_leaks=0 \
    "$PVTALLY" --print --home "$long" </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err") || status=$?
e2e_expect_eq "a --home longer than 255 characters: exit code" 1 "$status"
e2e_expect_eq "a --home longer than 255 characters: why" "pvtally: --home is longer than 255 characters" \
    "$(cat "$E2E_DIR/err")"

# A home whose name holds a byte that is no UTF-8: in a UTF-8 locale the
# code page would make it another name, here that of a home beside it, so
# it is refused by where it came from.
latin1="$E2E_DIR/caf"$'\xe9'
e2e_fresh_demo_home "$latin1"
e2e_fresh_demo_home "$E2E_DIR/cafΘ"
rm "$E2E_DIR/cafΘ/BILLHIS.PV"
expect_reason "a PARVOLO that is no UTF-8" "$latin1" "PARVOLO is no UTF-8 name the code page keeps: $E2E_DIR/caf\\xE9"
status=0
(cd "$E2E_DIR" && env -i PATH="$PATH" LANG=C.UTF-8 ASAN_OPTIONS=detect_leaks=0 "$PVTALLY" --print --home "$latin1" \
    </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err") || status=$?
e2e_expect_eq "a --home that is no UTF-8: exit code" 1 "$status"
e2e_expect_eq "a --home that is no UTF-8: why" "pvtally: --home is no UTF-8 name the code page keeps: $E2E_DIR/caf\\xE9" \
    "$(cat "$E2E_DIR/err")"

# HOME EXPECTED ARG...: the same with --home HOME given and a PARVOLO far
# too long beside it, which --home leaves unread.
expect_home_reason() {
    local row=$1 home=$2 expected=$3
    local status=0
    (cd "$E2E_DIR" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$long" "$PVTALLY" --home "$home" --print \
        </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err") || status=$?
    e2e_expect_eq "$row: exit code" 1 "$status"
    e2e_expect_eq "$row: why" "pvtally: $expected" "$(cat "$E2E_DIR/err")"
}
e2e_fresh_demo_home "$home"
rm "$home/BILLHIS.PV"
expect_home_reason "--home without a history, PARVOLO too long" "$home" \
    "Cannot find $home/billhis.pv: No such file or directory"
expect_home_reason "an --home longer than 255 characters" "$long" "--home is longer than 255 characters"
# A home that Linux takes, but whose files' names pass the program's 255
# characters: that is the reason, not the system's.
fits=$E2E_DIR/$(printf 'g%.0s' $(seq 1 100))/$(printf 'h%.0s' $(seq 1 $((250 - ${#E2E_DIR} - 102))))
mkdir -p "$fits"
e2e_fresh_demo_home "$fits"
expect_home_reason "a home whose names pass 255 characters" "$fits" \
    "Cannot open $fits/SETUP.PV: longer than the 255 characters a name may have"

# The viewer on a terminal: a history it cannot read stops it with the
# message on the screen and, once the terminal is back, the path and why
# on standard error.
viewer_reason() {
    local row=$1 expected=$2
    e2e_start "$E2E_DIR" PARVOLO="$home" -- bash -c 'err=$1; shift; exec "$@" 2>"$err"' - "$E2E_DIR/err" "${@:3}"
    e2e_wait_end
    e2e_expect_eq "$row, the viewer: exit code" 1 "$(e2e_exit_code)"
    e2e_expect_contains "$row, the viewer: the screen" "Cannot find $home\\BILLHIS.PV" "$(e2e_screen)"
    e2e_expect_eq "$row, the viewer: why" "pvtally: $expected" "$(cat "$E2E_DIR/err")"
}
e2e_fresh_demo_home "$home"
rm "$home/BILLHIS.PV"
mkdir "$home/BILLHIS.PV"
viewer_reason "a history that is a directory" "Cannot find $home/BILLHIS.PV: Is a directory" "$PVTALLY"
rmdir "$home/BILLHIS.PV"
mkfifo "$home/BILLHIS.PV"
viewer_reason "a history that is a FIFO" "Cannot find $home/BILLHIS.PV: not a regular file" "$PVTALLY"
if [ ${#unprivileged[@]} -gt 0 ]; then
    e2e_fresh_demo_home "$home"
    chmod 000 "$home/BILLHIS.PV"
    viewer_reason "an unreadable history" "Cannot find $home/BILLHIS.PV: Permission denied" \
        "${unprivileged[@]}" "$E2E_DIR/bin/pvtally"
fi

e2e_finish

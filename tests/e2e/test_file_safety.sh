# The operator's files, on the real binary: a link planted by another user
# is refused where the kernel refuses it; a replaced report is synced
# before its rename and its directory after; it keeps its access-control
# list and extended attributes; a file with two names is written in place;
# a history cut short while it is read ends in failure.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

home="$E2E_DIR/home"
e2e_demo_home "$home"
out="$E2E_DIR/out"
mkdir -p "$out"

# --export in out, without a terminal; its exit code in $status, its
# standard error in $E2E_DIR/err.
status=0
export_report() {
    status=0
    (cd "$out" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" ASAN_OPTIONS=detect_leaks=0 "$@") \
        </dev/null >/dev/null 2>"$E2E_DIR/err" || status=$?
}
export_report "$PVTALLY" --export reference.txt
reference="$out/reference.txt"
e2e_expect_eq "the reference export" 0 "$status"

# --- Synced before the rename, and the directory after it.
printf 'old\r\n' >"$out/REPORT.TXT"
if ! strace -o /dev/null true 2>/dev/null; then
    e2e_skip_part "sync before rename: strace cannot trace here, so their order is not seen"
else
    export_report strace -f -y -o "$E2E_DIR/trace" -e trace=fsync,fdatasync,rename,renameat,renameat2 \
        "$PVTALLY" --export REPORT.TXT
    e2e_expect_eq "synced replace: exit code" 0 "$status"
    e2e_expect_eq "synced replace: the export" "$(od -c "$reference")" "$(od -c "$out/REPORT.TXT")"
    line_of() { grep -n -E "$1" "$E2E_DIR/trace" | head -n 1 | cut -d: -f1; }
    new_synced=$(line_of 'f(data)?sync\([0-9]+<[^>]*/\.pvtally-[A-Za-z0-9]{6}>\) = 0')
    renamed=$(line_of 'rename(at2?)?\(.*"\.pvtally-[A-Za-z0-9]{6}".*"REPORT\.TXT".*= 0')
    directory_synced=$(line_of "fsync\([0-9]+<$out>\) = 0")
    if [ -z "$new_synced" ] || [ -z "$renamed" ] || [ -z "$directory_synced" ]; then
        e2e_fail "synced replace: a sync or the rename is missing from the trace:"
        cat "$E2E_DIR/trace" >&2
    else
        [ "$new_synced" -lt "$renamed" ] || e2e_fail "synced replace: the new file is synced after the rename"
        [ "$renamed" -lt "$directory_synced" ] || e2e_fail "synced replace: the directory is synced before the rename"
    fi
fi

# --- An access-control list and an extended attribute stay with the
# report, and so does its mode: 640 with user 54321 rw, which shows as 660.
printf 'old\r\n' >"$out/LISTED.TXT"
chmod 640 "$out/LISTED.TXT"
if ! setfacl -m u:54321:rw "$out/LISTED.TXT" 2>/dev/null || ! setfattr -n user.billing -v december "$out/LISTED.TXT" 2>/dev/null; then
    e2e_skip_part "the kept access-control list: this file system keeps none, or no user attribute, here"
else
    list_before=$(getfacl -cp "$out/LISTED.TXT")
    attributes_before=$(getfattr -d "$out/LISTED.TXT" | grep -v '^#')
    mode_before=$(stat -c %a "$out/LISTED.TXT")
    export_report "$PVTALLY" --export LISTED.TXT
    e2e_expect_eq "list kept: exit code" 0 "$status"
    e2e_expect_eq "list kept: the export" "$(od -c "$reference")" "$(od -c "$out/LISTED.TXT")"
    e2e_expect_eq "list kept: the list" "$list_before" "$(getfacl -cp "$out/LISTED.TXT")"
    e2e_expect_contains "list kept: the named user's entry" "user:54321:rw-" "$(getfacl -cp "$out/LISTED.TXT")"
    e2e_expect_eq "list kept: the attribute" "$attributes_before" "$(getfattr -d "$out/LISTED.TXT" | grep -v '^#')"
    e2e_expect_eq "list kept: the mode" "$mode_before" "$(stat -c %a "$out/LISTED.TXT")"
fi

# --- A report with two names: both see the new report, as after ">".
printf 'old\r\n' >"$out/FIRST.TXT"
ln "$out/FIRST.TXT" "$out/SECOND.TXT"
export_report "$PVTALLY" --export FIRST.TXT
e2e_expect_eq "two names: exit code" 0 "$status"
e2e_expect_eq "two names: the first" "$(od -c "$reference")" "$(od -c "$out/FIRST.TXT")"
e2e_expect_eq "two names: the second" "$(od -c "$reference")" "$(od -c "$out/SECOND.TXT")"
e2e_expect_eq "two names: still one file" "$(stat -c %i "$out/FIRST.TXT")" "$(stat -c %i "$out/SECOND.TXT")"

# --- A history cut to a third while --print writes it: the program, held
# by the full pipe after its first lines, finds the end too soon and fails.
long="$E2E_DIR/long"
"$BIN_DIR/pvhome" --random 400000 --seed 5 --out "$long" >/dev/null || e2e_fail "pvhome could not write the long home"
size=$(stat -c %s "$long/BILLHIS.PV")
(cd "$E2E_DIR" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$long" ASAN_OPTIONS=detect_leaks=0 "$PVTALLY" --print \
    </dev/null 2>"$E2E_DIR/err"; echo $? >"$E2E_DIR/print.exit") |
    { head -c 1 >/dev/null; truncate -s $((size / 3)) "$long/BILLHIS.PV"; cat >/dev/null; }
e2e_expect_eq "history cut short: exit code" 100 "$(cat "$E2E_DIR/print.exit")"
e2e_expect_contains "history cut short: the read error" "Error 100: disk read error" "$(cat "$E2E_DIR/err")"
e2e_expect_contains "history cut short: why" "pvtally: $long/BILLHIS.PV shrank while it was read" "$(cat "$E2E_DIR/err")"

# --- A link that one user planted in a shared directory, leading to a
# file of a second: the kernel lets that user neither follow it nor create
# where a dangling one leads, and neither does an export of theirs, by its
# name or through the case-blind lookup. The kernel's setting is turned on
# for the test where it is off, under a lock that a parallel run of this
# test takes too, and set back.
free_uid() {
    local uid=$1
    while getent passwd "$uid" >/dev/null || getent group "$uid" >/dev/null; do uid=$((uid + 1)); done
    echo "$uid"
}
setting=/proc/sys/fs/protected_symlinks
former_setting=
set_back() {
    [ -n "$former_setting" ] && echo "$former_setting" >"$setting"
    former_setting=
}
trap 'set_back; e2e_cleanup' EXIT

planted_link_rows() {
    local planter victim
    planter=$(free_uid 54330)
    victim=$(free_uid $((planter + 1)))
    local as_victim=(setpriv --reuid="$victim" --regid="$victim" --clear-groups --)
    e2e_prepare_unprivileged
    chmod -R a+rX "$home"
    mkdir -p "$E2E_DIR/victim" "$E2E_DIR/shared"
    chmod 1777 "$E2E_DIR/shared"
    printf 'precious\n' >"$E2E_DIR/victim/precious.txt"
    chown -R "$victim:$victim" "$E2E_DIR/victim"
    ln -s "$E2E_DIR/victim/precious.txt" "$E2E_DIR/shared/report.txt"
    ln -s "$E2E_DIR/victim/made.txt" "$E2E_DIR/shared/ahead.txt"
    chown -h "$planter:$planter" "$E2E_DIR/shared/report.txt" "$E2E_DIR/shared/ahead.txt"

    if "${as_victim[@]}" sh -c "echo x >'$E2E_DIR/shared/report.txt'" 2>/dev/null; then
        e2e_fail "planted link: the kernel let the second user write through it"
        return
    fi
    local name
    for name in report.txt ahead.txt; do
        status=0
        (cd "$E2E_DIR/shared" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" "${as_victim[@]}" \
            "$E2E_DIR/bin/pvtally" --export "$name") </dev/null >/dev/null 2>"$E2E_DIR/err" || status=$?
        e2e_expect_eq "planted link $name: exit code" 1 "$status"
        e2e_expect_contains "planted link $name: why" "cannot create $name: Permission denied" "$(cat "$E2E_DIR/err")"
    done
    # F1 with the name in capitals: not the planted link in lower case, but
    # a new file of the user's own.
    e2e_start "$E2E_DIR/shared" PARVOLO="$home" -- "${as_victim[@]}" "$E2E_DIR/bin/pvtally"
    e2e_wait_text "F1 Export"
    e2e_keys F1
    e2e_wait_text "Export to filename:"
    e2e_type "REPORT.TXT"
    e2e_keys Enter
    e2e_wait_text "lines to REPORT.TXT"
    e2e_keys Escape
    e2e_wait_end
    e2e_expect_eq "planted link by F1: a new file of the user's own" "$victim" "$(stat -c %u "$E2E_DIR/shared/REPORT.TXT")"
    e2e_expect_eq "planted link by F1: the new file" "$(od -c "$reference")" "$(od -c "$E2E_DIR/shared/REPORT.TXT")"

    e2e_expect_eq "planted link: the second user's file untouched" "precious" "$(cat "$E2E_DIR/victim/precious.txt")"
    [ -e "$E2E_DIR/victim/made.txt" ] && e2e_fail "planted link: a file was made where the dangling link leads"
    e2e_expect_eq "planted link: still a link" "$E2E_DIR/victim/precious.txt" "$(readlink "$E2E_DIR/shared/report.txt")"
}

if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null; then
    e2e_skip_part "planted links: they need root, to act as two other users"
else
    exec {lock}<"$setting"
    flock -x -w 60 "$lock" || e2e_fail "planted link: the kernel's setting stayed locked"
    if [ "$(cat "$setting")" != 1 ]; then
        former_setting=$(cat "$setting")
        echo 1 >"$setting" 2>/dev/null || former_setting=
    fi
    if [ "$(cat "$setting")" != 1 ]; then
        e2e_skip_part "planted links: fs.protected_symlinks is off and cannot be turned on here"
    else
        planted_link_rows
    fi
    set_back
    exec {lock}<&-
fi

e2e_finish

# The history is never written, whatever the timing: another user swaps a
# link in a shared sticky directory between a decoy and the history while
# the operator runs --export to that link, again and again. Whichever file
# the name leads to when the check looks and when the system opens it, the
# history stays byte for byte, with one name and with two, and no run says
# it wrote it. The kernel's fs.protected_symlinks is left as it is: where it
# is on (another test may turn it on for a while), the kernel itself
# refuses the link, Permission denied, which is as good.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

runs=${PVTALLY_RACE_RUNS:-1000}

if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null; then
    e2e_skip "two other users are needed, which only root with setpriv can become"
fi

# Two user ids that no account and no file of the test's has: the
# operator and the other user of the shared directory.
free_uids=()
for uid in $(seq 61000 61999); do
    getent passwd "$uid" >/dev/null || getent group "$uid" >/dev/null || free_uids+=("$uid")
    [ ${#free_uids[@]} -eq 2 ] && break
done
if [ ${#free_uids[@]} -lt 2 ]; then
    e2e_skip "no two unused user ids between 61000 and 61999"
fi
operator=${free_uids[0]}
other=${free_uids[1]}
as_user() {
    local uid=$1
    shift
    setpriv --reuid="$uid" --regid="$uid" --clear-groups -- "$@"
}

chmod 755 "$E2E_DIR"
mkdir -p "$E2E_DIR/bin"
cp "$PVTALLY" "$E2E_DIR/bin/pvtally"
chmod 755 "$E2E_DIR/bin" "$E2E_DIR/bin/pvtally"

home="$E2E_DIR/home"
shared="$E2E_DIR/shared"
e2e_demo_home "$home"
mkdir -p "$shared"
chown -R "$operator:$operator" "$home"
chmod 1777 "$shared"
as_user "$operator" touch "$shared/decoy"
history_sum=$(sha256sum <"$home/BILLHIS.PV")
setup_sum=$(sha256sum <"$home/SETUP.PV")

# The other user's swaps, as fast as renames go, until it is ended.
setpriv --reuid="$other" --regid="$other" --clear-groups -- perl -e '
    my ($dir, $decoy, $history) = @ARGV;
    for (my $i = 0; ; ++$i) {
        my $target = $i % 2 ? $history : $decoy;
        symlink($target, "$dir/.swap") or next;
        rename("$dir/.swap", "$dir/report.txt");
    }' "$shared" "$shared/decoy" "$home/BILLHIS.PV" &
swapper=$!
# Runs start once the link is there: before, an export would make the
# name anew, and the sticky directory then refuses its rename over the
# other user's link (Error 5), which is no race of theirs.
for _ in $(seq 1 500); do
    [ -L "$shared/report.txt" ] && break
    sleep 0.01
done
[ -L "$shared/report.txt" ] || e2e_fail "the other user's link never came"

# RUNS LABEL: the runs, each checked; counts what they ended with.
race() {
    local count=$1 label=$2 i status
    local -A endings=()
    for ((i = 0; i < count; i++)); do
        status=0
        (cd "$E2E_DIR" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" ASAN_OPTIONS=detect_leaks=0 \
            setpriv --reuid="$operator" --regid="$operator" --clear-groups -- "$E2E_DIR/bin/pvtally" \
            --export "$shared/report.txt" </dev/null >/dev/null 2>"$E2E_DIR/err") || status=$?
        endings[$status]=$((${endings[$status]:-0} + 1))
        if [ "$(sha256sum <"$home/BILLHIS.PV")" != "$history_sum" ]; then
            e2e_fail "$label: run $i (exit $status) wrote the history: $(cat "$E2E_DIR/err")"
            cp "$E2E_DEMO/BILLHIS.PV" "$home/BILLHIS.PV"
        fi
        case $status in
            0) ;;
            1) grep -q -e "it is the billing history" -e "Permission denied" "$E2E_DIR/err" ||
                e2e_fail "$label: run $i refused for another reason: $(cat "$E2E_DIR/err")" ;;
            *) e2e_fail "$label: run $i ended with $status: $(cat "$E2E_DIR/err")" ;;
        esac
    done
    echo "$label: $count runs, by exit status: $(for s in "${!endings[@]}"; do printf '%s:%s ' "$s" "${endings[$s]}"; done)" >&2
}

race $((runs / 2)) "one name"
# A second name for the history: it cannot be replaced, only written in place.
ln "$home/BILLHIS.PV" "$home/second.pv"
race $((runs - runs / 2)) "two names"

kill "$swapper"
wait "$swapper" 2>/dev/null
e2e_expect_eq "the setup file byte for byte" "$setup_sum" "$(sha256sum <"$home/SETUP.PV")"
e2e_expect_eq "the history's two names, one file" "$(stat -c %i "$home/BILLHIS.PV")" "$(stat -c %i "$home/second.pv")"
e2e_expect_eq "nothing new in the home" "BILLHIS.PV SETUP.PV second.pv" "$(ls -A "$home" | tr '\n' ' ' | sed 's/ $//')"
echo "fs.protected_symlinks: $(cat /proc/sys/fs/protected_symlinks 2>/dev/null || echo unknown)" >&2

e2e_finish

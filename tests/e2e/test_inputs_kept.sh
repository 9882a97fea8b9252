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
    status=0
    (cd "$dir" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" setsid "$PVTALLY" --export "$name" \
        </dev/null >/dev/null 2>"$E2E_DIR/err") || status=$?
    e2e_expect_eq "--export $name: exit code" 1 "$status"
    e2e_expect_eq "--export $name: why" "pvtally: cannot create $name: it is $which" "$(cat "$E2E_DIR/err")"
    inputs_whole "--export $name"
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

# Another file of the same name elsewhere is no input: it is written.
mkdir -p "$E2E_DIR/elsewhere"
(cd "$E2E_DIR/elsewhere" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" setsid "$PVTALLY" --export BILLHIS.PV \
    </dev/null >/dev/null 2>"$E2E_DIR/err")
e2e_expect_eq "--export to another BILLHIS.PV: exit code" 0 "$?"
e2e_expect_eq "--export to another BILLHIS.PV: silent" "" "$(cat "$E2E_DIR/err")"
[ -s "$E2E_DIR/elsewhere/BILLHIS.PV" ] || e2e_fail "--export to another BILLHIS.PV: nothing written"
inputs_whole "--export to another BILLHIS.PV"

e2e_finish

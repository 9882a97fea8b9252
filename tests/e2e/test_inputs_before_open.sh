# A standard stream that the shell led to an input gets nothing, also from
# a run that ends before the inputs are open: a usage error, a bad month,
# a missing or short setup file, a history in two cases, a refused home,
# --help, the viewer's last screen. By the input's name, through a link, or
# by a name in another case (which the shell makes, and which the lookup
# would take for the input): the inputs stay byte for byte, the new name
# stays empty, the status is 1. Led to another file instead, the stream
# gets what it gets through a pipe, and the status is the run's own.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# The homes, each with what its row needs.
plain="$E2E_DIR/plain"
e2e_demo_home "$plain"
no_setup="$E2E_DIR/no-setup"
mkdir -p "$no_setup" && cp "$E2E_DEMO/BILLHIS.PV" "$no_setup/"
short_setup="$E2E_DIR/short-setup"
e2e_demo_home "$short_setup"
truncate -s 100 "$short_setup/SETUP.PV"
two_cases="$E2E_DIR/two-cases"
e2e_demo_home "$two_cases"
cp "$E2E_DEMO/BILLHIS.PV" "$two_cases/Billhis.pv"
# Longer than the 255 characters a home may have: refused before it is read.
long_home="$E2E_DIR/$(printf 'a%.0s' {1..100})/$(printf 'b%.0s' {1..100})/$(printf 'c%.0s' {1..100})"
e2e_demo_home "$long_home"
elsewhere="$E2E_DIR/elsewhere"
mkdir -p "$elsewhere"

sums_of() { (cd "$1" && sha256sum -- * | sort); }

# Each row: the home, where the run stands (home or elsewhere), how it is
# told the home (parvolo, option or none: the current directory), the
# viewer's run or not, which inputs the row may lead a stream to, and the
# run's words.
rows=(
    "$plain|home|parvolo|report|both|--print /M13"
    "$plain|home|none|report|both|--bogus"
    "$plain|elsewhere|parvolo|report|both|--bogus"
    "$plain|elsewhere|option|report|both|--bogus"
    "$plain|home|parvolo|report|both|--help"
    "$no_setup|home|parvolo|report|history|--print"
    "$short_setup|home|parvolo|report|both|--csv"
    "$two_cases|home|parvolo|report|both|--print"
    "$long_home|home|parvolo|report|both|--print"
    "$plain|home|parvolo|viewer|both|/M13"
    "$short_setup|elsewhere|option|viewer|both|"
)

# run_row HOME WHERE TOLD WORDS REDIRECT TARGET ASIDE: the row's run with
# one stream led to TARGET by REDIRECT and the other to ASIDE; sets status.
run_row() {
    local home=$1 where=$2 told=$3 words=$4 redirect=$5 target=$6 aside=$7
    local dir=$home parvolo=() option=()
    [ "$where" = elsewhere ] && dir=$elsewhere
    [ "$told" = parvolo ] && parvolo=(PARVOLO="$home")
    [ "$told" = option ] && option=(--home "$home")
    local other='>'
    case $redirect in 1* | '>>') other='2>' ;; esac
    status=0
    # shellcheck disable=SC2086 # the run's words apart
    (cd "$dir" && env -i PATH="$PATH" LANG=C.UTF-8 "${parvolo[@]}" setsid bash -c \
        'exec "$0" "${@:3}" '"$redirect"'"$1" '"$other"'"$2"' \
        "$PVTALLY" "$target" "$aside" "${option[@]}" $words </dev/null) || status=$?
}

for row in "${rows[@]}"; do
    IFS='|' read -r home where told kind inputs words <<<"$row"
    label="'$words' ($kind, home by $told, from $where)"
    targets=("$home/BILLHIS.PV|the billing history" "$E2E_DIR/history-link|the billing history"
        "$home/billhis.PV|the billing history")
    ln -sfn "$home/BILLHIS.PV" "$E2E_DIR/history-link"
    if [ "$inputs" = both ]; then
        targets+=("$home/SETUP.PV|the setup file" "$E2E_DIR/setup-link|the setup file"
            "$home/Setup.pv|the setup file")
        ln -sfn "$home/SETUP.PV" "$E2E_DIR/setup-link"
    fi
    before=$(sums_of "$home")
    for entry in "${targets[@]}"; do
        IFS='|' read -r target which <<<"$entry"
        for redirect in '2>>' '2<>' '>>' '1<>'; do
            case_made=""
            [ -e "$target" ] || case_made=$target
            rm -f "$E2E_DIR/aside"
            run_row "$home" "$where" "$told" "$words" "$redirect" "$target" "$E2E_DIR/aside"
            what="$label $redirect${target#"$E2E_DIR"/}"
            e2e_expect_eq "$what: exit code" 1 "$status"
            if [ -n "$case_made" ]; then
                e2e_expect_eq "$what: the name in another case stays empty" 0 "$(stat -c %s "$case_made")"
                rm -f "$case_made"
            fi
            e2e_expect_eq "$what: the home byte for byte" "$before" "$(sums_of "$home")"
            case $redirect in
                2*) e2e_expect_eq "$what: not a word elsewhere" "" "$(cat "$E2E_DIR/aside")" ;;
                *)
                    e2e_expect_contains "$what: why" "pvtally: cannot write standard output: it is $which" \
                        "$(cat "$E2E_DIR/aside")"
                    ;;
            esac
        done
    done

    # Both streams to another file, and through a pipe: the same bytes, the
    # same status, the run's own.
    dir=$home
    [ "$where" = elsewhere ] && dir=$elsewhere
    parvolo=()
    [ "$told" = parvolo ] && parvolo=(PARVOLO="$home")
    option=()
    [ "$told" = option ] && option=(--home "$home")
    piped_status=0
    # shellcheck disable=SC2086 # the run's words apart
    (cd "$dir" && env -i PATH="$PATH" LANG=C.UTF-8 "${parvolo[@]}" setsid bash -c \
        'set -o pipefail; "$0" "$@" 2>&1 </dev/null | cat >"'"$E2E_DIR/piped"'"' \
        "$PVTALLY" "${option[@]}" $words) || piped_status=$?
    for redirect in '>>' '1<>'; do
        rm -f "$elsewhere/other"
        file_status=0
        # shellcheck disable=SC2086 # the run's words apart
        (cd "$dir" && env -i PATH="$PATH" LANG=C.UTF-8 "${parvolo[@]}" setsid bash -c \
            'exec "$0" "${@:2}" '"$redirect"'"$1" 2>&1' "$PVTALLY" "$elsewhere/other" "${option[@]}" $words \
            </dev/null) || file_status=$?
        e2e_expect_eq "$label ${redirect}other 2>&1: exit code as through a pipe" "$piped_status" "$file_status"
        e2e_expect_eq "$label ${redirect}other 2>&1: the bytes that a pipe gets" "$(cat "$E2E_DIR/piped")" \
            "$(cat "$elsewhere/other")"
    done
    [ "$piped_status" = 0 ] || [ -s "$E2E_DIR/piped" ] || e2e_fail "$label: a stop that says nothing"
    e2e_expect_eq "$label: the home byte for byte at last" "$before" "$(sums_of "$home")"
done

e2e_finish

# Start-up on the real binary: the banner in its colours, the home
# directory from PARVOLO, the stop messages under the banner in their
# order, exit code 1 and the terminal's settings given back.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

setup_only="$E2E_DIR/setup only"          # a home with a space in its name
mkdir -p "$setup_only" "$E2E_DIR/empty"
cp "$E2E_DEMO/SETUP.PV" "$setup_only/"

# check_stop WHAT DIR MESSAGE [VAR=VALUE ...] [-- PARAMETER ...]
check_stop() {
    local what=$1 dir=$2 message=$3
    shift 3
    local -a vars=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        vars+=("$1")
        shift
    done
    [ "${1:-}" = "--" ] && shift
    e2e_start "$dir" "${vars[@]}" -- "$PVTALLY" "$@"
    e2e_wait_end
    local screen
    screen=$(e2e_screen)
    e2e_expect_eq "$what: row 1 empty" "" "$(sed -n 1p <<<"$screen" | tr -d ' ')"
    e2e_expect_eq "$what: title on row 2" "PVTALLY v1.3 - View Parvolo's billing file." \
        "$(sed -n 2p <<<"$screen" | sed 's/ *$//')"
    e2e_expect_eq "$what: notice on row 3" \
        "/ finds, F2 selects, Tab/F3 nodes, F4 months, Ctrl-Z stops, ? keys, Esc ends." \
        "$(sed -n 3p <<<"$screen" | sed 's/ *$//')"
    e2e_expect_eq "$what: message on row 5" "$message" "$(sed -n 5p <<<"$screen" | sed 's/ *$//')"
    e2e_expect_eq "$what: title yellow" "fg=93 bg=40" "$(e2e_cell_style 2 1)"
    e2e_expect_eq "$what: notice light cyan" "fg=96 bg=40" "$(e2e_cell_style 3 1)"
    e2e_expect_eq "$what: message light grey" "fg=37 bg=40" "$(e2e_cell_style 5 1)"
    e2e_expect_eq "$what: exit code" 1 "$(e2e_exit_code)"
    e2e_expect_eq "$what: terminal settings given back" "$(e2e_stty_before)" "$(e2e_stty_after)"
}

check_stop "PARVOLO unset, no setup file" "$E2E_DIR/empty" "Cannot open SETUP.PV"
check_stop "PARVOLO unset, setup here" "$setup_only" "Cannot find BILLHIS.PV"
check_stop "PARVOLO without a trailing slash" "$E2E_DIR" "Cannot find $setup_only\\BILLHIS.PV" \
    PARVOLO="$setup_only"
check_stop "PARVOLO with a trailing slash" "$E2E_DIR" "Cannot find $setup_only/\\BILLHIS.PV" \
    PARVOLO="$setup_only/"
check_stop "PARVOLO with a trailing backslash" "$E2E_DIR" "Cannot open $E2E_DIR/empty\\SETUP.PV" \
    PARVOLO="$E2E_DIR/empty\\"
e2e_expect_eq "the open message rings the bell" 1 "$(e2e_bell_flag)"

e2e_start "$E2E_DEMO" -- "$PVTALLY" /M13
e2e_wait_end
e2e_expect_eq "a bad month option" "No valid month specified: /M13" "$(e2e_screen | sed -n 5p | sed 's/ *$//')"
e2e_expect_eq "the month message has no bell" 0 "$(e2e_bell_flag)"
e2e_expect_eq "exit code after the month message" 1 "$(e2e_exit_code)"

e2e_start "$E2E_DEMO" -- "$PVTALLY" 2:0/1 /M3
e2e_wait_end
e2e_expect_eq "a refused address" "Incorrect nodenumber: 2:0/1" "$(e2e_screen | sed -n 5p | sed 's/ *$//')"
e2e_expect_eq "the address message rings the bell" 1 "$(e2e_bell_flag)"
e2e_expect_eq "exit code after the address message" 1 "$(e2e_exit_code)"

check_stop "a missing billing file goes before a bad address" "$setup_only" "Cannot find BILLHIS.PV" \
    -- 2:0/1

e2e_finish

# Faults of the setup file, the billing history and PARVOLO, on the real
# binary in tmux: every kind of file that is not what it should be ends in
# its stop message or its report, the exit code as defined, and the
# terminal's settings as they were. A huge sparse history is read in
# blocks: with a filter that lists nothing memory stays flat, and with no
# filter under a small address-space limit the line store stops growing
# and the program still ends normally.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# A root run reads any file, so the unreadable rows run as nobody.
e2e_prepare_unprivileged
unprivileged=("${E2E_UNPRIVILEGED[@]}")

# Messages name paths and may wrap; a wrapped row fills all 80 columns.
screen_joined() { e2e_screen | tr -d '\n'; }

# The end of every row: the exit code as defined and the terminal as before.
expect_end() {
    e2e_wait_end
    e2e_expect_eq "$1: exit code" "$2" "$(e2e_exit_code)"
    e2e_expect_eq "$1: terminal settings" "$(e2e_stty_before)" "$(e2e_stty_after)"
}

# ROW HOME MESSAGE [--nobody] [ARG ...]: the program stops with MESSAGE
# before the viewer screen is drawn.
expect_stop() {
    local row=$1 home=$2 message=$3
    shift 3
    local -a runner=("$PVTALLY")
    if [ "${1:-}" = --nobody ]; then
        runner=("${unprivileged[@]}" "$E2E_DIR/bin/pvtally")
        shift
    fi
    e2e_start "$E2E_DIR" PARVOLO="$home" -- "${runner[@]}" "$@"
    expect_end "$row" 1
    e2e_expect_contains "$row: message" "$message" "$(screen_joined)"
    e2e_expect_not_contains "$row: no viewer screen" "F1 Export" "$(e2e_screen)"
}

# ROW HOME [--nobody] [ARG ...]: the viewer screen comes up; the caller
# looks at it and ends it with expect_escape.
expect_list() {
    local row=$1 home=$2
    shift 2
    local -a runner=("$PVTALLY")
    if [ "${1:-}" = --nobody ]; then
        runner=("${unprivileged[@]}" "$E2E_DIR/bin/pvtally")
        shift
    fi
    e2e_start "$E2E_DIR" PARVOLO="$home" -- "${runner[@]}" "$@"
    e2e_wait_text "F1 Export"
}
expect_escape() {
    e2e_keys Escape
    expect_end "$1" 0
}

# --- Each file as something other than a plain file.
# make_kind FILE KIND
make_kind() {
    rm -rf "$1"
    case $2 in
        directory) mkdir "$1" ;;
        fifo) mkfifo "$1" ;;
        "dangling link") ln -s "$E2E_DIR/nowhere" "$1" ;;
        unreadable) cp "$E2E_DEMO/$(basename "$1")" "$1" && chmod 000 "$1" ;;
        empty) : >"$1" ;;
        "one byte") printf 'x' >"$1" ;;
    esac
}

# The closing lines as the list shows them, after a leading space.
rule_row="│$(printf '%54s' '')--------"
zero_total_row="│$(printf '%61s' '0.0')"

home="$E2E_DIR/h"
for kind in directory fifo "dangling link" unreadable empty "one byte"; do
    nobody=()
    [ "$kind" = unreadable ] && nobody=(--nobody)

    e2e_fresh_demo_home "$home"
    make_kind "$home/SETUP.PV" "$kind"
    message="Cannot open $home\\SETUP.PV"
    case $kind in empty | "one byte") message="Cannot read $home\\SETUP.PV" ;; esac
    expect_stop "SETUP.PV $kind" "$home" "$message" "${nobody[@]}"

    e2e_fresh_demo_home "$home"
    make_kind "$home/BILLHIS.PV" "$kind"
    case $kind in
        empty | "one byte")
            # No whole record: the report is the rule and a total of 0.0.
            expect_list "BILLHIS.PV $kind" "$home" "${nobody[@]}"
            list=$(e2e_screen | sed -n 7,9p)
            e2e_expect_contains "BILLHIS.PV $kind: the rule first" "$rule_row" "$(sed -n 1p <<<"$list")"
            e2e_expect_contains "BILLHIS.PV $kind: total 0.0" "$zero_total_row" "$(sed -n 2p <<<"$list")"
            e2e_expect_eq "BILLHIS.PV $kind: two lines" 2 "$(grep -c '[0-9-]' <<<"$list")"
            expect_escape "BILLHIS.PV $kind"
            ;;
        *) expect_stop "BILLHIS.PV $kind" "$home" "Cannot find $home\\BILLHIS.PV" "${nobody[@]}" ;;
    esac
done

# The unprivileged run itself reads a readable home: the rows above fail
# for the file's mode, not for the run.
e2e_fresh_demo_home "$home"
expect_list "readable home as the unprivileged user" "$home" --nobody
expect_escape "readable home as the unprivileged user"

# --- Sizes of the setup file: one byte short, exactly a record, and a
# huge sparse one of which only the first record is read. The node 12 is
# completed from the own address 2:280/5, so the list shows that the record
# was read.
e2e_fresh_demo_home "$home"
head -c 13799 "$E2E_DEMO/SETUP.PV" >"$home/SETUP.PV"
expect_stop "SETUP.PV one byte short" "$home" "Cannot read $home\\SETUP.PV"
for size in 13800 3221225472; do
    e2e_fresh_demo_home "$home"
    truncate -s "$size" "$home/SETUP.PV"
    expect_list "SETUP.PV of $size bytes" "$home" 12
    e2e_expect_contains "SETUP.PV of $size bytes: own net completes the node" "2:280/12    " "$(e2e_screen)"
    e2e_expect_not_contains "SETUP.PV of $size bytes: only that node" "2:281/10" "$(e2e_screen)"
    expect_escape "SETUP.PV of $size bytes"
done

# --- A history of exactly 13800 bytes: 492 records and 24 bytes that make
# no record, which leave the report as the 492 records alone give it.
records="$E2E_DIR/records"
ends=()
e2e_write_home "$records" --random 600
for size in 13776 13800; do
    e2e_fresh_demo_home "$home"
    head -c "$size" "$records/BILLHIS.PV" >"$home/BILLHIS.PV"
    expect_list "BILLHIS.PV of $size bytes" "$home"
    e2e_keys End
    e2e_wait_text "--------"
    ends[size]=$(e2e_colours)
    e2e_expect_contains "BILLHIS.PV of $size bytes: last entry 492" "│  492    " "$(e2e_screen)"
    expect_escape "BILLHIS.PV of $size bytes"
done
e2e_expect_eq "the 24 bytes past the last record change nothing" "${ends[13776]}" "${ends[13800]}"

# --- PARVOLO naming a file, a missing directory, a path with spaces (one
# at the end, kept as typed), and paths too long for a file name after
# them in a 255-character text.
e2e_fresh_demo_home "$home"
expect_stop "PARVOLO naming a file" "$home/SETUP.PV" "Cannot open $home/SETUP.PV\\SETUP.PV"
expect_stop "PARVOLO naming a missing directory" "$E2E_DIR/missing" "Cannot open $E2E_DIR/missing\\SETUP.PV"
for spaced in "$E2E_DIR/my parvolo home" "$E2E_DIR/ends in a space "; do
    e2e_fresh_demo_home "$spaced"
    expect_list "PARVOLO [$spaced]" "$spaced"
    e2e_expect_contains "PARVOLO [$spaced]: the demo's entries" "2:281/10" "$(e2e_screen)"
    expect_escape "PARVOLO [$spaced]"
done

# --- PARVOLO beyond ASCII. In a UTF-8 locale a UTF-8 name is shown as
# itself and its files are found; bytes that are no UTF-8 would come out
# of the code page as another name, maybe another directory, so they are
# refused, why on standard error once the terminal is back; in the C
# locale the bytes go through as they are.
utf8_home="$E2E_DIR/café"
mkdir -p "$utf8_home"
expect_stop "PARVOLO in UTF-8 without a setup file" "$utf8_home" "Cannot open $utf8_home\\SETUP.PV"
e2e_fresh_demo_home "$utf8_home"
expect_list "PARVOLO in UTF-8" "$utf8_home"
e2e_expect_contains "PARVOLO in UTF-8: the demo's entries" "2:281/10" "$(e2e_screen)"
expect_escape "PARVOLO in UTF-8"
latin_home=$(printf '%s/caf\351' "$E2E_DIR")
e2e_fresh_demo_home "$latin_home"
e2e_start "$E2E_DIR" PARVOLO="$latin_home" -- bash -c 'exec "$0" 2>"$1"' "$PVTALLY" "$E2E_DIR/err"
expect_end "PARVOLO in Latin-1 bytes" 1
e2e_expect_contains "PARVOLO in Latin-1 bytes: message" "Cannot open $E2E_DIR/cafΘ\\SETUP.PV" "$(screen_joined)"
e2e_expect_eq "PARVOLO in Latin-1 bytes: why" \
    "pvtally: PARVOLO is no UTF-8 name the code page keeps: $E2E_DIR/caf\\xE9" "$(cat "$E2E_DIR/err")"
e2e_start "$E2E_DIR" PARVOLO="$latin_home" LANG=C -- "$PVTALLY"
e2e_wait_text "F1 Export"
e2e_expect_contains "PARVOLO in Latin-1 bytes, C locale: the demo's entries" "2:281/10" "$(e2e_screen)"
expect_escape "PARVOLO in Latin-1 bytes, C locale"
e2e_start "$E2E_DIR" PARVOLO="$utf8_home" LANG=C -- "$PVTALLY"
e2e_wait_text "F1 Export"
e2e_expect_contains "PARVOLO in UTF-8, C locale: the demo's entries" "2:281/10" "$(e2e_screen)"
expect_escape "PARVOLO in UTF-8, C locale"

# A path of exactly LENGTH characters under the scratch directory, through
# directories of at most 100 characters; the directories above it are made.
path_of_length() {
    local path="$E2E_DIR/long" part
    while [ ${#path} -lt "$1" ]; do
        part=$(($1 - ${#path} - 1))
        [ $part -gt 100 ] && part=100
        mkdir -p "$path"
        path+=/$(printf '%*s' "$part" '' | tr ' ' 'p')
    done
    echo "$path"
}
# 300 characters: the first 255 are all a text holds, and no file name fits.
long=$(path_of_length 300)
e2e_fresh_demo_home "$long"
expect_stop "PARVOLO of 300 characters" "$long" "Cannot open ${long:0:200}"
# 249 characters: "SETUP.PV" and "billhis.pv" would be cut to "SETUP" and
# "billh", and files of those names must not be read in their place.
rm -rf "$E2E_DIR/long"
long=$(path_of_length 249)
e2e_fresh_demo_home "$long"
cp "$E2E_DEMO/SETUP.PV" "$long/SETUP"
cp "$E2E_DEMO/BILLHIS.PV" "$long/BILLH"
expect_stop "PARVOLO of 249 characters" "$long" "Cannot open ${long:0:200}"

# --- A huge sparse history, past 2^31 bytes and ending in part of a
# record. With a node that is never billed nothing is listed, and the peak
# resident size hardly moves from early in the reading to its end.
huge_bytes=$(((9 << 28) + 13))
e2e_fresh_demo_home "$home"
rm "$home/BILLHIS.PV"
truncate -s "$huge_bytes" "$home/BILLHIS.PV"
E2E_TIMEOUT=90
e2e_start "$home" PARVOLO="$home" -- "$PVTALLY" 1:1/1
pid=$(cat "$E2E_DIR/run.pid")
early="" position=0
# Until the list shows, the first look at the memory once reading is well
# under way.
_listed_after_early_look() {
    local fd
    for fd in /proc/"$pid"/fd/*; do
        if [ "$(readlink "$fd" 2>/dev/null)" = "$home/BILLHIS.PV" ]; then
            position=$(awk '/^pos:/ {print $2}' "/proc/$pid/fdinfo/${fd##*/}" 2>/dev/null)
            if [ -z "$early" ] && [ "${position:-0}" -gt $((1 << 20)) ]; then
                early=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
                early_position=$position
            fi
        fi
    done
    e2e_screen | grep -qF "F1 Export"
}
e2e_wait_until "the huge history to be listed" _listed_after_early_look
final=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
if [ -z "$early" ] || [ -z "$final" ]; then
    e2e_fail "huge history: no look at the memory while it was read"
else
    echo "huge history: peak resident $early kB at byte $early_position, $final kB at the end"
    [ $((final - early)) -le 8192 ] || e2e_fail "huge history: memory grew from $early kB to $final kB"
    [ "$final" -le 262144 ] || e2e_fail "huge history: $final kB resident"
fi
list=$(e2e_screen | sed -n 7,8p)
e2e_expect_contains "huge history: nothing listed, the rule" "$rule_row" "$(sed -n 1p <<<"$list")"
e2e_expect_contains "huge history: total 0.0" "$zero_total_row" "$(sed -n 2p <<<"$list")"
expect_escape "huge history with a node filter"

# With no filter every record makes a line; under an address-space limit
# far below what the lines need (about 86 bytes each) the store stops
# growing, and says so: the notice names the entries it lists of all, an
# export holds those and its outcome the lines it lacks, and the run ends
# with 1 and the shortage on standard error once the terminal is back.
# Sanitizers reserve terabytes of address space, so their builds cannot run
# under such a limit. The first 600 MB of the history, 21 million records,
# are enough.
if grep -qa -e __asan_init -e __tsan_init "$PVTALLY"; then
    echo "huge history under a memory limit: skipped, the binary is built with a sanitizer"
else
    truncate -s 600000000 "$home/BILLHIS.PV"
    records=$((600000000 / 28))
    e2e_start "$home" PARVOLO="$home" -- bash -c 'ulimit -v 131072 && exec "$0"' "$PVTALLY"
    e2e_wait_text "F1 Export"
    e2e_expect_contains "memory limit: the first record listed" "│  1                          00-00-00      0            0.00" "$(e2e_screen)"
    notice=$(e2e_screen | sed -n 3p)
    listed=$(sed -n 's/.*memory ran short: first \([0-9]*\) of '"$records"' entries, total 0\.00.*/\1/p' <<<"$notice")
    [ -n "$listed" ] && [ "$listed" -gt 0 ] && [ "$listed" -lt "$records" ] ||
        e2e_fail "memory limit: the notice does not say the shortage: $notice"
    e2e_keys End
    e2e_wait_text "↑"
    # The store stopped before the closing lines, which go with the rest.
    e2e_expect_not_contains "memory limit: lines dropped, closing lines too" "--------" "$(e2e_screen)"
    # Into a FIFO whose reader counts the lines: the file would take a
    # gigabyte.
    mkfifo "$home/SHORT.TXT"
    timeout 80 wc -l <"$home/SHORT.TXT" >"$E2E_DIR/short-lines" &
    counter=$!
    e2e_keys F1
    e2e_wait_text "Export to filename:"
    e2e_type "SHORT.TXT"
    e2e_keys Enter
    e2e_wait_text "lacking (no memory)"
    lacking=$((records + 2 - ${listed:-0}))
    e2e_expect_contains "memory limit: the export's outcome" \
        "Exported $listed lines, $lacking lacking (no memory), to SHORT.TXT" "$(e2e_screen | sed -n 25p)"
    wait "$counter"
    e2e_expect_eq "memory limit: the export holds the listed lines" "$listed" "$(cat "$E2E_DIR/short-lines")"
    rm -f "$home/SHORT.TXT"
    e2e_keys Escape
    expect_end "huge history under a memory limit" 1
    e2e_expect_contains "memory limit: the title panel stays" "PVTALLY v1.3" "$(e2e_screen)"
    e2e_expect_contains "memory limit: the shortage on standard error" \
        "pvtally: memory ran short: only the first $listed of $records entries of the report are listed" \
        "$(e2e_screen | tr -d '\n')"
    e2e_expect_contains "memory limit: the export's lack on standard error" \
        "pvtally: SHORT.TXT lacks the last $lacking of $((records + 2)) lines: memory ran short" \
        "$(e2e_screen | tr -d '\n')"
fi

e2e_finish

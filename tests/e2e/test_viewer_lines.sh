# The viewer's list on a random home of the benchmarks' kind, screen by
# screen, against digests in viewer_lines.sha256 taken from the binary that
# still stored every line's text: the rows of the list and its bottom edge
# and the bar's row after each step of keys (scrolling, End, searches that
# find an entry, cross the numbers' wrap from 65535 to 0 or find nothing),
# and the F1 export after them. Run with VIEWER_LINES_WRITE=1 to write the
# digests anew.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

digests="$(dirname "$0")/viewer_lines.sha256"
home="$E2E_DIR/home"
work="$E2E_DIR/work"
mkdir -p "$home" "$work"
"$BIN_DIR/pvhome" --random 200000 --seed 1 --out "$home" >/dev/null || e2e_fail "pvhome could not write the home"

actual="$E2E_DIR/actual.sha256"
: >"$actual"
record() { printf '%s  %s\n' "$(sha256sum | cut -d' ' -f1)" "$1" >>"$actual"; }

bar_row() {
    local r
    for r in $(seq 7 23); do
        [ "$(e2e_cell_style "$r" 10)" = "fg=34 bg=47" ] && { echo "$r"; return; }
    done
    echo none
}
list_rows() { e2e_screen | sed -n '5,24p'; }
dialog_open() { e2e_screen | grep -q "Export to filename:"; }
dialog_closed() { ! dialog_open; }
# The export dialog opened and closed again: once it is gone every key
# before it has been taken and the list drawn anew.
settle() {
    e2e_keys F1
    e2e_wait_until "the export dialog" dialog_open
    e2e_keys Escape
    e2e_wait_until "the dialog to close" dialog_closed
}

# view NAME ARG... -- STEP...: the viewer with ARGs; each STEP is a list of
# tmux keys (a "type:" word types its text), after which the screen is
# recorded; then F1 exports to F1.TXT and Escape ends the run.
view() {
    local name=$1
    shift
    local -a args=()
    while [ "$1" != "--" ]; do args+=("$1"); shift; done
    shift
    rm -f "$work"/*
    e2e_start "$work" PARVOLO="$home" -- "$PVTALLY" "${args[@]}"
    e2e_wait_text "F1 Export"
    local step word
    for step in "$@"; do
        for word in $step; do
            case $word in
                type:*) e2e_type "${word#type:}" ;;
                *) e2e_keys "$word" ;;
            esac
        done
        settle
        { list_rows; bar_row; } | record "$name: $step"
    done
    e2e_keys F1
    e2e_wait_until "the export dialog" dialog_open
    e2e_type "F1.TXT"
    e2e_keys Enter
    e2e_wait_until "the export" test -s "$work/F1.TXT"
    e2e_wait_until "the dialog to close" dialog_closed
    e2e_keys Escape
    e2e_wait_end
    e2e_expect_eq "$name: exit" 0 "$(e2e_exit_code)"
    record "$name: F1.TXT" <"$work/F1.TXT"
}

view "every node" -- "" "PageDown PageDown PageDown" "End" \
    "Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up" "PageUp PageUp" \
    "Home type:6553" "type:65535" "type:0" "type:9999" "Home type:99999" "End type:1" "type:x"
view "one node in March" 2:280/11 /M3 -- "" "type:12" "type:1" "End" "Up Up PageUp" "type:7"

if [ "${VIEWER_LINES_WRITE:-0}" = 1 ]; then
    cp "$actual" "$digests"
    echo "wrote $digests"
elif ! diff -u "$digests" "$actual" >&2; then
    e2e_fail "the viewer's screens or export differ from viewer_lines.sha256 (the lines marked + are this binary's)"
fi

e2e_finish

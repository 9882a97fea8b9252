# The viewer on the terminals it meets: for each kind in the table below,
# every key of the viewer as that terminal sends it (its terminfo strings,
# in both cursor-key modes), and the look it gets (bright colours, bold, or
# the monochrome renditions); then the monochrome display, the ASCII
# look-alikes and a terminal larger than the screen.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

home="$E2E_DIR/home"
e2e_demo_home "$home"
# The demo report: 320 entries, the rule and the total; 17 rows show.
last_first=306

# --- Reading the screen cell by cell.
cells_script="$E2E_DIR/cells.pl"
cat >"$cells_script" <<'EOF'
# capture-pane -e on standard input. "cells": one line a cell, "ROW COL FG
# BG ATTRS CODE" (FG/BG an SGR number or d for the default, ATTRS letters
# of b bold, k blink, r reverse, u underline, or -; CODE the character's
# code point). "state": the entry on
# the list's first row and the row of the bar, as FIRST/ROW.
use strict; use warnings;
my $mode = shift @ARGV;
my ($fg, $bg, %a) = ('d', 'd');
my (%look, %char);
my $row = 0;
while (my $line = <STDIN>) {
    chomp $line; $row++;
    my $col = 0;
    while (length $line) {
        if ($line =~ s/^\e\[([0-9;:]*)m//) {
            my @p = split /[;:]/, ($1 eq '' ? '0' : $1);
            while (@p) {
                my $n = shift @p; $n = 0 if $n eq '';
                if ($n == 0) { ($fg, $bg, %a) = ('d', 'd'); }
                elsif ($n == 1) { $a{b} = 1 } elsif ($n == 22) { delete $a{b} }
                elsif ($n == 4) { $a{u} = 1 } elsif ($n == 24) { delete $a{u} }
                elsif ($n == 5) { $a{k} = 1 } elsif ($n == 25) { delete $a{k} }
                elsif ($n == 7) { $a{r} = 1 } elsif ($n == 27) { delete $a{r} }
                elsif ($n == 38 || $n == 48) {
                    my $kind = shift(@p) // 5;
                    my $v = "$n;$kind;" . join(';', splice(@p, 0, $kind == 2 ? 3 : 1));
                    if ($n == 38) { $fg = $v } else { $bg = $v }
                }
                elsif ($n == 39) { $fg = 'd' } elsif ($n == 49) { $bg = 'd' }
                elsif (($n >= 30 && $n <= 37) || ($n >= 90 && $n <= 97)) { $fg = $n }
                elsif (($n >= 40 && $n <= 47) || ($n >= 100 && $n <= 107)) { $bg = $n }
            }
            next;
        }
        next if $line =~ s/^\e[^A-Za-z]*[A-Za-z]//;
        my $c = substr($line, 0, 1, '');
        $col++;
        $look{"$row $col"} = "$fg $bg " . (join('', sort keys %a) || '-');
        $char{"$row $col"} = $c;
        print "$row $col $look{\"$row $col\"} ", ord($c), "\n" if $mode eq 'cells';
    }
}
exit 0 unless $mode eq 'state';
# The bar wears the title panel's colours.
my $highlight = $look{"2 1"} // '';
my $bar = 0;
for my $r (7 .. 23) { if (($look{"$r 5"} // '') eq $highlight) { $bar = $r - 6; last } }
my $first = join('', map { $char{"7 $_"} // ' ' } 6 .. 10);
$first =~ s/\s+//g;
print(($first eq '' ? '?' : $first) . "/$bar\n");
EOF

snapshot() { cells=$(e2e_colours | perl -CSD "$cells_script" cells); }
# The same with every cell of every row, trailing blanks too.
snapshot_whole() { cells=$(_e2e_tmux capture-pane -p -e -N -t "$E2E_TARGET" | perl -CSD "$cells_script" cells); }
# The look of one cell of the last snapshot: "FG BG ATTRS".
look_at() { awk -v r="$2" -v c="$1" '$1 == r && $2 == c { print $3, $4, $5; exit }' <<<"$cells"; }
expect_look() {  # WHAT COLUMN ROW "FG BG ATTRS"
    e2e_expect_eq "$1 at ($2,$3)" "$4" "$(look_at "$2" "$3")"
}
list_state() { e2e_colours | perl -CSD "$cells_script" state; }

# Waits (up to 3 s: a key has a quick effect or none) for the list to show
# FIRST/ROW; fails with what it shows instead.
_list_state_is() { [ "$(list_state)" = "$1" ]; }
wait_state() {
    E2E_TIMEOUT=3 e2e_wait_until "$2: the list at first/bar $1" _list_state_is "$1" ||
        { echo "the list shows first/bar $(list_state)" >&2; return 1; }
}

# The export dialog's field (row 14, columns 32-43), its empty places as ░.
field_text() { e2e_screen | sed -n 14p | perl -CSD -ne 'print substr($_, 31, 12)'; }
_field_is() { [ "$(field_text)" = "$1" ]; }
wait_field() {
    local wanted=$1
    while [ ${#wanted} -lt 12 ]; do wanted+="░"; done
    E2E_TIMEOUT=3 e2e_wait_until "$2: the field [$wanted]" _field_is "$wanted" ||
        { echo "the field shows [$(field_text)]" >&2; return 1; }
}

# The terminal's cursor: "COLUMN,ROW,VISIBLE" counted from 1.
cursor() { _e2e_tmux display-message -p -t "$E2E_TARGET" '#{e|+|:#{cursor_x},1},#{e|+|:#{cursor_y},1},#{cursor_flag}'; }

start() { e2e_start "$home" PARVOLO="$home" "$@" -- "$PVTALLY"; }
# A viewer that does not come up would fail every later step, each after a
# time-out; one failure says it.
wait_started() {
    e2e_wait_text "F1 Export" && return 0
    e2e_fail "the viewer did not come up ($*); nothing more is tried"
    e2e_finish
}

# --- Keys as each terminal sends them.
#
# The terminfo key strings, as hex, for one terminal; absent keys give "".
# Ctrl-End is the extended capability kEND5 where the entry has it.
declare -A capability=([f1]=kf1 [f3]=kf3 [up]=kcuu1 [down]=kcud1 [left]=kcub1 [right]=kcuf1 [home]=khome
    [end]=kend [pgup]=kpp [pgdn]=knp [ins]=kich1 [del]=kdch1 [bs]=kbs [ctrlend]=kEND5)
declare -A sequence
read_sequences() {
    local term=$1 key
    for key in "${!capability[@]}"; do
        sequence[$key]=$(tput -T"$term" "${capability[$key]}" 2>/dev/null | od -An -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
    done
}
# The same key in the other cursor-key mode: SS3 letter <-> CSI letter.
other_mode() {
    case $1 in
        "1b 4f "4[1-48]|"1b 4f 46") echo "1b 5b ${1#1b 4f }" ;;
        "1b 5b "4[1-48]|"1b 5b 46") echo "1b 4f ${1#1b 5b }" ;;
        *) echo "$1" ;;
    esac
}

# Groups of steps, each from the top of the list back to it: KEY=FIRST/ROW.
groups=(
    "down=1/2 up=1/1"
    "pgdn=1/17 pgdn=18/17 pgup=18/1 pgup=1/1"
    "end=$last_first/17 del=$((last_first - 1))/17 home=1/1"
    "ins=1/2 up=1/1"
)

# Runs the groups and the export dialog with the keys given by SEND (a
# function KEY -> sends it). Gives the keys that were not tried in $untried.
run_keys() {
    local label=$1 send=$2 group step key wanted missing
    untried=""
    for group in "${groups[@]}"; do
        missing=""
        for step in $group; do
            key=${step%%=*}
            "$send" check "$key" || [[ " $missing " == *" $key "* ]] || missing+=" $key"
        done
        if [ -n "$missing" ]; then
            untried+="$missing"
            continue
        fi
        for step in $group; do
            key=${step%%=*}
            wanted=${step#*=}
            "$send" send "$key"
            wait_state "$wanted" "$label: $key" || return 1
        done
    done
    # F1 opens the dialog; the editing keys work in its field.
    for key in f1 left right; do
        "$send" check "$key" || { untried+=" $key (and the dialog)"; return 0; }
    done
    for key in bs home end del ins ctrlend f3; do
        "$send" check "$key" || [[ "$untried " == *" $key "* ]] || untried+=" $key"
    done
    "$send" send f1
    e2e_wait_text "Export to filename:" || return 1
    e2e_type "ab"
    wait_field "ab" "$label: typing" || return 1
    "$send" send left
    "$send" send left
    "$send" send right
    e2e_type "X"
    wait_field "aX" "$label: Left, Left, Right, then X" || return 1
    if "$send" check bs; then
        "$send" send bs
        wait_field "a" "$label: Backspace" || return 1
        e2e_type "X"
        wait_field "aX" "$label: X after Backspace" || return 1
    fi
    local field="aX"
    if "$send" check home && "$send" check end && "$send" check del && "$send" check ins; then
        "$send" send home
        "$send" send del
        wait_field "X" "$label: Home, Del" || return 1
        "$send" send end
        e2e_type "Y"
        wait_field "XY" "$label: End, then Y" || return 1
        "$send" send home
        "$send" send ins
        e2e_type "Z"
        wait_field "ZXY" "$label: Home, Ins, then Z inserted" || return 1
        "$send" send ins
        e2e_type "W"
        wait_field "ZWY" "$label: Ins again, then W overwrites" || return 1
        field="ZWY"
        if "$send" check ctrlend; then
            "$send" send home
            "$send" send right
            "$send" send ctrlend
            wait_field "${field:0:1}" "$label: Home, Right, Ctrl-End" || return 1
        fi
    fi
    if "$send" check f3; then
        "$send" send f3
        wait_field "" "$label: F3 gives the field back as it was" || return 1
    fi
    e2e_keys Escape
    e2e_wait_gone "Export to filename:"
    wait_state "1/1" "$label: the list after the dialog"
}

terminfo_send() {  # check|send KEY
    local bytes=${sequence[$2]}
    [ "$1" = check ] && { [ -n "$bytes" ]; return; }
    # shellcheck disable=SC2086
    e2e_bytes $bytes
}
other_mode_send() {
    local bytes
    bytes=$(other_mode "${sequence[$2]}")
    [ "$1" = check ] && { [ -n "$bytes" ]; return; }
    # shellcheck disable=SC2086
    e2e_bytes $bytes
}
declare -A tmux_name=([f1]=F1 [f3]=F3 [up]=Up [down]=Down [left]=Left [right]=Right [home]=Home [end]=End
    [pgup]=PPage [pgdn]=NPage [ins]=IC [del]=DC [bs]=BSpace [ctrlend]=C-End)
tmux_send() {
    [ "$1" = check ] && return 0
    e2e_keys "${tmux_name[$2]}"
}
differs_in_other_mode() {
    local key
    for key in "${!sequence[@]}"; do
        [ -n "${sequence[$key]}" ] && [ "$(other_mode "${sequence[$key]}")" != "${sequence[$key]}" ] && return 0
    done
    return 1
}

# Called with the dialog just open: the cursor shows at the field's first
# cell; the list before showed none.
check_cursor() {
    e2e_expect_eq "$1: the cursor at the field" "32,14,1" "$(cursor)"
    e2e_expect_eq "$1: no cursor in the list" "0" "${list_cursor##*,}"
}

# The colour display: title panel and bar 1 on 7, list rows 3 on 0, the
# frame 11 on 0, the shadow 8 on 0, the rule 1 on 0; with the dialog open
# window 1's frame dims to 1 on 0, the title is 14 on 1, the field's empty
# places 0 on 2.
# A terminal without bright colours gets bold with 30-37.
check_colour() {
    local label=$1 bright=$2 cyan="96 40 -" grey="90 40 -" yellow="93 44 -"
    if [ "$bright" = no ]; then cyan="36 40 b" grey="30 40 b" yellow="33 44 b"; fi
    snapshot
    list_cursor=$(cursor)
    expect_look "$label: title panel" 1 1 "34 47 -"
    expect_look "$label: bar" 5 7 "34 47 -"
    expect_look "$label: list row" 5 8 "36 40 -"
    expect_look "$label: frame" 3 4 "$cyan"
    expect_look "$label: shadow" 78 5 "$grey"
    expect_look "$label: rule" 1 24 "34 40 -"
    e2e_keys F1
    e2e_wait_text "Export to filename:" || return
    snapshot
    check_cursor "$label"
    expect_look "$label: dim frame" 3 4 "34 40 -"
    expect_look "$label: dialog frame" 27 10 "$cyan"
    expect_look "$label: dialog title" 43 10 "$yellow"
    expect_look "$label: empty field" 32 14 "30 42 -"
    e2e_keys Escape
    e2e_wait_gone "Export to filename:"
}

# The monochrome display: no colour at all; a light background in reverse
# video (title panel and bar 0 on 7, the field on 2), a bright foreground
# in bold (frames 11, title 14), 1 on black underlined (the rules); the
# dimmed frame is 3 on 0, plain.
check_monochrome() {
    local label=$1
    snapshot
    list_cursor=$(cursor)
    e2e_expect_eq "$label: no colours" "" "$(awk '$3 != "d" || $4 != "d"' <<<"$cells" | head -3)"
    expect_look "$label: title panel" 1 1 "d d r"
    expect_look "$label: title text" 3 2 "d d r"
    expect_look "$label: bar" 5 7 "d d r"
    expect_look "$label: list row" 5 8 "d d -"
    expect_look "$label: frame" 3 4 "d d b"
    expect_look "$label: rule" 1 24 "d d u"
    e2e_keys F1
    e2e_wait_text "Export to filename:" || return
    snapshot
    check_cursor "$label"
    local place
    for place in "3 4" "4 4" "3 10" "77 10" "3 24" "40 24"; do
        # shellcheck disable=SC2086
        expect_look "$label: dim frame" $place "d d -"
    done
    expect_look "$label: dialog frame" 27 10 "d d b"
    expect_look "$label: dialog title" 43 10 "d d b"
    expect_look "$label: field" 32 14 "d d r"
    e2e_keys Escape
    e2e_wait_gone "Export to filename:"
}

# TERM, then the look it must get: colour (bright 90-97), colour-bold
# (bold with 30-37) or mono.
terminals=(
    "xterm-256color colour"
    "screen colour"
    "tmux-256color colour"
    "linux colour-bold"
    "rxvt-unicode colour"
    "vt100 mono"
)

for row in "${terminals[@]}"; do
    read -r term look <<<"$row"
    if ! infocmp "$term" >/dev/null 2>&1; then
        e2e_skip_part "$term: no terminfo entry here (infocmp $term)"
        continue
    fi
    read_sequences "$term"
    start TERM="$term"
    wait_started "TERM=$term"
    note="keys from terminfo"
    if run_keys "$term" terminfo_send; then
        [ -n "$untried" ] && note+=" (terminfo has no$untried)"
        if differs_in_other_mode; then
            run_keys "$term, other cursor-key mode" other_mode_send && note+=", and in the other cursor-key mode"
        fi
        case $term in
            screen* | tmux*) run_keys "$term, tmux's own keys" tmux_send && note+=", and tmux's own" ;;
        esac
    fi
    case $look in
        colour) check_colour "$term" yes ;;
        colour-bold) check_colour "$term" no ;;
        mono) check_monochrome "$term" ;;
    esac
    e2e_keys Escape
    e2e_wait_end
    e2e_expect_eq "$term: exit code" 0 "$(e2e_exit_code)"
    echo "ROW $term: $note; $look display"
done

# --- Monochrome by request, by a terminal without colours, by a dumb or
# empty TERM.
for setting in NO_COLOR=1 TERM=xterm-mono TERM=dumb TERM=; do
    if [ "$setting" = TERM=xterm-mono ] && ! infocmp xterm-mono >/dev/null 2>&1; then
        e2e_skip_part "xterm-mono: no terminfo entry here"
        continue
    fi
    start "$setting"
    wait_started "$setting"
    check_monochrome "$setting"
    e2e_keys Escape
    e2e_wait_end
    echo "ROW $setting: monochrome display"
done

# --- No UTF-8 locale: ASCII look-alikes, + - | = for frames, : for the
# shade, . for the field's empty places, v for the scroll mark; nothing
# beyond ASCII reaches the terminal.
dashes=$(printf -- '-%.0s' $(seq 78))
for setting in LANG=C "LC_ALL=C"; do
    start "$setting"
    wait_started "$setting"
    screen=$(e2e_screen)
    e2e_expect_eq "$setting: title panel top" "+$dashes+" "$(sed -n 1p <<<"$screen")"
    e2e_expect_eq "$setting: title panel side" "| PVTALLY v1.3" "$(sed -n 2p <<<"$screen" | cut -c1-14)"
    e2e_expect_eq "$setting: list frame over the panel" "+-+==" "$(sed -n 4p <<<"$screen" | cut -c1-5)"
    e2e_expect_eq "$setting: shade and side" "::|  Entry:" "$(sed -n 5p <<<"$screen" | cut -c1-11)"
    e2e_expect_eq "$setting: bottom edge, position, scroll mark, shadow on the rule" "==1/322v==+--" \
        "$(sed -n 24p <<<"$screen" | cut -c67-79)"
    e2e_keys F1
    e2e_wait_text "Export to filename:" || continue
    screen=$(e2e_screen)
    e2e_expect_eq "$setting: empty field" "............" "$(sed -n 14p <<<"$screen" | cut -c32-43)"
    e2e_expect_eq "$setting: ASCII only" "" "$(e2e_colours | LC_ALL=C grep -n $'[^ -~\e]' | head -3)"
    e2e_keys Escape
    e2e_wait_gone "Export to filename:"
    e2e_keys Escape
    e2e_wait_end
    echo "ROW $setting: ASCII look-alikes"
done

# --- A terminal of 100 x 40 from the start: the screen, 80 x 40, at its
# left and nothing beside it. The program starts once its terminal has that
# size.
e2e_start "$home" PARVOLO="$home" -- bash -c \
    'for i in $(seq 200); do [ "$(stty size)" = "40 100" ] && break; sleep 0.05; done; exec "$1"' wait "$PVTALLY"
e2e_resize 100 40
wait_started "100 x 40"
snapshot_whole
e2e_expect_eq "100 x 40: the terminal's size" "100x40" \
    "$(_e2e_tmux display-message -p -t "$E2E_TARGET" '#{pane_width}x#{pane_height}')"
# The capture holds every cell written, blanks too, though not an area
# cleared in a colour: how the screen is cleared is for the presenter's own
# tests.
e2e_expect_eq "100 x 40: nothing written beside the screen" "" \
    "$(awk '$2 > 80 && $0 !~ / d d - 32$/' <<<"$cells" | head -3)"
e2e_expect_eq "100 x 40: the screen's top-right corner" "80 1 9488" "$(awk '$1 == 1 && $2 == 80 { print $2, $1, $6 }' <<<"$cells")"
expect_look "100 x 40: top-left cell" 1 1 "34 47 -"
expect_look "100 x 40: the screen's last cell" 80 40 "37 40 -"
e2e_expect_eq "100 x 40: the screen's last row" " F1 Export  Tab totals by node, F3 the node's entries, Esc ends" \
    "$(e2e_screen | sed -n 40p | sed 's/ *$//')"
e2e_keys Escape
e2e_wait_end
e2e_expect_eq "100 x 40: exit code" 0 "$(e2e_exit_code)"
echo "ROW 100x40: top-left corner"

e2e_finish

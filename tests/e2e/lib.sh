# End-to-end tests of the real binary in a real terminal: a private tmux
# server (its own socket, no configuration) gives the program an 80 x 25
# terminal, so the tests need no terminal of their own and no standard
# input; they run as any user, root included.
#
# A test script is run as   bash test_NAME.sh <path-to-pvtally> <bin-dir>
# and starts with
#
#     source "$(dirname "$0")/lib.sh"
#     e2e_init "$@"
#
# which sets PVTALLY (the binary), BIN_DIR, E2E_DIR (a scratch directory,
# removed at exit), E2E_DEMO (the bundled demo home, to be read only) and a
# trap that ends this test's own tmux server and whatever else of this
# test still runs, and nothing else.
#
#   e2e_demo_home DIR      makes DIR (if need be) a copy of the demo home:
#                          SETUP.PV and BILLHIS.PV, to be changed at will
#
# Running the program:
#   e2e_start DIR [NAME=VALUE ...] -- COMMAND [ARG ...]
#       starts COMMAND in DIR in a fresh 80 x 25 pane (E2E_COLUMNS x
#       E2E_ROWS where the test sets them) with exactly the given
#       variables besides PATH, HOME and the test's mark (TERM defaults to
#       xterm-256color, LANG to C.UTF-8). A wrapper writes `stty -g` of the
#       pane before and after, the exit code, and the program's pid. One
#       program at a time.
#   e2e_keys KEY ...       tmux key names: Escape Enter Up Down F1 C-End ...
#   e2e_type TEXT          literal text
#   e2e_bytes HEX ...      raw bytes, as a terminal would send them
#   e2e_signal SIG         sends SIG to the program
#   e2e_resize COLS ROWS   resizes the terminal (SIGWINCH reaches the program)
#   e2e_pane_write TEXT    writes TEXT (printf format) to the terminal as if
#                          a program had, e.g. to clear it behind the program
#
# Waiting (bounded: E2E_TIMEOUT seconds, 10 by default; on a timeout the
# screen is printed, the test fails and the wait returns 1):
#   e2e_wait_until WHAT COMMAND [ARG ...]
#                          until COMMAND succeeds, polled every 50 ms; WHAT
#                          names it in the failure ("timed out waiting for
#                          WHAT"). E2E_TIMEOUT=3 e2e_wait_until ... for a
#                          shorter bound.
#   e2e_wait_text TEXT     until the screen shows TEXT
#   e2e_wait_gone TEXT     until it no longer does
#   e2e_wait_end           until the program has ended
#   e2e_wait_stopped       until the program is stopped (SIGTSTP)
#
# Looking:
#   e2e_screen             the screen as text (capture-pane -p)
#   e2e_colours            with colours and renditions (capture-pane -p -e)
#   e2e_exit_code          the exit code, 128 + n after signal n
#   e2e_stty_before, e2e_stty_after   the pane's settings around the run
#   e2e_stty_now           the pane's settings at this moment
#   e2e_bell_flag          1 once a BEL has reached the terminal, else 0
#
# Checking: e2e_expect_eq WHAT EXPECTED ACTUAL, e2e_expect_contains WHAT
# TEXT HAYSTACK, e2e_expect_not_contains, e2e_fail MESSAGE. Each failure is
# reported and counted; e2e_finish (last line of a test) ends the tmux
# server, checks that no process the test started is left (each left over
# is a failure, and is then killed) and exits 1 if any check failed.
#
# Skipping, where what a test needs is not there (CTest reports exit code
# E2E_SKIP_CODE as skipped):
#   e2e_skip REASON        the whole test cannot run: says so, ends it
#   e2e_skip_part REASON   a part cannot run: says so and goes on; a test
#                          without a failure then ends as skipped, so the
#                          summary shows that not all of it ran

set -u

E2E_TIMEOUT=${E2E_TIMEOUT:-10}
E2E_FAILURES=0
E2E_SKIP_CODE=77  # as SKIP_RETURN_CODE in tests/CMakeLists.txt
E2E_SKIPPED_PARTS=0

e2e_skip() {
    echo "SKIP: $*"
    exit "$E2E_SKIP_CODE"
}

e2e_skip_part() {
    echo "SKIP $*"
    E2E_SKIPPED_PARTS=$((E2E_SKIPPED_PARTS + 1))
}

e2e_init() {
    if [ $# -lt 1 ] || [ ! -x "$1" ]; then
        echo "usage: bash $0 <path-to-pvtally> [bin-dir]" >&2
        exit 2
    fi
    command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 2; }
    PVTALLY=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    BIN_DIR=${2:-$(dirname "$PVTALLY")}
    E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/pvtally-e2e.XXXXXX")
    E2E_SOCKET="pvtally-e2e-$$-$(basename "$0" .sh)"
    E2E_TARGET="e2e"
    E2E_DEMO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../examples/demo" && pwd)"
    # Inherited by everything this test starts, tmux and its panes too, so
    # that what is left over can be found wherever it was reparented.
    export PVTALLY_E2E_MARK="$E2E_SOCKET"
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM HUP
}

e2e_cleanup() {
    env -u TMUX tmux -L "$E2E_SOCKET" kill-server 2>/dev/null
    _e2e_leftovers_gone || _e2e_kill_leftovers
    [ -n "${E2E_DIR:-}" ] && rm -rf "$E2E_DIR"
}

e2e_demo_home() {
    mkdir -p "$1" && cp "$E2E_DEMO/SETUP.PV" "$E2E_DEMO/BILLHIS.PV" "$1/"
}

# e2e_fresh_demo_home DIR: the demo home anew in DIR, readable by anyone,
# as the rows that run as another user need it.
e2e_fresh_demo_home() {
    rm -rf "$1"
    e2e_demo_home "$1"
    chmod 755 "$1"
    chmod 644 "$1"/*.PV
}

# e2e_batch HOME DIR ARG...: pvtally ARG... run in DIR with no terminal and
# a clean environment, PARVOLO the home; standard output in $E2E_DIR/out,
# standard error in $E2E_DIR/err; gives its exit status.
e2e_batch() {
    local home=$1 dir=$2
    shift 2
    (cd "$dir" && env -i PATH="$PATH" LANG=C.UTF-8 PARVOLO="$home" setsid "$PVTALLY" "$@" \
        </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err")
}

# e2e_write_home DIR PVHOME_ARGUMENTS...: a home that pvhome writes into
# DIR, from a listing on standard input where the arguments are "-". Not at
# the end of a pipeline: a failure counted in its subshell would be lost.
e2e_write_home() {
    local dir=$1
    shift
    mkdir -p "$dir"
    "$BIN_DIR/pvhome" --out "$dir" "$@" >/dev/null || e2e_fail "pvhome could not write $dir"
}

# The processes this test started that still run, as "PID COMMAND" lines:
# this shell's descendants and every process with its mark, but not this
# shell nor the chain of processes that is listing them.
_e2e_leftovers() {
    perl -e '
        my ($top, $mark) = @ARGV;
        my (%parent, %marked);
        for my $dir (glob "/proc/[0-9]*") {
            my ($pid) = $dir =~ m{(\d+)$};
            open(my $st, "<", "$dir/stat") or next;
            my $stat = <$st> // next;
            $stat =~ /.*\)\s+\S+\s+(\d+)/ and $parent{$pid} = $1;
            open(my $env, "<", "$dir/environ") or next;
            local $/ = "\0";
            while (my $var = <$env>) {
                chomp $var;
                if ($var eq "PVTALLY_E2E_MARK=$mark") { $marked{$pid} = 1; last }
            }
        }
        my %self;
        for (my $p = $$; $p && $p != 1; $p = $parent{$p} // 0) { $self{$p} = 1; last if $p == $top }
        $self{$top} = 1;
        for my $pid (sort { $a <=> $b } keys %parent) {
            next if $self{$pid};
            my $own = $marked{$pid};
            for (my $p = $parent{$pid}; !$own && $p && $p != 1; $p = $parent{$p} // 0) { $own = 1 if $p == $top }
            next unless $own;
            open(my $cmd, "<", "/proc/$pid/cmdline") or next;
            my $line = join(" ", split /\0/, <$cmd> // "");
            print "$pid $line\n";
        }' "$$" "$PVTALLY_E2E_MARK"
}

# Polls for up to 10 seconds (whatever E2E_TIMEOUT a script set) until
# none is left: what was ended a moment ago (a killed tmux server, a
# hung-up pane) takes a moment to go.
_e2e_leftovers_gone() {
    local tries=200
    while [ -n "$(_e2e_leftovers)" ]; do
        tries=$((tries - 1))
        [ $tries -gt 0 ] || return 1
        sleep 0.05
    done
}

_e2e_kill_leftovers() {
    local pid rest
    while read -r pid rest; do kill -KILL "$pid" 2>/dev/null; done < <(_e2e_leftovers)
}

_e2e_tmux() { env -u TMUX tmux -L "$E2E_SOCKET" "$@"; }

e2e_start() {
    local dir=$1
    shift
    # A sanitizer build's leak check stops the whole process at its exit and
    # can hang there when the terminal was killed under it; leaks are the
    # unit tests' to find.
    local -a vars=("TERM=xterm-256color" "LANG=C.UTF-8" "PATH=$PATH" "HOME=${HOME:-/root}"
        "PVTALLY_E2E_MARK=$PVTALLY_E2E_MARK"
        "ASAN_OPTIONS=detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}")
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        vars+=("$1")
        shift
    done
    [ "${1:-}" = "--" ] && shift
    _e2e_tmux kill-server 2>/dev/null
    rm -f "$E2E_DIR"/run.* 2>/dev/null
    local quoted="" word
    for word in "$@"; do quoted+=" $(printf '%q' "$word")"; done
    local assignments=""
    for word in "${vars[@]}"; do assignments+=" $(printf '%q' "$word")"; done
    # The wrapper prints nothing into the pane, so the screen the program
    # leaves stays as it left it; afterwards it only waits, as the pane's
    # session leader (exec all the way down), so the hangup that comes when
    # the pane or the server goes ends it too. It waits only while this
    # test runs, and a watch beside the program hangs up on it once the
    # test is gone, until the wrapper ends: a test killed past its traps
    # (a timeout's SIGKILL) leaves no program, server or scratch directory
    # behind, as the wrapper then removes the directory and its end is the
    # pane's and the server's. The watch ends with the pane too.
    # The program runs as the terminal's foreground job in a process group
    # of its own, as under an interactive shell, so that a stop signal does
    # stop it (in the pane's own group, orphaned, it would be ignored).
    cat >"$E2E_DIR/run.sh" <<EOF
(while kill -0 $$ 2>/dev/null && kill -0 \$\$ 2>/dev/null; do sleep 0.1; done
 for _ in \$(seq 50); do
     kill -0 \$\$ 2>/dev/null || break
     kill -HUP -- "-\$(cat "$E2E_DIR/run.pid" 2>/dev/null)" 2>/dev/null
     sleep 0.1
 done) &
cd $(printf '%q' "$dir") || exit 99
stty -g >"$E2E_DIR/run.stty-before" 2>/dev/null
env -i$assignments perl -MPOSIX -e '
    open(my \$pid, ">", "$E2E_DIR/run.pid") or die; print \$pid "\$\$\\n"; close \$pid;
    setpgid(0, 0); \$SIG{TTOU} = "IGNORE"; tcsetpgrp(0, getpgrp()); \$SIG{TTOU} = "DEFAULT";
    exec { \$ARGV[0] } @ARGV or exit 127;' --$quoted
echo \$? >"$E2E_DIR/run.exit-part"
stty -g >"$E2E_DIR/run.stty-after" 2>/dev/null
mv "$E2E_DIR/run.exit-part" "$E2E_DIR/run.exit"
while kill -0 $$ 2>/dev/null; do sleep 0.2; done
rm -rf "$E2E_DIR"
EOF
    # On a loaded machine the server just killed may still answer on the
    # socket, and the new session then dies with it ("server exited
    # unexpectedly"): a few tries, a moment apart.
    local tries=0
    until _e2e_tmux -f /dev/null new-session -d -x "${E2E_COLUMNS:-80}" -y "${E2E_ROWS:-25}" -s "$E2E_TARGET" \
        "exec bash $E2E_DIR/run.sh"; do
        tries=$((tries + 1))
        [ $tries -lt 5 ] || { e2e_fail "tmux did not start"; return 1; }
        _e2e_tmux kill-server 2>/dev/null
        rm -f "$E2E_DIR"/run.pid "$E2E_DIR"/run.exit* "$E2E_DIR"/run.stty-* 2>/dev/null
        sleep 0.2
    done
    local waited=0
    while [ ! -s "$E2E_DIR/run.pid" ] && [ ! -e "$E2E_DIR/run.exit" ]; do
        sleep 0.05
        waited=$((waited + 1))
        [ $waited -gt $((E2E_TIMEOUT * 20)) ] && { e2e_fail "the program did not start"; return 1; }
    done
}

e2e_keys() { _e2e_tmux send-keys -t "$E2E_TARGET" "$@"; }
e2e_type() { _e2e_tmux send-keys -t "$E2E_TARGET" -l "$1"; }
e2e_bytes() { _e2e_tmux send-keys -t "$E2E_TARGET" -H "$@"; }
e2e_signal() { kill -s "$1" "$(cat "$E2E_DIR/run.pid")"; }
e2e_resize() { _e2e_tmux resize-window -t "$E2E_TARGET" -x "$1" -y "$2"; }
e2e_pane_write() {
    # shellcheck disable=SC2059
    printf "$1" >"$(_e2e_tmux display-message -p -t "$E2E_TARGET" '#{pane_tty}')"
}

e2e_screen() { _e2e_tmux capture-pane -p -t "$E2E_TARGET"; }
e2e_colours() { _e2e_tmux capture-pane -p -e -t "$E2E_TARGET"; }
e2e_exit_code() { cat "$E2E_DIR/run.exit" 2>/dev/null; }
e2e_stty_before() { cat "$E2E_DIR/run.stty-before" 2>/dev/null; }
e2e_stty_after() { cat "$E2E_DIR/run.stty-after" 2>/dev/null; }
e2e_bell_flag() { _e2e_tmux display-message -p -t "$E2E_TARGET" '#{window_bell_flag}'; }
e2e_stty_now() { stty -g -F "$(_e2e_tmux display-message -p -t "$E2E_TARGET" '#{pane_tty}')"; }

e2e_wait_until() {
    local what=$1
    shift
    local tries=$((E2E_TIMEOUT * 20))
    while [ $tries -gt 0 ]; do
        "$@" && return 0
        sleep 0.05
        tries=$((tries - 1))
    done
    e2e_fail "timed out waiting for $what"
    echo "--- screen:" >&2
    e2e_screen >&2
    echo "---" >&2
    return 1
}

_e2e_shows() { e2e_screen | grep -qF -- "$1"; }
_e2e_not_shows() { ! _e2e_shows "$1"; }
_e2e_ended() { [ -e "$E2E_DIR/run.exit" ]; }
_e2e_stopped() {
    local pid
    pid=$(cat "$E2E_DIR/run.pid" 2>/dev/null) || return 1
    [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = "T" ]
}

e2e_wait_text() { e2e_wait_until "\"$1\"" _e2e_shows "$1"; }

# HOME [ARG...]: the viewer on the home HOME, in it, with ARGs, waited for
# until its list shows.
e2e_start_viewer() {
    local home=$1
    shift
    e2e_start "$home" PARVOLO="$home" -- "$PVTALLY" "$@" && e2e_wait_text "F1 Export"
}
e2e_wait_gone() { e2e_wait_until "\"$1\" to go" _e2e_not_shows "$1"; }
e2e_wait_end() { e2e_wait_until "the program to end" _e2e_ended; }
e2e_wait_stopped() { e2e_wait_until "the program to stop" _e2e_stopped; }

e2e_fail() {
    echo "FAIL: $*" >&2
    E2E_FAILURES=$((E2E_FAILURES + 1))
}

e2e_expect_eq() {
    if [ "$2" != "$3" ]; then
        e2e_fail "$1: expected [$2], got [$3]"
        return 1
    fi
}

e2e_expect_contains() {
    if ! grep -qF -- "$2" <<<"$3"; then
        e2e_fail "$1: [$2] not found in:"
        echo "$3" >&2
        return 1
    fi
}

e2e_expect_not_contains() {
    if grep -qF -- "$2" <<<"$3"; then
        e2e_fail "$1: [$2] found in:"
        echo "$3" >&2
        return 1
    fi
}

e2e_finish() {
    _e2e_tmux kill-server 2>/dev/null
    if ! _e2e_leftovers_gone; then
        e2e_fail "processes of this test are left:"
        _e2e_leftovers >&2
        _e2e_kill_leftovers
    fi
    if [ "$E2E_FAILURES" -gt 0 ]; then
        echo "$(basename "$0"): $E2E_FAILURES check(s) failed" >&2
        exit 1
    fi
    if [ "$E2E_SKIPPED_PARTS" -gt 0 ]; then
        echo "$(basename "$0"): the checks that ran passed; $E2E_SKIPPED_PARTS part(s) skipped"
        exit "$E2E_SKIP_CODE"
    fi
    echo "$(basename "$0"): all checks passed"
    exit 0
}

# The colours and renditions of one cell, from capture-pane -e (whose state
# runs on from line to line): "fg=N bg=N" (39/49 for the defaults) and any
# of " bold", " underline", " blink", " reverse".
#   e2e_cell_style ROW COL
e2e_cell_style() {
    e2e_colours | perl -CS -Mutf8 -e '
        my ($row, $col) = @ARGV;
        my %s = (fg => 39, bg => 49);
        my %flag;
        my @lines = <STDIN>;
        for my $r (1 .. $row) {
            my $line = $lines[$r - 1] // "";
            chomp $line;
            my $c = 0;
            while (length $line) {
                if ($line =~ s/^\e\[([0-9;]*)m//) {
                    my @p = split /;/, ($1 eq "" ? "0" : $1);
                    while (@p) {
                        my $n = shift @p;
                        if ($n == 0) { %s = (fg => 39, bg => 49); %flag = (); }
                        elsif ($n == 1) { $flag{bold} = 1 } elsif ($n == 22) { delete $flag{bold} }
                        elsif ($n == 4) { $flag{underline} = 1 } elsif ($n == 24) { delete $flag{underline} }
                        elsif ($n == 5) { $flag{blink} = 1 } elsif ($n == 25) { delete $flag{blink} }
                        elsif ($n == 7) { $flag{reverse} = 1 } elsif ($n == 27) { delete $flag{reverse} }
                        elsif ($n == 38 || $n == 48) { my $k = shift @p; my $v = $k == 5 ? shift @p : join(",", splice(@p, 0, 3));
                                                       $s{$n == 38 ? "fg" : "bg"} = "$n:$v"; }
                        elsif (($n >= 30 && $n <= 37) || ($n >= 90 && $n <= 97) || $n == 39) { $s{fg} = $n }
                        elsif (($n >= 40 && $n <= 47) || ($n >= 100 && $n <= 107) || $n == 49) { $s{bg} = $n }
                    }
                    next;
                }
                $line =~ s/^\e[^a-zA-Z]*[a-zA-Z]// and next;
                $line =~ s/^.//s;
                $c++;
                if ($r == $row && $c == $col) {
                    print "fg=$s{fg} bg=$s{bg}", map({ " $_" } sort keys %flag), "\n";
                    exit 0;
                }
            }
        }
        print "fg=$s{fg} bg=$s{bg}", map({ " $_" } sort keys %flag), "\n";
    ' "$1" "$2"
}

# Runs as an unprivileged user, for the faults a root run cannot meet.
# Sets E2E_UNPRIVILEGED to the command prefix that runs as nobody (empty
# when the tests do not run as root), opens the scratch directory to that
# user and copies the binary where it can reach it: $E2E_DIR/bin/pvtally.
e2e_prepare_unprivileged() {
    E2E_UNPRIVILEGED=()
    if [ "$(id -u)" = 0 ]; then
        if command -v setpriv >/dev/null; then
            E2E_UNPRIVILEGED=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups --)
        else
            E2E_UNPRIVILEGED=(runuser -u nobody --)
        fi
    fi
    chmod 755 "$E2E_DIR"
    mkdir -p "$E2E_DIR/bin"
    cp "$PVTALLY" "$E2E_DIR/bin/pvtally"
    chmod 755 "$E2E_DIR/bin" "$E2E_DIR/bin/pvtally"
}

# The tests' own harness: a test killed past its traps, as a timeout's
# SIGKILL kills it while its program runs in the pane, leaves no program,
# tmux server, scratch directory or other process of its own behind.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

told="$E2E_DIR/child.txt"
child="$E2E_DIR/test_child.sh"
cat >"$child" <<CHILD
source $(printf '%q' "$(cd "$(dirname "$0")" && pwd)/lib.sh")
e2e_init "\$@"
home="\$E2E_DIR/home"
e2e_demo_home "\$home"
e2e_start_viewer "\$home"
echo "\$E2E_SOCKET \$E2E_DIR \$(cat "\$E2E_DIR/run.pid")" >$(printf '%q' "$told")
exec sleep 60
CHILD
bash "$child" "$PVTALLY" "$BIN_DIR" >"$E2E_DIR/child.log" 2>&1 &
pid=$!
if ! E2E_TIMEOUT=20 e2e_wait_until "the child test's viewer" test -s "$told"; then
    kill -KILL "$pid" 2>/dev/null
    cat "$E2E_DIR/child.log" >&2
    e2e_finish
fi
read -r socket dir program <"$told"
e2e_expect_eq "the child's viewer runs" "0" "$(kill -0 "$program" 2>/dev/null; echo $?)"
kill -KILL "$pid"
wait "$pid" 2>/dev/null

left_of_child() { (PVTALLY_E2E_MARK=$socket _e2e_leftovers); }
all_gone() {
    ! kill -0 "$program" 2>/dev/null && [ ! -e "$dir" ] &&
        ! env -u TMUX tmux -L "$socket" has-session 2>/dev/null && [ -z "$(left_of_child)" ]
}
if ! e2e_wait_until "the killed test's program, server and directory to go" all_gone; then
    kill -0 "$program" 2>/dev/null && echo "the program $program runs" >&2
    [ -e "$dir" ] && echo "$dir is there" >&2
    env -u TMUX tmux -L "$socket" has-session 2>/dev/null && echo "the server $socket runs" >&2
    left_of_child >&2
    (PVTALLY_E2E_MARK=$socket _e2e_kill_leftovers)
    rm -rf "$dir"
fi
e2e_finish

# Memory that runs out, on the real binary: under address-space limits
# from the least that lets the system load it upward, in small steps, every
# run ends as the program defines (the list, one of its own stops, or the
# error stop 203), never by the C++ runtime's abort for want of memory to
# end with. Sanitizers reserve terabytes of address space, so their builds
# cannot run under such limits.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

if grep -qa -e __asan_init -e __tsan_init "$PVTALLY"; then
    echo "memory limits: skipped, the binary is built with a sanitizer"
    e2e_finish
fi

out="$E2E_DIR/out"
# LIMIT (kB): runs the program under it, keys from a used-up input; sets
# status and leaves what it wrote in $out.
run_under() {
    (cd "$E2E_DIR" && env PARVOLO="$E2E_DEMO" LANG=C.UTF-8 TERM=dumb \
        bash -c 'ulimit -v "$1" && exec "$0"' "$PVTALLY" "$1" </dev/null >"$out" 2>&1)
    status=$?
}
# Below this the loader itself fails (127), before any of the program runs.
limit=2000
while run_under "$limit" && [ "$status" = 127 ] && [ "$limit" -lt 65536 ]; do limit=$((limit + 100)); done
[ "$status" != 127 ] || e2e_fail "no limit below 64 MB lets the program start"
limit=$((limit - 100))
last=$((limit + 1000))
ends=""
while [ "$limit" -le "$last" ]; do
    run_under "$limit"
    case $status in
        127) ;;
        0 | 1) ends+=" $limit:$status" ;;  # the list, or one of the viewer's own stops
        203)
            ends+=" $limit:203"
            e2e_expect_contains "under $limit kB: the error stop" "Error 203: heap overflow error" "$(cat "$out")"
            ;;
        *) e2e_fail "under $limit kB: ended with $status: $(head -c 300 "$out")" ;;
    esac
    limit=$((limit + 10))
done
e2e_expect_contains "some limit reaches the error stop" ":203" "$ends"

e2e_finish

# Every report's bytes, its standard error and its exit status against
# the digests in report_bytes.sha256, taken from the binary before the
# application floor was put in order: on the demo home and on a random
# home of the benchmarks' kind, without the screen and through the
# viewer's F1 with keys from a pipe. A change to any of them must be
# meant: run with REPORT_BYTES_WRITE=1 to write the digests anew.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

digests="$(dirname "$0")/report_bytes.sha256"
work="$E2E_DIR/work"
random_home="$E2E_DIR/random"
mkdir -p "$work" "$random_home"
"$BIN_DIR/pvhome" --random 200000 --seed 7 --out "$random_home" >/dev/null || e2e_fail "pvhome could not write the home"

actual="$E2E_DIR/actual.sha256"
: >"$actual"

# record NAME FILE: one line of the manifest.
record() { printf '%s  %s\n' "$(sha256sum <"$2" | cut -d' ' -f1)" "$1" >>"$actual"; }

# report NAME HOME ARG...: a run without a terminal, standard input closed.
report() {
    local name=$1 home=$2
    shift 2
    rm -f "$work"/*
    (cd "$work" && env -i PATH="$PATH" LANG=C.UTF-8 TERM=xterm PARVOLO="$home" setsid "$PVTALLY" "$@" \
        </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err")
    echo "$?" >"$E2E_DIR/status"
    record "$name stdout" "$E2E_DIR/out"
    record "$name stderr" "$E2E_DIR/err"
    record "$name status" "$E2E_DIR/status"
    [ -f "$work/out.txt" ] && record "$name out.txt" "$work/out.txt"
}

# viewer NAME HOME ARG...: the viewer with F1 typed from a pipe; the last
# screen goes to standard output as text, the export to F1.TXT.
viewer() {
    local name=$1 home=$2
    shift 2
    rm -f "$work"/*
    (cd "$work" && printf '\033OPF1.TXT\r' |
        env -i PATH="$PATH" LANG=C.UTF-8 TERM=xterm PARVOLO="$home" setsid "$PVTALLY" "$@" \
            >"$E2E_DIR/out" 2>"$E2E_DIR/err")
    echo "$?" >"$E2E_DIR/status"
    record "$name screen" "$E2E_DIR/out"
    record "$name stderr" "$E2E_DIR/err"
    record "$name status" "$E2E_DIR/status"
    [ -f "$work/F1.TXT" ] && record "$name F1.TXT" "$work/F1.TXT"
}

for kind in demo random; do
    if [ "$kind" = demo ]; then home=$E2E_DEMO; else home=$random_home; fi
    record "$kind BILLHIS.PV" "$home/BILLHIS.PV"
    report "$kind --print" "$home" --print
    report "$kind --print /M3" "$home" --print /M3
    report "$kind --print /Y2025" "$home" --print /Y2025
    report "$kind --print /Y2026 /M2" "$home" --print /Y2026 /M2
    report "$kind --print 2:280/1" "$home" --print 2:280/1
    report "$kind --print 12.1" "$home" --print 12.1
    report "$kind --print --from --to" "$home" --print --from 2025-06-01 --to 2025-12-31
    report "$kind --export" "$home" --export out.txt
    report "$kind --export /M1 2:280" "$home" 2:280 --export out.txt /M1
    report "$kind --csv" "$home" --csv
    report "$kind --csv /Y2026 --from" "$home" --csv /Y2026 --from 2026-02-10
    report "$kind --by-node" "$home" --by-node
    report "$kind --by-node /M3" "$home" --by-node /M3
    report "$kind --by-node --csv" "$home" --by-node --csv
    report "$kind --csv --by-node 2:280/12" "$home" --csv --by-node 2:280/12
    report "$kind bad node" "$home" --print 2:0/1
    report "$kind bad month" "$home" --csv /M13
    report "$kind bad year" "$home" --by-node /Y0
    report "$kind bad date" "$home" --print --from 2026-02-30
    report "$kind two reports" "$home" --print --csv
    viewer "$kind viewer" "$home"
    viewer "$kind viewer 2:280/1 /M3" "$home" 2:280/1 /M3
    viewer "$kind viewer /Y2026 --to" "$home" /Y2026 --to 2026-03-31
done
# Homes named relative to the run's directory: their names are in the messages.
mkdir -p "$E2E_DIR/setup-only"
cp "$E2E_DEMO/SETUP.PV" "$E2E_DIR/setup-only/"
report "no home --print" nowhere --print
report "no history --csv" ../setup-only --csv
report "--help" "$E2E_DEMO" --help
report "--version" "$E2E_DEMO" --version
report "--bogus" "$E2E_DEMO" --bogus
viewer "no home viewer" nowhere
viewer "no history viewer" ../setup-only

if [ "${REPORT_BYTES_WRITE:-0}" = 1 ]; then
    cp "$actual" "$digests"
    echo "wrote $digests"
elif ! diff -u "$digests" "$actual" >&2; then
    e2e_fail "the reports' bytes differ from report_bytes.sha256 (the lines marked + are this binary's)"
fi

e2e_finish

#!/usr/bin/env bash
# Installs the Debian packages a goal needs and this machine lacks, and
# nothing when none is missing:
#
#   tools/install-deps.sh run      building and running the viewer
#   tools/install-deps.sh test     and every test (make test)
#   tools/install-deps.sh bench    the benchmarks (make bench)
#   tools/install-deps.sh fuzz     the fuzz targets (make fuzz)
#   tools/install-deps.sh deb      the Debian package (make deb)
#   tools/install-deps.sh lint     clang-tidy over the sources (make lint)
#   tools/install-deps.sh format   clang-format (make format, tools/check_format.sh)
#   tools/install-deps.sh ci       the tests, the package's among them, the
#                                  lint, the layout and the fuzz targets (.ci/run)
#
# As root it runs apt-get, otherwise sudo apt-get where sudo is there;
# with neither it prints the command to run and exits 1.
set -euo pipefail

me=install-deps

run=(cmake g++ make)
# man-db so that the manual-page checks run instead of skipping; git for
# the install test's clone; python3 to read the CSV and JSON reports back;
# bash-completion, zsh and fish to try the completions in; strace, acl and
# attr to see a replaced file synced and keeping its list and attributes.
test=("${run[@]}" libgtest-dev tmux perl man-db git python3 bash-completion zsh fish strace acl attr)
bench=("${run[@]}" libbenchmark-dev xxd)
# libclang-rt-dev is the fuzzer runtime of Debian's default clang, so
# no clang version is named here; a release without it has the runtime
# in clang's own packages.
fuzz=(cmake make clang libclang-rt-dev)
# dpkg-buildpackage refuses to build where build-essential itself is not
# installed, whatever of it is there.
deb=("${run[@]}" build-essential debhelper)
lint=("${run[@]}" clang-tidy)
format=(clang-format)
# lintian for the package's test, which make test skips without it.
ci=("${test[@]}" clang libclang-rt-dev clang-tidy clang-format build-essential debhelper lintian)

case "${1:-}" in
    run) wanted=("${run[@]}") ;;
    test) wanted=("${test[@]}") ;;
    bench) wanted=("${bench[@]}") ;;
    fuzz) wanted=("${fuzz[@]}") ;;
    deb) wanted=("${deb[@]}") ;;
    lint) wanted=("${lint[@]}") ;;
    format) wanted=("${format[@]}") ;;
    ci) wanted=("${ci[@]}") ;;
    *) echo "usage: $0 run|test|bench|fuzz|deb|lint|format|ci" >&2; exit 2 ;;
esac

if ! command -v dpkg-query >/dev/null; then
    echo "$me: not a Debian system; make sure these are installed: ${wanted[*]}" >&2
    exit 0
fi

installed() { [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]; }
known() { [ -n "$(apt-cache show "$1" 2>/dev/null | head -n 1)" ]; }

missing=()
for package in "${wanted[@]}"; do
    installed "$package" || missing+=("$package")
done
[ ${#missing[@]} -gt 0 ] || exit 0

if [ "$(id -u)" = 0 ]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "$me: missing: ${missing[*]}" >&2
    echo "$me: as root, run:  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
fi

echo "$me: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
# Only where the release has the unversioned fuzzer runtime.
for i in "${!missing[@]}"; do
    [ "${missing[$i]}" != libclang-rt-dev ] || known libclang-rt-dev || unset 'missing[i]'
done
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

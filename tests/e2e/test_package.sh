# make deb in a copy of this source tree: the package is built the Debian
# way, lintian finds nothing to fix, it holds exactly the expected files
# under the version the build keeps, the tree and the directory beside it
# are left as they were, and the packaged program runs. Installed by dpkg
# into a root of its own, its completions answer in each shell this
# system has; removed, it leaves nothing there.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

script_dir=$(cd "$(dirname "$0")" && pwd)
# What make deb would otherwise install, and lintian.
for package in build-essential debhelper lintian git; do
    if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]; then
        e2e_skip "$package is not installed (tools/install-deps.sh ci installs what this test needs)"
    fi
done
source_dir=$(git -C "$script_dir" rev-parse --show-toplevel 2>/dev/null) ||
    e2e_skip "$script_dir is not in a git tree, so what belongs to the sources is unknown"

# lintian leaves files in TMPDIR; the build's and its own stay in ours.
export TMPDIR="$E2E_DIR/tmp"
mkdir -p "$TMPDIR"

# The files of the tree as they stand, committed or not, without what git
# ignores (builds); the parent is ours, as dpkg-buildpackage writes there.
parent="$E2E_DIR/parent"
tree="$parent/pvtally"
mkdir -p "$tree"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    (cd "$source_dir" && xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
    tar -C "$source_dir" --null -T - -cf - | tar -C "$tree" -xf - ||
    { e2e_fail "copying the tree"; e2e_finish; }
listing() { (cd "$1" && find . -path ./build-deb -prune -o -print | sort); }
before=$(listing "$tree")

log="$E2E_DIR/deb.log"
if ! (cd "$tree" && make deb JOBS=2) >"$log" 2>&1; then
    e2e_fail "make deb failed"
    tail -40 "$log" >&2
    e2e_finish
fi
e2e_expect_eq "the tree after make deb, but for build-deb" "$before" "$(listing "$tree")"
e2e_expect_eq "beside the tree after make deb" "pvtally" "$(ls -A "$parent")"

# CMake's project VERSION, as the build under test has it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BIN_DIR/CMakeCache.txt")
revision=$(cd "$tree" && dpkg-parsechangelog -SVersion)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
e2e_expect_eq "debian/changelog's upstream version is the build's" "$version" "${revision%-*}"
deb="$tree/build-deb/pvtally_${revision}_${arch}.deb"
[ -f "$deb" ] || { e2e_fail "no $deb; build-deb holds: $(ls "$tree/build-deb")"; e2e_finish; }
e2e_expect_eq "the package's version" "$revision" "$(dpkg-deb -f "$deb" Version)"

e2e_expect_eq "the package's files" "\
./usr/bin/pvtally
./usr/share/bash-completion/completions/pvtally
./usr/share/doc/pvtally/README.md.gz
./usr/share/doc/pvtally/changelog.Debian.gz
./usr/share/doc/pvtally/copyright
./usr/share/fish/vendor_completions.d/pvtally.fish
./usr/share/lintian/overrides/pvtally
./usr/share/man/man1/pvtally.1.gz
./usr/share/zsh/vendor-completions/_pvtally" "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)"

# The shells are not needed: none of their packages is asked for.
relations=$(dpkg-deb -f "$deb" Depends Recommends Suggests)
for shell_package in bash-completion zsh fish; do
    grep -qw -- "$shell_package" <<<"$relations" && e2e_fail "the package asks for $shell_package: $relations"
done

lint=$(lintian --fail-on error,warning "$tree/build-deb/pvtally_${revision}_${arch}.changes" 2>&1)
e2e_expect_eq "lintian: exit status" 0 "$?"
e2e_expect_eq "lintian: errors and warnings" "" "$(grep -E '^[EW]: ' <<<"$lint")"

# The packaged program, unpacked, is the one of these sources.
root="$E2E_DIR/root"
dpkg-deb -x "$deb" "$root"
e2e_expect_eq "the packaged pvtally --version" "pvtally $version" "$("$root/usr/bin/pvtally" --version 2>&1)"
e2e_expect_eq "the packaged pvtally --print on the demo home" \
    "$(PARVOLO="$E2E_DEMO" "$PVTALLY" --print 2>&1)" "$(PARVOLO="$E2E_DEMO" "$root/usr/bin/pvtally" --print 2>&1)"

# Installed by dpkg into a root that holds only dpkg's records (what the
# package depends on is this system's, so not asked for there): the
# completions it put in place answer, from the installed program's --help,
# in each shell this system has, and sit where that shell looks by itself.
installed="$E2E_DIR/installed"
mkdir -p "$installed/var/lib/dpkg/info" "$installed/var/lib/dpkg/updates"
: >"$installed/var/lib/dpkg/status"
dpkg_installed=(dpkg --root="$installed" --log=/dev/null)
[ "$(id -u)" = 0 ] || dpkg_installed+=(--force-not-root)
listing_installed() { (cd "$installed" && find . -path ./var/lib/dpkg -prune -o -print | sort); }
before_install=$(listing_installed)
if "${dpkg_installed[@]}" --force-depends -i "$deb" >"$log" 2>&1; then
    source "$script_dir/completion.sh"
    usr="$installed/usr"
    by_options=$("$usr/bin/pvtally" --help | grep -oE -- '--by-[a-z-]*[a-z]' | LC_ALL=C sort -u | paste -sd '|')
    offered() { cut -f1 | LC_ALL=C sort -u | paste -sd '|'; }
    if [ -f /usr/share/bash-completion/bash_completion ]; then
        e2e_expect_eq "installed: bash: pvtally --by<Tab>" "$by_options" \
            "$(completion_in_bash "$usr/share/bash-completion/completions/pvtally" "$usr/bin" --by | offered)"
    else
        e2e_skip_part "the installed bash completion: bash-completion is not installed"
    fi
    if command -v zsh >/dev/null; then
        e2e_expect_contains "zsh's own fpath" /usr/share/zsh/vendor-completions "$(zsh -fc 'print -l $fpath')"
        e2e_expect_eq "installed: zsh: pvtally --by<Tab>" "$by_options" \
            "$(completion_in_zsh "$usr/share/zsh/vendor-completions" "$usr/bin" --by | offered)"
        e2e_expect_eq "installed: zsh: pvtally --export <Tab>" 'notes.csv|old\ dir|report.txt' \
            "$(completion_in_zsh "$usr/share/zsh/vendor-completions" "$usr/bin" "--export " | offered)"
    else
        e2e_skip_part "the installed zsh completion: zsh is not installed"
    fi
    if command -v fish >/dev/null; then
        e2e_expect_contains "fish's own completion path" /usr/share/fish/vendor_completions.d \
            "$(env -i HOME="$E2E_DIR" fish -c 'string join \n -- $fish_complete_path')"
        e2e_expect_eq "installed: fish: pvtally --by<Tab>" "$by_options" \
            "$(completion_in_fish "$usr/share/fish/vendor_completions.d" "$usr/bin" --by | offered)"
        e2e_expect_eq "installed: fish: pvtally --export <Tab>" 'notes.csv|old dir/|report.txt' \
            "$(completion_in_fish "$usr/share/fish/vendor_completions.d" "$usr/bin" "--export " | offered)"
    else
        e2e_skip_part "the installed fish completion: fish is not installed"
    fi
    "${dpkg_installed[@]}" -r pvtally >"$log" 2>&1 || { e2e_fail "dpkg -r pvtally"; tail -20 "$log" >&2; }
    e2e_expect_eq "the root after dpkg -r pvtally, but for dpkg's records" "$before_install" "$(listing_installed)"
else
    e2e_fail "dpkg -i of the package into a root of its own"
    tail -20 "$log" >&2
fi

e2e_finish

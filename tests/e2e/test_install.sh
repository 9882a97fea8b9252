# The README's install command, as it stands, in a fresh clone of this
# source tree into a prefix of its own; then the installed program runs on
# its own (the build out of the way), its manual page renders cleanly,
# bash-completion finds its completion, and make uninstall takes it away
# again.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

script_dir=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$script_dir/../.." && pwd)
command -v git >/dev/null || e2e_skip "git is not installed, so the tree cannot be cloned"
[ -e "$tree/.git" ] || e2e_skip "$tree is not a git clone, so there is nothing to clone"
# A clone that git refuses to read (another owner, say) is a fault of the
# set-up, not a reason to pass quietly.
source_dir=$(git -C "$script_dir" rev-parse --show-toplevel 2>&1) || {
    e2e_fail "git cannot read $tree: $source_dir"
    e2e_finish
}
for tool in make cmake; do
    command -v "$tool" >/dev/null || { e2e_fail "$tool is needed to install"; e2e_finish; }
done

clone="$E2E_DIR/clone"
git clone -q "$source_dir" "$clone" || { e2e_fail "git clone of $source_dir"; e2e_finish; }

# The make install command of the README's "## Install" section. It
# installs under $HOME/.local, so HOME is a scratch directory here.
install_command=$(awk '
    /^## Install/ { section = 1; next }
    section && /^## / { exit }
    section && /^```sh/ { block = 1; next }
    block && /^```/ { block = 0; next }
    block && /^make install/ { print }
' "$clone/README.md")
if [ -z "$install_command" ] || [ "$(wc -l <<<"$install_command")" != 1 ]; then
    e2e_fail "README.md: no single make install line under \"## Install\": [$install_command]"
    e2e_finish
fi
user_home="$E2E_DIR/user"
mkdir -p "$user_home"
prefix="$user_home/.local"
log="$E2E_DIR/install.log"
if ! (cd "$clone" && HOME="$user_home" bash -c "$install_command") >"$log" 2>&1; then
    e2e_fail "the install command failed: $install_command"
    tail -30 "$log" >&2
    e2e_finish
fi
e2e_expect_eq "what was installed" \
    "bin/pvtally share/bash-completion/completions/pvtally share/fish/vendor_completions.d/pvtally.fish \
share/man/man1/pvtally.1 share/zsh/site-functions/_pvtally" \
    "$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ' | sed 's/ $//')"
[ -x "$prefix/bin/pvtally" ] || e2e_fail "the installed pvtally is not executable"

# The installed program needs nothing of its build (which is put back
# afterwards for the uninstall).
mv "$clone/build" "$clone/build.away"
out="$E2E_DIR/out.txt"
printf '\033[F' | PARVOLO="$clone/examples/demo" "$prefix/bin/pvtally" >"$out" 2>&1
e2e_expect_eq "installed pvtally through a pipe: exit code" 0 "$?"
e2e_expect_contains "installed pvtally: its screen" "PVTALLY v1.3 - View Parvolo's billing file." "$(cat "$out")"

page="$prefix/share/man/man1/pvtally.1"
if command -v man >/dev/null; then
    rendered=$(MAN_DISABLE_SECCOMP=1 MANWIDTH=80 man -l "$page" 2>&1)
    e2e_expect_eq "man -l: exit code" 0 "$?"
    e2e_expect_contains "man -l: the page's name" "pvtally - " "$(sed $'s/.\b//g' <<<"$rendered")"
    # "man pvtally" as the README says: found through the bin directory on PATH.
    e2e_expect_eq "man pvtally finds the installed page" "$page" \
        "$(env -u MANPATH PATH="$prefix/bin:$PATH" HOME="$user_home" MAN_DISABLE_SECCOMP=1 man -w pvtally 2>&1)"
else
    e2e_skip_part "man -l: man is not installed"
fi
if command -v groff >/dev/null; then
    warnings=$(groff -ww -man -Tutf8 "$page" 2>&1 >/dev/null)
    e2e_expect_eq "groff -ww: no warnings" "" "$warnings"
else
    e2e_skip_part "groff -ww: groff is not installed"
fi

# bash-completion finds the completion where it was put, as it would on
# the first Tab after pvtally.
bash_completion=/usr/share/bash-completion/bash_completion
if [ -f "$bash_completion" ]; then
    e2e_expect_eq "the installed completion, as bash-completion loads it" "complete -F _pvtally pvtally" \
        "$(env -u XDG_DATA_HOME -u BASH_COMPLETION_USER_DIR HOME="$user_home" bash --norc --noprofile -c '
            source "$1" || exit 1
            if declare -F _comp_load >/dev/null; then _comp_load pvtally; else __load_completion pvtally; fi
            complete -p pvtally' _ "$bash_completion" 2>&1)"
else
    e2e_skip_part "the installed completion: bash-completion is not installed"
fi

# zsh's completion system takes the function for pvtally from where it
# was put, once that directory is on fpath (as the README says); fish
# looks under $HOME/.local by itself, and completes from the installed
# program's --help.
if command -v zsh >/dev/null; then
    e2e_expect_eq "the installed zsh completion, as compinit registers it" "_pvtally" \
        "$(env -i PATH="$PATH" HOME="$user_home" zsh -fc '
            fpath=("$1" $fpath)
            autoload -Uz compinit && compinit -u -D
            print -r -- $_comps[pvtally]' _ "$prefix/share/zsh/site-functions" 2>&1)"
else
    e2e_skip_part "the installed zsh completion: zsh is not installed"
fi
if command -v fish >/dev/null; then
    e2e_expect_eq "the installed fish completion: pvtally --by-n<Tab>" "--by-node" \
        "$(env -i PATH="$prefix/bin:$PATH" HOME="$user_home" fish -c 'complete -C "pvtally --by-n"' 2>&1 | cut -f1)"
else
    e2e_skip_part "the installed fish completion: fish is not installed"
fi

# make uninstall removes what the install put in place, and only that.
mv "$clone/build.away" "$clone/build"
touch "$prefix/bin/other-program"
(cd "$clone" && make uninstall) >"$log" 2>&1 || { e2e_fail "make uninstall failed"; tail -30 "$log" >&2; }
e2e_expect_eq "what is left after make uninstall" "bin/other-program" \
    "$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ' | sed 's/ $//')"
(cd "$clone" && make uninstall) >"$log" 2>&1 && e2e_fail "make uninstall with nothing installed: success"
e2e_expect_contains "make uninstall with nothing installed: why" "nothing was installed" "$(cat "$log")"

e2e_finish

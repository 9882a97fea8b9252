# The zsh completion, as the build makes it, in an interactive zsh with its
# completion system loaded, typed at through a pseudo-terminal by zsh's own
# zpty module: Tab after a line, and what completion then offers read off
# every match it adds, with what the listing shows beside it
# (completion.sh has the cases).
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
source "$(dirname "$0")/completion.sh"

completion_dir=$(cd "$BIN_DIR" && pwd)/completion
command -v zsh >/dev/null || e2e_skip "zsh is not installed (tools/install-deps.sh test installs it)"
zsh -fc 'zmodload zsh/zpty' 2>/dev/null || e2e_skip "this zsh has no zpty module"
[ -f "$completion_dir/_pvtally" ] || { e2e_fail "the build made no $completion_dir/_pvtally"; e2e_finish; }

# Read by the interactive zsh: the completion system with this build's
# completion first, each description whole (a wide listing, one match a
# line), and every match that completion adds also written to $MATCHES
# with what the listing shows beside it.
cat >"$E2E_DIR/setup.zsh" <<'SETUP'
PS1='<ready>'
COLUMNS=1000
fpath=("$COMPLETION_DIR" $fpath)
autoload -Uz compinit && compinit -u -D
zstyle ':completion:*' list-grouped false
unsetopt auto_list auto_menu
compadd() {
    local arg name
    local -a hits shown
    for arg; do
        [[ $arg == (-|--) ]] && break
        # A call that only asks which words match adds nothing.
        [[ $arg == -[OAD]* ]] && { builtin compadd "$@"; return }
    done
    integer i=${@[(i)-d]}
    if (( i < $# )); then
        name=${@[i+1]}
        if [[ $name == \(* ]]; then eval "shown=$name"; else shown=("${(@P)name}"); fi
    fi
    builtin compadd -A hits -D shown "$@"
    for (( i = 1; i <= $#hits; i++ )); do
        print -r -- "$hits[i]"$'\t'"${shown[i]-}" >>$MATCHES
    done
    builtin compadd "$@"
}
SETUP
# Types LINE and Tab, then clears the line; waits for each prompt.
cat >"$E2E_DIR/complete.zsh" <<'DRIVE'
zmodload zsh/zpty || exit 1
zpty shell zsh -f -i
zpty -w shell "source ${(q)SETUP}"
zpty -r shell output '*<ready>'
zpty -w -n shell "$1"$'\t'
zpty -w shell $'\C-u'
zpty -r shell output '*<ready>'
zpty -d shell
DRIVE

COMPLETION_SHELL=zsh
COMPLETION_DESCRIBED=1
COMPLETION_OLD_DIR='old\ dir'
completion_joined() { echo "$2"; }
completion_listed() {
    local bin_dir=$1 line=$2
    rm -f "$E2E_DIR/matches"
    (cd "$COMPLETION_FILES" && env -i PATH="$bin_dir:$PATH" HOME="$E2E_DIR" TERM=xterm LANG=C.UTF-8 \
        SETUP="$E2E_DIR/setup.zsh" COMPLETION_DIR="$completion_dir" MATCHES="$E2E_DIR/matches" \
        timeout 20 zsh -f "$E2E_DIR/complete.zsh" "pvtally $line") >/dev/null 2>&1 ||
        e2e_fail "zsh: pvtally $line<Tab>: the shell did not come back to its prompt"
    # The listing shows "--option   -- description".
    [ ! -f "$E2E_DIR/matches" ] || awk 'BEGIN { FS = OFS = "\t" } { sub(/^[^ ]+ +-- /, "", $2); print }' "$E2E_DIR/matches"
}

completion_check_all
e2e_finish

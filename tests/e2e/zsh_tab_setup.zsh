# Read by the interactive zsh of zsh_tab.zsh: the completion system with
# the completion under test first on fpath, each description whole (a
# wide listing, one match a line), and every match that completion adds
# also written to $MATCHES, with what the listing shows beside it.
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

# The bash completion, as the build makes it, in bash with bash-completion
# loaded, driven as readline drives it (COMP_WORDS, COMP_CWORD, COMP_LINE,
# COMP_POINT); completion.sh has the cases.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
source "$(dirname "$0")/completion.sh"

completion=$(cd "$BIN_DIR" && pwd)/completion/pvtally.bash
bash_completion=/usr/share/bash-completion/bash_completion
[ -f "$bash_completion" ] || e2e_skip "bash-completion is not installed ($bash_completion)"
[ -f "$completion" ] || { e2e_fail "the build made no $completion"; e2e_finish; }

# What Tab offers after LINE for COMMAND: the words, one a line. Readline
# makes a word of each "=", as COMP_WORDBREAKS has it.
cat >"$E2E_DIR/complete.sh" <<'SCRIPT'
source "$1" && source "$2" || exit 1
command=$3 line="$3 $4"
read -ra COMP_WORDS <<<"${line//=/ = }"
[[ $line == *[\ =] ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE=$line
COMP_POINT=${#line}
COMPREPLY=()
_pvtally "$command" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
[ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}"
SCRIPT

e2e_expect_eq "complete -p pvtally" "complete -F _pvtally pvtally" \
    "$(bash --norc --noprofile -c 'source "$1" && source "$2" && complete -p pvtally' _ "$bash_completion" "$completion")"

COMPLETION_SHELL=bash
COMPLETION_DESCRIBED=0
COMPLETION_OLD_DIR="old dir"
completion_joined() { echo "$2"; }
completion_listed() {
    (cd "$COMPLETION_FILES" && env -i PATH="$1:$PATH" HOME="$E2E_DIR" bash --norc --noprofile \
        "$E2E_DIR/complete.sh" "$bash_completion" "$completion" pvtally "$2")
}

completion_check_all
e2e_finish

# The bash completion, as the build makes it, in bash with bash-completion
# loaded, driven as readline drives it. completion.sh has the cases.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
source "$(dirname "$0")/completion.sh"

completion=$(cd "$BIN_DIR" && pwd)/completion/pvtally.bash
bash_completion=/usr/share/bash-completion/bash_completion
[ -f "$bash_completion" ] || e2e_skip "bash-completion is not installed ($bash_completion)"
[ -f "$completion" ] || { e2e_fail "the build made no $completion"; e2e_finish; }

e2e_expect_eq "complete -p pvtally" "complete -F _pvtally pvtally" \
    "$(bash --norc --noprofile -c 'source "$1" && source "$2" && complete -p pvtally' _ "$bash_completion" "$completion")"

COMPLETION_SHELL=bash
COMPLETION_DESCRIBED=0
COMPLETION_OLD_DIR="old dir"
COMPLETION_HOME_FILES="~/files"
completion_joined() { echo "$2"; }
completion_listed() { completion_in_bash "$completion" "$@"; }

completion_check_all
e2e_finish

# The fish completion, as the build makes it, in fish itself: fish finds
# it on its completion path as it would the installed one, and its own
# complete -C says what Tab offers after a line, with each description.
# completion.sh has the cases.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
source "$(dirname "$0")/completion.sh"

completion_dir=$(cd "$BIN_DIR" && pwd)/completion
command -v fish >/dev/null || e2e_skip "fish is not installed (tools/install-deps.sh test installs it)"
[ -f "$completion_dir/pvtally.fish" ] || { e2e_fail "the build made no $completion_dir/pvtally.fish"; e2e_finish; }

COMPLETION_SHELL=fish
COMPLETION_DESCRIBED=1
COMPLETION_OLD_DIR="old dir/"
COMPLETION_HOME_FILES="~/files/"
completion_joined() { echo "$1=$2"; }
completion_listed() { completion_in_fish "$completion_dir" "$@"; }

completion_check_all
e2e_finish

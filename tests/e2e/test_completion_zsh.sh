# The zsh completion, as the build makes it, in an interactive zsh with its
# completion system loaded, typed at through a pseudo-terminal by zsh's own
# zpty module (zsh_tab.zsh): Tab after a line, and what completion then
# offers read off every match it adds, with what the listing shows beside
# it. completion.sh has the cases.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
source "$(dirname "$0")/completion.sh"

completion_dir=$(cd "$BIN_DIR" && pwd)/completion
command -v zsh >/dev/null || e2e_skip "zsh is not installed (tools/install-deps.sh test installs it)"
zsh -fc 'zmodload zsh/zpty' 2>/dev/null || e2e_skip "this zsh has no zpty module"
[ -f "$completion_dir/_pvtally" ] || { e2e_fail "the build made no $completion_dir/_pvtally"; e2e_finish; }

COMPLETION_SHELL=zsh
COMPLETION_DESCRIBED=1
COMPLETION_OLD_DIR='old\ dir'
COMPLETION_HOME_FILES=files
completion_joined() { echo "$2"; }
completion_listed() { completion_in_zsh "$completion_dir" "$@"; }

completion_check_all
e2e_finish

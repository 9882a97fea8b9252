# zsh -f zsh_tab.zsh LINE: an interactive zsh on a pseudo-terminal of
# zsh's zpty module, set up by zsh_tab_setup.zsh (COMPLETION_DIR, MATCHES
# in the environment), is typed LINE and Tab, then has the line cleared;
# each step waits for the prompt.
zmodload zsh/zpty || exit 1
zpty shell zsh -f -i
zpty -w shell "source ${(q)${0:A:h}}/zsh_tab_setup.zsh"
zpty -r shell output '*<ready>'
zpty -w -n shell "$1"$'\t'
zpty -w shell $'\C-u'
zpty -r shell output '*<ready>'
zpty -d shell

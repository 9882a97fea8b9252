# The bash completion, in bash with bash-completion loaded, driven as
# readline drives it (COMP_WORDS, COMP_CWORD, COMP_LINE, COMP_POINT): the
# options that the program's --help lists, file names after --export,
# directories after --home, the month and year options, and nothing where
# a date or a parameter goes.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

script_dir=$(cd "$(dirname "$0")" && pwd)
completion="$script_dir/../../completion/pvtally.bash"
bash_completion=/usr/share/bash-completion/bash_completion
if [ ! -f "$bash_completion" ]; then
    echo "SKIP: bash-completion is not installed ($bash_completion)"
    exit 0
fi

# What Tab offers after LINE for COMMAND, run in DIR: the words sorted, one
# a line. Readline makes a word of each "=", as COMP_WORDBREAKS has it.
cat >"$E2E_DIR/complete.sh" <<'EOF'
source "$1" && source "$2" || exit 1
command=$3 line="$3 $4"
read -ra COMP_WORDS <<<"${line//=/ = }"
[[ $line == *[\ =] ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE=$line
COMP_POINT=${#line}
COMPREPLY=()
_pvtally "$command" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
[ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
EOF
files="$E2E_DIR/files"
mkdir -p "$files/old dir"
touch "$files/report.txt" "$files/notes.csv"
offered() {
    (cd "$files" && env -i PATH="$PATH" HOME="$E2E_DIR" bash --norc --noprofile \
        "$E2E_DIR/complete.sh" "$bash_completion" "$completion" "$1" "$2")
}
# Checks what Tab offers after LINE, EXPECTED given with | between words.
expect_offered() {
    local command=$1 line=$2 expected=$3
    e2e_expect_eq "$(basename "$command") ${line}<Tab>" "$expected" "$(offered "$command" "$line" | paste -sd '|')"
}

e2e_expect_eq "complete -p pvtally" "complete -F _pvtally pvtally" \
    "$(bash --norc --noprofile -c 'source "$1" && source "$2" && complete -p pvtally' _ "$bash_completion" "$completion")"

help=$("$PVTALLY" --help)
by_options=$(grep -oE -- '--by-[a-z-]*[a-z]' <<<"$help" | LC_ALL=C sort -u)
e2e_expect_contains "--help lists --by-node" "--by-node" "$by_options"
e2e_expect_eq "pvtally --by<Tab>: every --by- option of --help" "$by_options" "$(offered "$PVTALLY" --by)"

long=$(offered "$PVTALLY" --)
for option in --print --export --csv --by-node --from --to --help --version; do
    e2e_expect_contains "pvtally --<Tab>" "$option" "$long"
done
while read -r option; do
    grep -qF -- "$option" <<<"$help" || e2e_fail "pvtally --<Tab> offers $option, which --help does not list"
done <<<"$long"

year=$(date +%Y)
while IFS=';' read -r line expected; do
    expect_offered "$PVTALLY" "$line" "$expected"
done <<EOF
--export ;notes.csv|old dir|report.txt
--export rep;report.txt
--export=rep;report.txt
/M3 --export ol;old dir
/M3 --pr;--print
/M;/M1|/M10|/M11|/M12|/M2|/M3|/M4|/M5|/M6|/M7|/M8|/M9
/m1;/m1|/m10|/m11|/m12
-M1;-M1|-M10|-M11|-M12
/Y;/Y$((year - 1))|/Y$year
-y;-y$((year - 1))|-y$year
/;/M1|/M10|/M11|/M12|/M2|/M3|/M4|/M5|/M6|/M7|/M8|/M9|/Y$((year - 1))|/Y$year
--from ;
--export report.txt ;
-- --p;
EOF

if grep -qE -- '--home [A-Z]' <<<"$help"; then
    expect_offered "$PVTALLY" "--home " "old dir"
else
    echo "SKIP pvtally --home <Tab>: --help has no --home"
fi

# The forms a usage text may give an option's value in, on a program whose
# --help shows each of them.
fake="$E2E_DIR/fake"
cat >"$fake" <<'EOF'
#!/bin/sh
cat <<'HELP'
Usage: fake [--format csv|json] [--out=FILE] [--dir DIR] [--level N]
  --json         JSON Lines, one object a line; with --level, fewer
HELP
EOF
chmod +x "$fake"
while IFS=';' read -r line expected; do
    expect_offered "$fake" "$line" "$expected"
done <<EOF
--format ;csv|json
--format=j;json
--out=rep;report.txt
--dir ;old dir
--level ;
--json ;
--json --d;--dir
--level --d;
-;--dir|--format|--json|--level|--out
EOF

e2e_finish

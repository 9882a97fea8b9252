# What the completion of pvtally offers in every shell, held to the
# program's --help: the bash, zsh and fish tests source this after lib.sh,
# say how their shell is asked, and call completion_check_all.
#
#   completion_listed BIN_DIR LINE   what Tab offers after "pvtally LINE"
#       in the shell, with pvtally the program in BIN_DIR (first on PATH)
#       and $COMPLETION_FILES the current directory: one match a line,
#       with a tab and what the shell shows beside it, if anything
#   COMPLETION_SHELL           the shell's name, for the messages
#   COMPLETION_DESCRIBED       1 where the shell shows descriptions
#   COMPLETION_OLD_DIR         how the shell offers the directory "old dir"
#   COMPLETION_HOME_FILES      how it offers ~/files, after "~/fi" (HOME
#                              is $E2E_DIR, COMPLETION_FILES its files)
#   completion_joined OPTION VALUE   what the shell offers for a VALUE
#       typed joined to OPTION by "=" (the value alone, or the whole word)
#
# Each shell is asked by one of these, which give what completion_listed
# gives, for the completion in FILE (bash) or found in DIR:
#   completion_in_bash FILE BIN_DIR LINE
#   completion_in_zsh DIR BIN_DIR LINE
#   completion_in_fish DIR BIN_DIR LINE

COMPLETION_TESTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
COMPLETION_FILES="$E2E_DIR/files"
mkdir -p "$COMPLETION_FILES/old dir"
touch "$COMPLETION_FILES/report.txt" "$COMPLETION_FILES/notes.csv"

# bash-completion loaded, then the completion, and _pvtally called as
# readline calls it (COMP_WORDS, COMP_CWORD, COMP_LINE, COMP_POINT).
# Readline makes a word of each "=", as COMP_WORDBREAKS has it.
completion_in_bash() {
    local completion=$1 bin_dir=$2 line="pvtally $3"
    (cd "$COMPLETION_FILES" && env -i PATH="$bin_dir:$PATH" HOME="$E2E_DIR" bash --norc --noprofile -c '
        source /usr/share/bash-completion/bash_completion && source "$1" || exit 1
        line=$2
        read -ra COMP_WORDS <<<"${line//=/ = }"
        [[ $line == *[\ =] ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE=$line
        COMP_POINT=${#line}
        COMPREPLY=()
        _pvtally pvtally "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
        [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$line")
}

# The listing shows "--option   -- description"; tests/e2e/zsh_tab.zsh
# says how it is read.
completion_in_zsh() {
    local completion_dir=$1 bin_dir=$2 line="pvtally $3" matches="$E2E_DIR/zsh-matches"
    rm -f "$matches"
    (cd "$COMPLETION_FILES" && env -i PATH="$bin_dir:$PATH" HOME="$E2E_DIR" TERM=xterm LANG=C.UTF-8 \
        COMPLETION_DIR="$completion_dir" MATCHES="$matches" \
        timeout 20 zsh -f "$COMPLETION_TESTS/zsh_tab.zsh" "$line") >/dev/null 2>&1 ||
        e2e_fail "zsh: $line<Tab>: the shell did not come back to its prompt"
    [ ! -f "$matches" ] || awk 'BEGIN { FS = OFS = "\t" } { sub(/^[^ ]+ +-- /, "", $2); print }' "$matches"
}

# fish finds the completion on its completion path, as it would the
# installed one, and complete -C says what Tab offers.
completion_in_fish() {
    local completion_dir=$1 bin_dir=$2 line="pvtally $3"
    (cd "$COMPLETION_FILES" && env -i PATH="$bin_dir:$PATH" HOME="$E2E_DIR" LANG=C.UTF-8 fish --no-config -c '
        set -p fish_complete_path $argv[1]
        complete -C "$argv[2]"' "$completion_dir" "$line" 2>&1)
}

# The matches alone, sorted.
completion_offered() { completion_listed "$@" | cut -f1 | LC_ALL=C sort -u; }

# Checks what Tab offers after LINE, EXPECTED given with | between words.
completion_expect_offered() {
    local bin_dir=$1 line=$2 expected=$3
    e2e_expect_eq "$COMPLETION_SHELL: pvtally ${line}<Tab>" "$expected" \
        "$(completion_offered "$bin_dir" "$line" | paste -sd '|')"
}

# Checks what is shown beside OPTION after "pvtally -<Tab>" in the listing
# on standard input.
completion_expect_described() {
    local listing option=$1 expected=$2
    listing=$(cat)
    e2e_expect_eq "$COMPLETION_SHELL: pvtally -<Tab>: beside $option" "$expected" \
        "$(awk -F '\t' -v option="$option" '$1 == option { print $2 }' <<<"$listing")"
}

completion_check_all() {
    local bin_dir help by_options year line expected option text listing described=0
    bin_dir=$(dirname "$PVTALLY")
    help=$("$PVTALLY" --help)
    by_options=$(grep -oE -- '--by-[a-z-]*[a-z]' <<<"$help" | LC_ALL=C sort -u)
    e2e_expect_contains "--help lists --by-node" "--by-node" "$by_options"
    e2e_expect_eq "$COMPLETION_SHELL: pvtally --by<Tab>: every --by- option of --help" \
        "$by_options" "$(completion_offered "$bin_dir" --by)"
    e2e_expect_eq "$COMPLETION_SHELL: pvtally --<Tab>: every long option of --help" \
        "$(grep -oE -- '--[a-z][a-z0-9-]*[a-z0-9]' <<<"$help" | LC_ALL=C sort -u)" \
        "$(completion_offered "$bin_dir" --)"

    # Each option of an entry of one line, "  --option [VALUE]  text",
    # shows that text beside it.
    if [ "$COMPLETION_DESCRIBED" = 1 ]; then
        listing=$(completion_listed "$bin_dir" -)
        while IFS=$'\t' read -r option text; do
            completion_expect_described "$option" "$text" <<<"$listing"
            described=$((described + 1))
        done < <(awk '
            entry != "" && !/^   / { print entry }
            { entry = "" }
            /^  --[a-z-]+( [A-Z]+)?  / && !/; --[a-z-]+: / {
                text = $0
                sub(/^  --[a-z-]+( [A-Z]+)?  +/, "", text)
                entry = $1 "\t" text
            }' <<<"$help")
        [ "$described" -ge 5 ] || e2e_fail "--help has only $described entries of one line to check descriptions on"
    fi

    year=$(date +%Y)
    while IFS=';' read -r line expected; do
        completion_expect_offered "$bin_dir" "$line" "$expected"
    done <<EOF
--export ;notes.csv|$COMPLETION_OLD_DIR|report.txt
--export rep;report.txt
--export=rep;$(completion_joined --export report.txt)
--export ~/fi;$COMPLETION_HOME_FILES
--export=~/fi;$(completion_joined --export "$COMPLETION_HOME_FILES")
--home ~/fi;$COMPLETION_HOME_FILES
--home ;$COMPLETION_OLD_DIR
/M3 --export ol;$COMPLETION_OLD_DIR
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

    # The forms a usage text may give an option's value in, and
    # descriptions over two lines and after a "; ", on a program whose
    # --help shows each of them.
    local fake_dir="$E2E_DIR/fake"
    mkdir -p "$fake_dir"
    cat >"$fake_dir/pvtally" <<'EOF'
#!/bin/sh
cat <<'HELP'
Usage: fake [--format csv|json] [--out=FILE] [--dir DIR] [--level N]
  --json         JSON Lines, one object a line; with --level, fewer
  --dir DIR      where to look, else here; --level: how deep, a
                 number
HELP
EOF
    chmod +x "$fake_dir/pvtally"
    while IFS=';' read -r line expected; do
        completion_expect_offered "$fake_dir" "$line" "$expected"
    done <<EOF
--format ;csv|json
--format=j;$(completion_joined --format json)
--out=rep;$(completion_joined --out report.txt)
--dir ;$COMPLETION_OLD_DIR
--level ;
--json ;
--json --d;--dir
--level --d;
-;--dir|--format|--json|--level|--out
EOF
    if [ "$COMPLETION_DESCRIBED" = 1 ]; then
        listing=$(completion_listed "$fake_dir" -)
        while IFS=';' read -r option expected; do
            completion_expect_described "$option" "$expected" <<<"$listing"
        done <<EOF
--json;JSON Lines, one object a line; with --level, fewer
--dir;where to look, else here
--level;how deep, a number
--format;
EOF
    fi
}

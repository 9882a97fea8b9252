# bash completion for pvtally
#
# The options, and which of them take a value, are read from the --help of
# the very program being completed, so the completion knows what that
# program knows. In the usage text an option followed by one space and a
# word in capitals takes a value (--export FILE); FILE completes file
# names, DIR directories, a word like csv|json its alternatives, any
# other word nothing.

# Prints one line per option of the usage text on standard input: the
# option, and its value's word if it takes one.
_pvtally_options()
{
    # Split at each space: the gap before an option's description is wider
    # than one, and a capital word there (JSON Lines) is no value.
    awk '{
        n = split($0, word, / /)
        for (i = 1; i <= n; i++) {
            option = word[i]
            sub(/^[[(|]+/, "", option)
            value = ""
            if (option ~ /=/) {
                value = option; sub(/^[^=]*=/, "", value); sub(/=.*/, "", option)
            } else if (i < n) {
                value = word[i + 1]
            }
            sub(/[]),.;:]+$/, "", option)
            sub(/[]),.;:]+$/, "", value)
            if (option !~ /^(--[a-z][a-z0-9-]*|-[a-zA-Z])$/)
                continue
            if (value !~ /^[A-Z][A-Z_]*$/ && value !~ /^[a-z0-9]+(\|[a-z0-9]+)+$/)
                value = ""
            if (!(option in takes)) {
                order[++count] = option
                takes[option] = ""
            }
            if (takes[option] == "")
                takes[option] = value
        }
    }
    END { for (i = 1; i <= count; i++) print order[i], takes[order[i]] }'
}

_pvtally()
{
    local cur prev words cword split
    _init_completion -s || return

    local i
    for ((i = 1; i < cword; i++)); do
        [[ ${words[i]} == -- ]] && return # what follows are parameters
    done

    local command=${1/#\~\//$HOME/} option value
    local -a options=()
    local -A takes=()
    while read -r option value; do
        options+=("$option")
        takes[$option]=$value
    done < <("$command" --help 2>/dev/null | _pvtally_options)

    if [[ $prev == -* && -n ${takes[$prev]-} ]]; then
        case ${takes[$prev]} in
            FILE) _filedir ;;
            DIR) _filedir -d ;;
            *'|'*) mapfile -t COMPREPLY < <(compgen -W "${takes[$prev]//|/ }" -- "$cur") ;;
        esac
        return
    fi
    $split && return

    case $cur in
        /* | -[MmYy]*)
            # /Mn and /Yn (or -Mn, -Yn) in the case typed: the twelve
            # months; this year and the last, the years most often billed.
            local year month letter
            local -a letters=("${cur:1:1}") choices=()
            [[ ${letters[0]} ]] || letters=(M Y)
            printf -v year '%(%Y)T' -1
            for letter in "${letters[@]}"; do
                case $letter in
                    [Mm]) for ((month = 1; month <= 12; month++)); do choices+=("${cur:0:1}$letter$month"); done ;;
                    [Yy]) choices+=("${cur:0:1}$letter$((year - 1))" "${cur:0:1}$letter$year") ;;
                esac
            done
            mapfile -t COMPREPLY < <(compgen -W "${choices[*]}" -- "$cur")
            ;;
        -*)
            mapfile -t COMPREPLY < <(compgen -W "${options[*]}" -- "$cur")
            ;;
    esac
} &&
    complete -F _pvtally pvtally

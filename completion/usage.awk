# The options of a usage text (the --help of a program) on standard input,
# one a line in the order first met: the option, the word of its value if
# it takes one, and its description, apart by the unit separator (octal
# 037), which no usage text holds. The bash, zsh and fish completions each
# carry this program, put into them by the build between single quotes: it
# holds no single quote and no two backslashes in a row.
#
# An option followed by one space and a word in capitals takes a value
# (--export FILE), as does one joined to it by = (--out=FILE); a word like
# csv|json is a value of alternatives. The gap before a description is
# wider than one space, so a capital word there (JSON Lines) is no value.
#
# A description is the text of an entry (a line indented by two spaces)
# after its options, with the lines indented further that continue it, up
# to a "; --other: " that begins the description of another option.

function trimmed(text) {
    sub(/^ +/, "", text)
    sub(/ +$/, "", text)
    return text
}

# WORD without the brackets and punctuation around it, if an option.
function optionOf(word) {
    sub(/^[[(|]+/, "", word)
    sub(/=.*/, "", word)
    sub(/[]),.;:]+$/, "", word)
    return word ~ /^(--[a-z][a-z0-9-]*|-[a-zA-Z])$/ ? word : ""
}

function describe(option, text) {
    if (option != "" && !(option in description))
        description[option] = trimmed(text)
}

# The description of the entry read last, given to its options.
function describeEntry(    n, piece, own, i, count, item, option, text) {
    if (entryHead == "")
        return
    n = split(entryText, piece, /; /)
    own = piece[1]
    for (i = 2; i <= n && piece[i] !~ /^-[^ ]*: /; i++)
        own = own "; " piece[i]
    count = split(entryHead, item, /, /)
    for (option = 1; option <= count; option++) {
        sub(/ .*/, "", item[option])
        describe(optionOf(item[option]), own)
    }
    for (; i <= n; i++) {
        if (piece[i] !~ /^-[^ ]*: /)
            continue
        option = piece[i]
        sub(/: .*/, "", option)
        text = piece[i]
        sub(/^[^ ]*: /, "", text)
        describe(optionOf(option), text)
    }
    entryHead = ""
}

/^  [^ ]/ {
    describeEntry()
    entryHead = substr($0, 3)
    entryText = ""
    if (match(entryHead, /  +/)) {
        entryText = substr(entryHead, RSTART + RLENGTH)
        entryHead = substr(entryHead, 1, RSTART - 1)
    }
}
/^   +[^ ]/ && entryHead != "" {
    entryText = trimmed(entryText " " trimmed($0))
}
!/^  / {
    describeEntry()
}

{
    n = split($0, word, / /)
    for (i = 1; i <= n; i++) {
        option = optionOf(word[i])
        if (option == "")
            continue
        value = ""
        if (word[i] ~ /=/) {
            value = word[i]
            sub(/^[^=]*=/, "", value)
        } else if (i < n) {
            value = word[i + 1]
        }
        sub(/[]),.;:]+$/, "", value)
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

END {
    describeEntry()
    for (i = 1; i <= count; i++)
        printf "%s\037%s\037%s\n", order[i], takes[order[i]], description[order[i]]
}

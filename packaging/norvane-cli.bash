# bash completion for norvane-cli. The options and their values are read from the
# program's own --help, so that the completion follows the program: a value named
# FILE completes file names, one named as alternatives ("text|jsonl") completes the
# lowercase ones (a capital is a placeholder, as P in "auto|table|P").

# The program's options, one a line: the option's names, then its value's name if it
# takes one ("-t,--threads N").
_norvane_cli_options()
{
    "$1" --help 2>/dev/null |
        sed -n -E 's/^  ((-[[:alnum:]],)?--[[:alnum:]-]+( [^ ]+)?)( {2,}.*)?$/\1/p'
}

_norvane_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    local options line names value= all=()
    options=$(_norvane_cli_options "$1")
    while read -r names line; do
        all+=(${names//,/ })
        [[ ,$names, == *,$prev,* ]] && value=${line:-none}
    done <<<"$options"

    if [[ -n $value ]]; then
        case $value in
            none) ;;
            FILE) _filedir ;;
            *\|*)
                local choices=() choice
                for choice in ${value//|/ }; do
                    [[ $choice == *[[:upper:]]* ]] || choices+=("$choice")
                done
                COMPREPLY=($(compgen -W "${choices[*]}" -- "$cur"))
                ;;
        esac
        [[ $value != none ]] && return
    fi
    $split && return

    # norvane-cli takes no operands: every word is an option.
    COMPREPLY=($(compgen -W "${all[*]}" -- "$cur"))
} &&
    complete -F _norvane_cli norvane-cli

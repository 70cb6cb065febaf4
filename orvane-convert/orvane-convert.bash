# bash completion for orvane-convert                                      -*- shell-script -*-
#
# The options, and the value each takes, are read from the program's own --help, so that an
# option added to the program completes with no change here. A value completes as: the words of
# --mark, the formats of --plot, the usual layouts of --array, best for --spacing, the words of a
# value named like "dot|comma", folders for a DIR, file names for a FILE, nothing for a number.
# Other words are tables: file names.

# One line per option that --help lists: SHORT LONG KIND VALUE, where KIND is "=" for a value
# that must be given, "[=" for one that may be, and "-" stands for what an option lacks.
# Option lines are indented by a few blanks; their wrapped descriptions by many more.
_orvane_convert_options()
{
    local line pattern='^ {1,6}(-([[:alnum:]]), +)?--([[:alnum:]][[:alnum:]-]*)(\[?=)?([^][:space:]]*)'
    while IFS= read -r line; do
        [[ $line =~ $pattern ]] || continue
        printf '%s %s %s %s\n' "${BASH_REMATCH[2]:--}" "${BASH_REMATCH[3]}" \
            "${BASH_REMATCH[4]:--}" "${BASH_REMATCH[5]:--}"
    done < <(LC_ALL=C "$1" --help 2>/dev/null)
}

_orvane_convert()
{
    local cur prev words cword split
    _init_completion -s || return

    local i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            _filedir
            return
        fi
    done

    local -a descriptions
    mapfile -t descriptions < <(_orvane_convert_options "$1")

    # The option before the word, if that word is its value: a long option by its name or an
    # abbreviation only it starts with, as getopt_long takes it, or a short one. An optional
    # value only follows an "=".
    local description short long kind value found= matches=0
    if [[ $prev == -?* ]]; then
        for description in "${descriptions[@]}"; do
            read -r short long kind value <<<"$description"
            if [[ $prev == "--$long" || $prev == "-$short" ]]; then
                found=$description
                matches=1
                break
            fi
            if [[ $prev == --?* && $long == "${prev#--}"* ]]; then
                found=$description
                matches=$((matches + 1))
            fi
        done
    fi
    if ((matches == 1)); then
        read -r short long kind value <<<"$found"
        if [[ $kind == = || ($kind == '[=' && $split == true) ]]; then
            case $long in
                mark) COMPREPLY=($(compgen -W 'dot comma' -- "$cur")) ;;
                plot) COMPREPLY=($(compgen -W 'svg png pdf' -- "$cur")) ;;
                array) COMPREPLY=($(compgen -W '2x1 1x2 2x2 4x1 1x4 2x4 4x2 4x4' -- "$cur")) ;;
                spacing) COMPREPLY=($(compgen -W 'best' -- "$cur")) ;;
                *)
                    case $value in
                        *'|'*) COMPREPLY=($(compgen -W "${value//|/ }" -- "$cur")) ;;
                        DIR) _filedir -d ;;
                        FILE) _filedir ;;
                    esac
                    ;;
            esac
            return
        fi
    fi

    if [[ $cur == -* ]]; then
        local -a options=()
        for description in "${descriptions[@]}"; do
            read -r short long kind value <<<"$description"
            case $kind in
                =) options+=("--$long=") ;;
                '[=') options+=("--$long" "--$long=") ;;
                *) options+=("--$long") ;;
            esac
        done
        COMPREPLY=($(compgen -W "${options[*]}" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    _filedir
} &&
    complete -F _orvane_convert orvane-convert

# ex: filetype=sh

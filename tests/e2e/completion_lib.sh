# Completion of a command line as bash does it on Tab, for the scenarios; source it.
#
#   completion_load                  bash-completion's helpers, as an interactive shell has them
#   completed_words LINE             the words the completion registered for LINE's command offers
#                                    with the cursor at LINE's end, one a line, sorted
#   completion_errors                what the completion functions wrote on stderr, but for
#                                    compopt's word that it only works on a real Tab

completion_load() {
  local helpers=/usr/share/bash-completion/bash_completion
  [ -f "$helpers" ] || { echo "bash-completion is not installed ($helpers)" >&2; return 1; }
  # shellcheck source=/dev/null
  source "$helpers"
  completion_stderr=$(mktemp)
}

completed_words() {
  local line=$1 function
  local -a COMP_WORDS
  local COMP_CWORD COMP_LINE=$1 COMP_POINT=${#1}
  # bash splits the line at blanks and makes each "=" a word of its own (COMP_WORDBREAKS); a
  # line ending in a blank completes an empty word.
  read -ra COMP_WORDS <<<"${line//=/ = }"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  function=$(complete -p "${COMP_WORDS[0]}" | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
  COMPREPLY=()
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" \
    2>>"$completion_stderr" || true
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort
}

completion_errors() {
  grep -v 'compopt: not currently executing completion function' "$completion_stderr" || true
}

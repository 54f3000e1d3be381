# bash completion for quarn: subcommands, their options and option values, and file names.

_quarn() {
  local cur prev words cword
  if declare -F _init_completion >/dev/null; then
    _init_completion || return
  else
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
  fi

  local commands="directory cards addresses identify inspect"
  local export_options="--format --encoding --newline --no-header --strict -o --help"

  # The subcommand is the first word after the program name that is not an option.
  local command="" i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      -o) ((i++)) ;;
      -*) ;;
      *)
        command=${words[i]}
        break
        ;;
    esac
  done

  case $prev in
    --format)
      mapfile -t COMPREPLY < <(compgen -W "csv tsv json jsonl vcard vcard4" -- "$cur")
      return
      ;;
    --encoding)
      mapfile -t COMPREPLY < <(compgen -W "utf-8 utf-8-bom cp932" -- "$cur")
      return
      ;;
    --newline)
      mapfile -t COMPREPLY < <(compgen -W "lf crlf" -- "$cur")
      return
      ;;
    -o)
      _quarn_files
      return
      ;;
  esac

  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      mapfile -t COMPREPLY < <(compgen -W "--help --version" -- "$cur")
    else
      mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
    fi
    return
  fi

  if [[ $cur == -* ]]; then
    case $command in
      directory | cards | addresses)
        mapfile -t COMPREPLY < <(compgen -W "$export_options" -- "$cur")
        ;;
      *) mapfile -t COMPREPLY < <(compgen -W "--help" -- "$cur") ;;
    esac
    return
  fi
  _quarn_files
}

# File names, directories marked so that completion can go on into them.
_quarn_files() {
  if declare -F _filedir >/dev/null; then
    _filedir
  else
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}

complete -F _quarn quarn

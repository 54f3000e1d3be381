# bash completion for quarn: commands, their options, option values and file names.
#
# Bash splits "--format=csv" into the words "--format", "=" and "csv"; the value of an option
# is therefore the word after "=" or the word after the option.

# Options that take a value, whether written "--format csv" or "--format=csv".
_quarn_takes_value() {
  case $1 in
    -f | --format | -e | --encoding | --newline | --header | -o | --output | -t | --type | --max-anomalies | \
      --layout | --output-dir | --fold | --phones | --category)
      return 0
      ;;
  esac
  return 1
}

# The values of option $1 for command $2, or nothing for an option whose value is a file.
_quarn_values() {
  case $1 in
    -f | --format)
      if [[ $2 == directory ]]; then
        echo "csv tsv json jsonl"
      else
        echo "csv tsv json jsonl vcard vcard4"
      fi
      ;;
    -e | --encoding) echo "utf-8 utf-8-bom cp932" ;;
    --newline) echo "lf crlf" ;;
    --header) echo "ascii ja" ;;
    -t | --type) echo "directory cards addresses" ;;
    --max-anomalies) echo "0 10 100" ;;
    --layout) echo "records google atena outlook" ;;
    --fold) echo "75 none" ;;
    --phones) echo "stored dialable" ;;
    --category) echo "名刺 住所録" ;;
  esac
}

_quarn_options() {
  case $1 in
    directory)
      echo "-f --format= -e --encoding= --newline= --no-header --header= --escape-formulas -o --output=" \
        "--no-clobber --strict --force --max-anomalies= --all-anomalies -h --help"
      ;;
    convert)
      echo "-f --format= -e --encoding= --newline= --no-header --header= --escape-formulas -o --output=" \
        "-r --recursive --merge --force --max-anomalies= --all-anomalies -h --help" \
        "--layout= --fold= --phones= --category="
      ;;
    cards | addresses)
      echo "-f --format= -e --encoding= --newline= --no-header --header= --escape-formulas -o --output=" \
        "--no-clobber --strict --force --max-anomalies= --all-anomalies -h --help" \
        "--layout= --output-dir= --fold= --phones= --category="
      ;;
    identify) echo "-h --help" ;;
    inspect) echo "-t --type= -h --help" ;;
    *) echo "-h --help -V --version" ;;
  esac
}

# The folders, for the -o of convert.
_quarn_folders() {
  if declare -F _filedir >/dev/null; then
    _filedir -d
  else
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
  fi
}

_quarn_files() {
  if declare -F _filedir >/dev/null; then
    _filedir
  else
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}

_quarn() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()

  # The command is the first word that is neither an option nor an option's value.
  local command="" word i
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if _quarn_takes_value "$word"; then
      [[ ${COMP_WORDS[i + 1]} == = ]] && ((i++))
      ((i++))
    elif [[ $word != -* ]]; then
      command=$word
      break
    fi
  done

  local names="directory cards addresses convert identify inspect help"
  # A first word that names no command is the first PATH of convert; help takes a command.
  case $command in
    "" | directory | cards | addresses | convert | identify | inspect) ;;
    help)
      [[ $cur == -* ]] || mapfile -t COMPREPLY < <(compgen -W "${names% help}" -- "$cur")
      return
      ;;
    *) command=convert ;;
  esac

  # The value of an option: "--opt value", "--opt=" (the current word is "=") or
  # "--opt=val" (the word before the current one is "=").
  local option=""
  if [[ $cur == = ]]; then
    option=$prev
    cur=""
  elif [[ $prev == = ]]; then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  elif _quarn_takes_value "$prev"; then
    option=$prev
  fi
  if [[ -n $option ]] && _quarn_takes_value "$option"; then
    local values
    values=$(_quarn_values "$option" "$command")
    if [[ -n $values ]]; then
      mapfile -t COMPREPLY < <(compgen -W "$values" -- "$cur")
    elif [[ $command == convert ]]; then
      _quarn_folders
    else
      _quarn_files
    fi
    return
  fi

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_quarn_options "$command")" -- "$cur")
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return
  fi
  _quarn_files
  if [[ -z $command ]]; then
    local commands
    mapfile -t commands < <(compgen -W "$names" -- "$cur")
    COMPREPLY=("${commands[@]}" "${COMPREPLY[@]}")
  fi
}

complete -F _quarn quarn

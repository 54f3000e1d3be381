#!/usr/bin/env bash
# Completes command lines of quarn with the bash completion script and compares the
# candidates with the expected ones: with bash alone, and again with the bash-completion
# library (whose _filedir then completes file names) when it is installed.
# Usage: quarn_completion_test.sh COMPLETION_SCRIPT [BASH_COMPLETION_LIBRARY]
set -u
self=$(realpath "$0")
script=$(realpath "$1")
library=${2:-/usr/share/bash-completion/bash_completion}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && mkdir sub && touch FILENAME.QDM MEISHI.QDM notes.txt

if [[ ${QUARN_WITH_LIBRARY:-} == 1 ]]; then
  # shellcheck source=/dev/null
  source "$library"
elif [[ -r $library ]]; then
  QUARN_WITH_LIBRARY=1 bash "$self" "$script" "$library" || exit 1
fi
# shellcheck source=/dev/null
source "$script"
# shellcheck disable=SC2317 # called by the completion script
compopt() { :; }  # only meaningful inside a real completion

# Splits a command line the way bash does for completion ("=" is a word of its own; a
# trailing space starts an empty word), runs the completion and prints the sorted candidates.
complete_line() {
  local line=$1
  COMP_WORDS=()
  local rest=${line//=/ = }
  read -r -a COMP_WORDS <<<"$rest"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _quarn
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
}

failures=0
check() {
  local line=$1 expected=$2 actual
  actual=$(complete_line "$line")
  if [[ $actual != "$expected" ]]; then
    printf 'line:     [%s]\nexpected: [%s]\nactual:   [%s]\n\n' "$line" "$expected" "$actual"
    failures=$((failures + 1))
  fi
}

# command line typed so far | candidates, sorted
cases=(
  "quarn |FILENAME.QDM MEISHI.QDM addresses cards convert directory help identify inspect notes.txt sub"
  "quarn h|help"
  "quarn help |addresses cards convert directory identify inspect"
  "quarn help i|identify inspect"
  "quarn i|identify inspect"
  "quarn s|sub"
  "quarn sub -o |sub"
  "quarn sub --|--all-anomalies --category= --encoding= --escape-formulas --fold= --force --format= --header= --help --layout= --max-anomalies= --merge --newline= --no-header --output= --phones= --recursive"
  "quarn -|--help --version -V -h"
  "quarn cards --|--all-anomalies --category= --encoding= --escape-formulas --fold= --force --format= --header= --help --layout= --max-anomalies= --newline= --no-clobber --no-header --output-dir= --output= --phones= --strict"
  "quarn directory --l|"
  "quarn cards --layout=|atena google outlook records"
  "quarn addresses --layout g|google"
  "quarn cards -f vcard --fold=|75 none"
  "quarn addresses --phones |dialable stored"
  "quarn cards --category=|住所録 名刺"
  "quarn cards --output-dir=s|sub"
  "quarn cards --output-dir sub |FILENAME.QDM MEISHI.QDM notes.txt sub"
  "quarn convert --|--all-anomalies --category= --encoding= --escape-formulas --fold= --force --format= --header= --help --layout= --max-anomalies= --merge --newline= --no-header --output= --phones= --recursive"
  "quarn directory --header=|ascii ja"
  "quarn c|cards convert"
  "quarn convert -o |sub"
  "quarn convert --format=vcard,csv |FILENAME.QDM MEISHI.QDM notes.txt sub"
  "quarn identify -|--help -h"
  "quarn inspect --|--help --type="
  "quarn directory --format |csv json jsonl tsv"
  "quarn cards --format=|csv json jsonl tsv vcard vcard4"
  "quarn addresses --format=vc|vcard vcard4"
  "quarn cards -f j|json jsonl"
  "quarn cards --encoding=|cp932 utf-8 utf-8-bom"
  "quarn cards -e utf|utf-8 utf-8-bom"
  "quarn addresses --newline |crlf lf"
  "quarn inspect --type=|addresses cards directory"
  "quarn inspect -t c|cards"
  "quarn cards --format csv |FILENAME.QDM MEISHI.QDM notes.txt sub"
  "quarn cards --format=csv M|MEISHI.QDM"
  "quarn cards -o |FILENAME.QDM MEISHI.QDM notes.txt sub"
  "quarn cards --output=n|notes.txt"
  "quarn directory F|FILENAME.QDM"
  "quarn identify |FILENAME.QDM MEISHI.QDM notes.txt sub"
  "quarn --format=csv cards |FILENAME.QDM MEISHI.QDM notes.txt sub"
)
for entry in "${cases[@]}"; do
  check "${entry%%|*}" "${entry#*|}"
done
exit $((failures > 0))

#!/usr/bin/env bash
# Renders each manual page of the build as man shows it at 80 columns, the Japanese ones too,
# and fails on any warning of groff or tbl: a line that cannot be broken is one of them.
#
# Usage: check_manual_pages.sh MAN MAN_DIR
set -u
man=$1
dir=$2
status=0
for page in "$dir"/*.1 "$dir"/ja/*.1; do
  if [[ ! -f $page ]]; then
    echo "no manual page $page"
    status=1
    continue
  fi
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 "$man" --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [[ -n $warnings ]]; then
    echo "$page: $warnings"
    status=1
  fi
done
exit $status

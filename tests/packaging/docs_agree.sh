#!/usr/bin/env bash
# The help text, the man page and the README list every action of resources/actions.tsv, and
# the man page formats without a warning.
#   docs_agree.sh PROGRAM MAN_PAGE ACTIONS_TSV README DOCS_CMAKE
set -euo pipefail
program=$1 man_page=$2 actions=$3 readme=$4 docs=$5
status=0

help=$("$program" --help)
warnings=$(groff -man -Tascii -ww -z "$man_page" 2>&1)
[ -z "$warnings" ] || { echo "the man page formats with warnings:"; echo "$warnings"; status=1; }
# One line per entry, wide enough that nothing wraps or hyphenates.
man_text=$(groff -man -Tascii -rLL=400n -rHY=0 -P-cbou "$man_page" 2>/dev/null)
readme_text=$(cat "$readme")

while IFS=$'\t' read -r group input action; do
  for doc in help man_text readme_text; do
    for text in "$input" "$action"; do
      grep -qF -- "$text" <<<"${!doc}" || { echo "$doc lacks ($group): $text"; status=1; }
    done
  done
done < <(grep -v '^#' "$actions")

cmake -DREADME="$readme" -DCHECK=ON -P "$docs" || status=1
exit $status

#!/usr/bin/env bash
# tarvo-batch's long options, its manual page and its bash completion name the same options,
# and the completion offers them (and the categories) in a shell.
# Usage: check_options.sh TARVO_BATCH MANUAL_PAGE BASH_COMPLETION
set -euo pipefail
batch=$1
page=$2
completion=$3
status=0

fail() { echo "FAIL: $*" >&2; status=1; }
options_in() { grep -oE -- '--[a-z][a-z0-9-]*' | sort -u; }

help=$("$batch" --help | options_in)
[ "$(wc -l <<<"$help")" -ge 4 ] || { echo "FAIL: too few options in --help: $help" >&2; exit 1; }

# The page's source with roff's "\-" as "-" and its font changes removed.
page_text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$page")
# The options the page describes: the tags of its OPTIONS section.
page_options=$(awk '/^\.SH OPTIONS/ { on = 1; next } /^\.SH/ { on = 0 } on && prev == ".TP" { print } { prev = $0 }' \
  "$page" | sed -e 's/\\-/-/g' | options_in)
offered=$(bash -c '
  source /usr/share/bash-completion/bash_completion
  source "$1"
  COMP_WORDS=(tarvo-batch --); COMP_CWORD=1; COMP_LINE="tarvo-batch --"; COMP_POINT=${#COMP_LINE}
  _tarvo_batch
  printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" | sort -u)

for option in $help; do
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$page_text" || fail "$option is not in $page"
done
[ "$page_options" = "$help" ] ||
  fail "the options the page describes differ from --help: $(diff <(echo "$help") <(echo "$page_options") | grep '^[<>]' | tr '\n' ' ')"
[ "$offered" = "$help" ] ||
  fail "the completion offers other options than --help: $(diff <(echo "$help") <(echo "$offered") | grep '^[<>]' | tr '\n' ' ')"

categories=$(bash -c '
  source /usr/share/bash-completion/bash_completion
  source "$1"
  COMP_WORDS=(tarvo-batch --category V); COMP_CWORD=2; COMP_LINE="tarvo-batch --category V"; COMP_POINT=${#COMP_LINE}
  _tarvo_batch
  printf "%s " "${COMPREPLY[@]}"' _ "$completion")
[ "$categories" = "VB VC " ] || fail "completing --category V offers '$categories', not 'VB VC'"

exit $status

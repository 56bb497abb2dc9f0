#!/usr/bin/env bash
# corvan-fit(1): the install step puts it where man looks, roff finds no
# fault in it, and it names every option the tool's --help names.
#   man_page.sh BUILD_DIR MANDIR PROGRAM
set -euo pipefail
build=$1 mandir=$2 program=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
page=$prefix/$mandir/man1/corvan-fit.1
if [[ ! -f $page ]]; then
  echo "FAIL: the man page is not installed as $page" >&2
  exit 1
fi

warnings=$(groff -man -Tascii -ww -z "$page" 2>&1)
if [[ -n $warnings ]]; then
  echo "FAIL: roff warnings:" >&2
  echo "$warnings" >&2
  exit 1
fi

text=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null)
status=0
for option in $("$program" --help | grep -oE -- '(^| )--?[a-z]+' | sort -u); do
  if ! grep -qF -- "$option" <<<"$text"; then
    echo "FAIL: $option is in --help but not in the man page" >&2
    status=1
  fi
done
exit "$status"

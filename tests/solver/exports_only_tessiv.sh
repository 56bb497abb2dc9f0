#!/bin/sh
# The library's dynamic symbol table defines exactly one symbol, _Tessiv:
# nothing of the fit's insides, GMP or the C++ runtime leaks out of it.
set -eu
defined=$(nm -D --defined-only "$1" | awk '{print $NF}')
echo "$defined"
[ "$defined" = "_Tessiv" ]

#!/usr/bin/env bash
# Checks the dynamic symbols of the shipped kit library: no function of the
# kit's own (Li*, Rl*, the shader constructors rls_*) is an undefined weak
# reference, and every module entry a host installs (module-entries.txt) is
# exported; names in not-yet-built.txt are the exceptions, and an exception
# that no longer applies fails the check too, so the list only shrinks.
# It also fails when a kit source file declares weak a function the library
# defines (check-weak-declarations.py).
# Usage: check-library-symbols.sh <libzurtkit.so>
set -euo pipefail
library=$1
here=$(cd "$(dirname "$0")" && pwd)
names() { grep -v '^[[:space:]]*\(#\|$\)' "$1" | sed 's/[[:space:]].*//' | sort -u; }
allowed=$(names "$here/not-yet-built.txt")
# Undefined weak references of the kit's own, demangled without arguments.
weak=$(nm -D -C --undefined-only "$library" | awk '$1 == "w" { $1 = ""; sub(/^ /, ""); print }' |
  sed 's/(.*//' | grep -E '^(Li|Rl|rls_)' | sort -u || true)
exported=$(nm -D --defined-only "$library" | awk '{ print $3 }' | sort -u)
missing=$(comm -23 <(names "$here/module-entries.txt") <(printf '%s\n' "$exported"))
failed=0
report() {
  local title=$1 list=$2
  [ -n "$list" ] || return 0
  echo "$title:"
  printf '  %s\n' $list
  failed=1
}
report "undefined weak references of the kit's own" "$(comm -23 <(printf '%s\n' "$weak" | sed '/^$/d') <(printf '%s\n' "$allowed"))"
report "module entries the library does not export" "$(comm -23 <(printf '%s\n' "$missing" | sed '/^$/d') <(printf '%s\n' "$allowed"))"
report "listed in not-yet-built.txt but defined now (strike them)" \
  "$(comm -23 <(printf '%s\n' "$allowed") <(printf '%s\n%s\n' "$weak" "$missing" | sed '/^$/d' | sort -u))"
python3 "$here/check-weak-declarations.py" "$library" "$here/../../src" || failed=1
exit $failed

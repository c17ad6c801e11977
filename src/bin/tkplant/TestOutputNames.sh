#!/bin/sh
# tkplant writes its document under the name it is given, letters outside
# ASCII included, and refuses a name that is not UTF-8 without writing
# anything. Usage: TestOutputNames.sh PATH-TO-TKPLANT
set -u
tkplant="$1"
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

# "plänt.tkd", the ä as its two UTF-8 bytes.
good="$dir/pl$(printf '\303\244')nt.tkd"
"$tkplant" --triangles 2000 "$good" >"$dir/good.log" 2>&1 || {
    cat "$dir/good.log"
    fail "the document was not written"
}
[ -f "$good" ] || fail "no file named pl\303\244nt.tkd; the folder holds: $(ls -A "$dir")"
[ "$(ls -A "$dir" | wc -l)" -eq 2 ] || fail "files besides the document: $(ls -A "$dir")"

# A byte that no UTF-8 text holds: status 2, a message, no file.
bad="$dir/pl$(printf '\377')nt.tkd"
"$tkplant" --triangles 2000 "$bad" >"$dir/bad.log" 2>&1
status=$?
[ "$status" -eq 2 ] || fail "a name that is not UTF-8 gave status $status"
grep -q "not valid UTF-8" "$dir/bad.log" || fail "no message for a name that is not UTF-8: $(cat "$dir/bad.log")"
[ "$(ls -A "$dir" | wc -l)" -eq 3 ] || fail "a file was written for a name that is not UTF-8: $(ls -A "$dir")"
echo "ok"

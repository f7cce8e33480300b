#!/bin/sh
# open_import.sh QDXHOST EXAMPLE WORKDIR CASE: `qdxhost open` on a container
# as a user runs it.
#   beside:     the translated document goes beside the container, never over
#               the exported document, unless --overwrite yes
#   save-as:    --save-as names the document
#   damaged:    a damaged container: a clear message, status 1, nothing written
set -u
qdxhost=$1 example=$2 work=$3 case=$4
dir="$work/$case"
rm -rf "$dir"
mkdir -p "$dir/temp"
cp "$example" "$dir/brochure.indd"
"$qdxhost" export "$dir/brochure.indd" >/dev/null 2>&1 || { echo "the export failed"; exit 1; }
fail() { echo "$case: $*"; exit 1; }
files() { (cd "$dir" && ls | tr '\n' ' '); }

case $case in
  beside)
    before=$(cksum <"$dir/brochure.indd")
    "$qdxhost" --temp "$dir/temp" open "$dir/brochure.qdx" >"$dir/out" 2>"$dir/err" && fail "replaced the document without asking"
    grep -q "brochure.indd exists; it is replaced only with --overwrite yes" "$dir/err" || fail "no word on the existing file: $(cat "$dir/err")"
    [ "$(cksum <"$dir/brochure.indd")" = "$before" ] || fail "the exported document changed"
    rm "$dir/brochure.indd"
    "$qdxhost" --temp "$dir/temp" open "$dir/brochure.qdx" >"$dir/out" 2>"$dir/err" || fail "status $?: $(cat "$dir/err")"
    grep -q "imported $dir/brochure.qdx and wrote $dir/brochure.indd" "$dir/out" || fail "stdout: $(cat "$dir/out")"
    "$qdxhost" --temp "$dir/temp" --overwrite yes open "$dir/brochure.qdx" >/dev/null 2>&1 || fail "--overwrite yes refused"
    ;;
  save-as)
    "$qdxhost" --temp "$dir/temp" open "$dir/brochure.qdx" --save-as "$dir/translated.indd" >"$dir/out" 2>"$dir/err" || fail "status $?: $(cat "$dir/err")"
    [ -s "$dir/translated.indd" ] || fail "no document written"
    # The written document opens again as a document.
    "$qdxhost" open "$dir/translated.indd" 2>/dev/null | grep -q "opened $dir/translated.indd" || fail "the written document does not open"
    ;;
  damaged)
    head -c 3000 "$dir/brochure.qdx" >"$dir/damaged.qdx"
    before=$(files)
    "$qdxhost" --temp "$dir/temp" open "$dir/damaged.qdx" >"$dir/out" 2>"$dir/err"
    status=$?
    rm -f "$dir/out"
    [ "$status" = 1 ] || fail "status $status"
    grep -q "cannot open $dir/damaged.qdx: .*$dir/damaged.qdx" "$dir/err" || fail "no clear message: $(cat "$dir/err")"
    rm -f "$dir/err"
    [ "$(files)" = "$before" ] || fail "files written: $(files)"
    [ -z "$(ls "$dir/temp")" ] || fail "temporary files left: $(ls "$dir/temp")"
    ;;
  *) fail "unknown case" ;;
esac
exit 0

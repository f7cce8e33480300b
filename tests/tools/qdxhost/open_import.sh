#!/bin/sh
# open_import.sh QDXHOST EXAMPLE WORKDIR CASE: `qdxhost open` on a container
# as a user runs it.
#   beside:     the translated document goes beside the container, never over
#               the exported document, unless --overwrite yes
#   save-as:    --save-as names the document
#   damaged:    a damaged container: a clear message, status 1, nothing written
#   document:   a document opened with --save-as is saved as a copy there, the
#               opened file left as it was; without it nothing is written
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
  document)
    before=$(cksum <"$dir/brochure.indd")
    files=$(files)
    "$qdxhost" open "$dir/brochure.indd" >"$dir/out" 2>"$dir/err" || fail "status $?: $(cat "$dir/err")"
    rm -f "$dir/out" "$dir/err"
    [ "$(files)" = "$files" ] || fail "files written without --save-as: $(files)"
    "$qdxhost" open "$dir/brochure.indd" --save-as "$dir/copy.indd" >"$dir/out" 2>"$dir/err" || fail "status $?: $(cat "$dir/err")"
    grep -q "opened $dir/brochure.indd and wrote a copy to $dir/copy.indd" "$dir/out" || fail "stdout: $(cat "$dir/out")"
    [ -s "$dir/copy.indd" ] || fail "no copy written"
    [ "$(cksum <"$dir/brochure.indd")" = "$before" ] || fail "the opened document changed"
    "$qdxhost" open "$dir/brochure.indd" --save-as "$dir/copy.indd" >"$dir/out" 2>"$dir/err" && fail "replaced the copy without asking"
    grep -q "copy.indd exists; it is replaced only with --overwrite yes" "$dir/err" || fail "no word on the existing file: $(cat "$dir/err")"
    # The copy opens as a document and, saved again, gives the same bytes.
    "$qdxhost" open "$dir/copy.indd" --save-as "$dir/again.indd" >/dev/null 2>&1 || fail "the copy does not open"
    cmp -s "$dir/copy.indd" "$dir/again.indd" || fail "the copy saved again differs"
    ;;
  *) fail "unknown case" ;;
esac
exit 0

#!/bin/sh
# export_book.sh QDXHOST EXAMPLES WORKDIR CASE: one case of qdxhost export-book
# as a user runs it: the example book to containers and PDF files, a book of
# three documents (one damaged, two of one file name in different folders),
# the remembered folders and the overwrite answers, a wrong command line.
qdxhost=$1 examples=$2 work=$3/$4 case=$4
rm -rf "$work" && mkdir -p "$work/tmp" || exit 1
cd "$work" || exit 1
fail=0
no() { echo "$case: $*"; cat out err 2>/dev/null; fail=1; }
reg="--registry $work/registry --temp $work/tmp"
sums() { find "$1" -type f -exec md5sum {} + | sort; }

case "$case" in
  example)
    sums "$examples/guide" >before
    "$qdxhost" $reg export-book "$examples/guide/Guide.indb" --qdx qdx --pdf pdf >out 2>err </dev/null
    st=$?
    [ "$st" = 0 ] || no "status $st"
    grep -q "^qdxhost: book: $examples/guide/Guide.indb, 2 documents$" out || no "book line"
    grep -q "^qdxhost: containers written: 2 in $work/qdx/Guide: intro.qdx, usage.qdx$" out || no "containers"
    grep -q "^qdxhost: PDFs written: 2 in $work/pdf/Guide: intro.pdf, usage.pdf$" out || no "PDFs"
    for f in qdx/Guide/intro.qdx qdx/Guide/usage.qdx; do
      [ "$(head -c 8 "$f" | od -An -tx1 | tr -d ' \n')" = d0cf11e0a1b11ae1 ] || no "$f is no compound file"
    done
    pdftotext pdf/Guide/intro.pdf - | grep -q "This guide shows a book of two documents." || no "intro.pdf text"
    pdftotext pdf/Guide/usage.pdf - | grep -q "Open the book, choose QDX or PDF" || no "usage.pdf text"
    grep -q "The export has finished." err || no "no closing alert"
    sums "$examples/guide" | cmp -s - before || no "the example book changed"
    [ -z "$(ls tmp)" ] || no "temporary files left: $(ls tmp)"
    ;;
  damaged)
    mkdir -p src/Alpha src/Beta
    cp "$examples/guide/chapters/intro.indd" src/Alpha/ch.indd
    cp "$examples/guide/chapters/usage.indd" src/Beta/ch.indd
    printf '{"format": "qdxhost-document", "version": 1, "root": ' >src/damaged.indd
    printf '{"format": "qdxhost-book", "version": 1, "documents": ["Alpha/ch.indd", "damaged.indd", "Beta/ch.indd"]}\n' >src/Manual.indb
    sums src >before
    "$qdxhost" $reg export-book src/Manual.indb --qdx out-qdx >out 2>err </dev/null
    st=$?
    [ "$st" = 1 ] || no "status $st, expected 1"
    grep -q "^qdxhost: containers written: 2 in $work/out-qdx/Manual: ch (2).qdx, ch.qdx$" out || no "containers"
    grep -q "^qdxhost: 1 file could not be opened: damaged.indd.$" out || no "damaged not named"
    grep -q "under another name: Beta/ch.indd as ch (2).$" out || no "renamed not said"
    sums src | cmp -s - before || no "a source changed"
    [ ! -e out-pdf ] || no "PDF written"
    ;;
  remembered)
    "$qdxhost" $reg export-book "$examples/guide/Guide.indb" --pdf pdf >out 2>err </dev/null || no "first: status $?"
    # The folder is remembered; without an answer the "replace?" question is cancelled.
    "$qdxhost" $reg export-book "$examples/guide/Guide.indb" --pdf pdf >out 2>err </dev/null
    [ $? = 3 ] || no "no answer: status"
    grep -q "cancelled: yes" out || no "no answer: not said cancelled"
    "$qdxhost" $reg --overwrite no export-book "$examples/guide/Guide.indb" --pdf pdf >out 2>err </dev/null
    [ $? = 0 ] || no "--overwrite no: status"
    grep -q "^qdxhost: PDFs written: 0" out || no "--overwrite no: written"
    grep -q "files that exist were kept" out || no "--overwrite no: kept"
    # Without folders: both formats into the remembered ones; none is remembered for containers.
    "$qdxhost" $reg export-book "$examples/guide/Guide.indb" >out 2>err </dev/null
    [ $? = 2 ] || no "nothing remembered for containers: status"
    grep -q "no folder is remembered for the containers" err || no "nothing remembered: $(cat err)"
    ;;
  usage)
    "$qdxhost" export-book --qdx x >out 2>err </dev/null
    [ $? = 2 ] || no "no book: status"
    grep -q "usage: qdxhost export-book BOOK.indb" err || no "no usage"
    # A file is no folder: the dialog refuses it and says so.
    echo x >file
    "$qdxhost" $reg export-book "$examples/guide/Guide.indb" --qdx "$work/file" >out 2>err </dev/null
    [ $? = 1 ] || no "a file as the folder: status"
    grep -q "refused: Folder not found" err || no "a file as the folder: $(cat err)"
    ;;
esac
exit $fail

#!/bin/sh
# front_commands.sh QDXHOST PLUGINS EXAMPLES WORKDIR CASE: one case of the
# commands that drive Dexport's dialogs as a user runs them: export-folder
# over the examples' folder tree (typed, chosen and remembered, the
# overwrite answers), options and about.
qdxhost=$1 plugins=$2 examples=$3 work=$4/$5 case=$5
rm -rf "$work" && mkdir -p "$work" || exit 1
cd "$work" || exit 1
fail=0
no() { echo "$case: $*"; cat out err 2>/dev/null; fail=1; }
reg="--registry $work/registry --temp $work"
# One document of the tree is damaged; the other two are exported.
summary() {
  grep -q "^qdxhost: documents found: 3 in .*folder and its sub-folders$" out || no "found: $(cat out)"
  grep -q "^qdxhost: could not be opened: chapters/damaged.indd$" out || no "damaged not named"
}

case "$case" in
  typed)
    "$qdxhost" $reg export-folder --source "$examples/folder" --target "$work/qdx" --typed >out 2>err </dev/null
    st=$?
    [ "$st" = 1 ] || no "status $st, expected 1"
    summary
    grep -q "^qdxhost: containers written: 2 in $work/qdx$" out || no "written"
    [ -f qdx/brochure.qdx ] && [ -f qdx/chapters/brochure-copy.qdx ] || no "containers missing: $(find qdx)"
    [ ! -e qdx/chapters/damaged.qdx ] || no "a container for the damaged document"
    grep -q "could not be opened: chapters/damaged.indd" err || no "the closing alert does not name it"
    ls "$work" | grep -q '^QXX' && no "temporary files left"
    # Typed folders are not remembered: without them there is nothing to export from.
    "$qdxhost" $reg export-folder >out 2>err </dev/null
    [ $? = 2 ] || no "nothing remembered: status"
    grep -q "both folders are needed" err || no "nothing remembered: $(cat err)"
    ;;
  remembered)
    cp -r "$examples/folder" src && rm src/chapters/damaged.indd
    "$qdxhost" $reg export-folder --source src --target qdx >out 2>err </dev/null
    st=$?
    [ "$st" = 0 ] || no "chosen: status $st"
    grep -q "^qdxhost: containers written: 2 in $work/qdx$" out || no "chosen: written"
    # Chosen folders are remembered; the second run asks about the containers now there.
    "$qdxhost" $reg export-folder >out 2>err </dev/null
    [ $? = 3 ] || no "no answer: status (the question is cancelled without a terminal)"
    grep -q "cancelled: yes" out || no "no answer: not said cancelled"
    "$qdxhost" $reg --overwrite no export-folder >out 2>err </dev/null
    [ $? = 0 ] || no "--overwrite no: status"
    grep -q "skipped, their containers exist: brochure.indd, chapters/brochure-copy.indd" out || no "--overwrite no: skipped"
    "$qdxhost" $reg --overwrite yes export-folder >out 2>err </dev/null
    [ $? = 0 ] || no "--overwrite yes: status"
    grep -q "^qdxhost: containers written: 2" out || no "--overwrite yes: written"
    ;;
  refused)
    mkdir src
    "$qdxhost" $reg export-folder --source src --target src/out --typed >out 2>err </dev/null
    [ $? = 1 ] || no "a target inside the source: status"
    grep -q "lies inside the folder with the documents" err || no "a target inside the source: $(cat err)"
    [ ! -e src/out ] || no "a target inside the source was written"
    ;;
  options)
    mkdir plugins && cp "$plugins"/Dexport.pln "$plugins"/Dexport.pln.rsrc "$plugins"/id.ini "$plugins"/idSpecFonts.map plugins/
    "$qdxhost" --plugins plugins options --extended on >out 2>err </dev/null || no "on: status"
    grep -q "id.ini: extendedInterface=0 -> extendedInterface=1" out || no "on: id.ini"
    grep -q "QDX Books and Folders" out || no "on: no submenu"
    grep -q "^extendedInterface=1" plugins/id.ini || no "on: id.ini not written"
    "$qdxhost" --plugins plugins menu >out 2>err </dev/null || no "menu: status"
    grep -q "Export a Folder of Documents to QDX" out || no "menu after on: $(cat out)"
    "$qdxhost" --plugins plugins options >out 2>err </dev/null || no "show: status"
    grep -q "showed the extended interface on" out || no "show: $(cat out)"
    grep -q "(unchanged)" out || no "show: id.ini changed"
    "$qdxhost" --plugins plugins options --extended off >out 2>err </dev/null || no "off: status"
    grep -q "QDX Books and Folders" out && no "off: the submenu stays"
    chmod a-w plugins
    if [ "$(id -u)" != 0 ]; then
      "$qdxhost" --plugins plugins options --extended on >out 2>err </dev/null
      [ $? = 1 ] || no "read-only: status"
      grep -q "could not be stored in id.ini" err || no "read-only: not said"
    fi
    chmod u+w plugins
    ;;
  about)
    "$qdxhost" about >out 2>err </dev/null || no "status"
    grep -q "^Dexport carries the translatable text" out || no "$(cat out)"
    ;;
esac
exit $fail

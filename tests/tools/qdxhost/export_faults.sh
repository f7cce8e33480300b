#!/bin/sh
# export_faults.sh QDXHOST EXAMPLE WORKDIR CASE: one case of `qdxhost export`
# as a user meets it: a target that is the document itself, the mode of the
# container, an error said once, an empty -o, a link as the target.
qdxhost=$1 example=$2 work=$3/$4 case=$4
rm -rf "$work" && mkdir -p "$work" || exit 1
cd "$work" || exit 1
fail=0
no() { echo "$case: $*"; fail=1; }
cp "$example" doc.indd

case "$case" in
  source-as-target)
    mkdir sub && ln -s doc.indd link.indd && ln doc.indd hard.indd
    for t in doc.indd ./sub/../doc.indd "$work/doc.indd" link.indd hard.indd; do
      "$qdxhost" export doc.indd -o "$t" >out 2>err </dev/null
      st=$?
      [ "$st" = 1 ] || no "-o $t: status $st"
      grep -q "is the document itself" err || no "-o $t: $(cat err)"
      cmp -s doc.indd "$example" || no "-o $t: the document was changed"
      [ -L link.indd ] || no "-o $t: the link was replaced"
    done
    ;;
  mode)
    for m in 022:644 077:600 002:664; do
      rm -f new.qdx
      (umask "${m%%:*}" && "$qdxhost" export doc.indd -o new.qdx >/dev/null 2>&1) || no "umask ${m%%:*}: failed"
      got=$(stat -c %a new.qdx)
      [ "$got" = "${m##*:}" ] || no "umask ${m%%:*}: mode $got, expected ${m##*:}"
    done
    echo old >kept.qdx && chmod 640 kept.qdx
    (umask 022 && "$qdxhost" export doc.indd -o kept.qdx >/dev/null 2>&1) || no "replacing: failed"
    [ "$(stat -c %a kept.qdx)" = 640 ] || no "a replaced container has mode $(stat -c %a kept.qdx), expected 640"
    [ "$(cat kept.qdx 2>/dev/null | head -c 3)" != old ] || no "kept.qdx was not replaced"
    ;;
  one-error)
    "$qdxhost" export doc.indd -o "$work/no-such-folder/x.qdx" >out 2>err </dev/null
    [ $? = 1 ] || no "missing folder: status"
    [ "$(grep -c no-such-folder err)" = 1 ] || no "missing folder: said $(grep -c no-such-folder err) times: $(cat err)"
    grep -q "cannot write $work/no-such-folder/x.qdx: the folder $work/no-such-folder does not exist" err || no "missing folder: $(cat err)"
    mkdir locked && chmod 555 locked
    if [ "$(id -u)" != 0 ]; then
      "$qdxhost" export doc.indd -o locked/x.qdx >out 2>err </dev/null
      [ $? = 1 ] || no "read-only folder: status"
      [ "$(grep -c locked/x.qdx err)" = 1 ] || no "read-only folder: $(cat err)"
      grep -q "cannot write locked/x.qdx: Permission denied" err || no "read-only folder: $(cat err)"
    fi
    "$qdxhost" export missing.indd >out 2>err </dev/null
    [ $? = 1 ] || no "missing document: status"
    [ "$(grep -c missing.indd err)" = 1 ] || no "missing document: $(cat err)"
    grep -q "^qdxhost: cannot open .*missing.indd" err || no "missing document: $(cat err)"
    ;;
  empty-target)
    "$qdxhost" export doc.indd -o "" >out 2>err </dev/null
    [ $? = 2 ] || no "status $?"
    grep -q -- "-o needs the name of the container" err || no "$(cat err)"
    [ ! -e doc.qdx ] || no "the default container was written"
    ;;
  link-target)
    echo old >real.qdx && ln -s real.qdx link.qdx
    "$qdxhost" export doc.indd -o link.qdx >out 2>err </dev/null || no "through a link: $(cat err)"
    [ -L link.qdx ] || no "the link was replaced by a file"
    [ "$(head -c 3 real.qdx)" != old ] || no "the file the link names was not written"
    grep -q "wrote $work/real.qdx" out || no "$(cat out)"
    ln -s nowhere.qdx dangling.qdx
    "$qdxhost" export doc.indd -o dangling.qdx >out 2>err </dev/null
    [ $? = 1 ] || no "dangling link: status"
    grep -q "dangling.qdx is a link to nowhere.qdx, which does not exist" err || no "dangling link: $(cat err)"
    [ -L dangling.qdx ] && [ ! -e nowhere.qdx ] || no "dangling link: something was written"
    ;;
  *) no "unknown case"; ;;
esac
exit $fail

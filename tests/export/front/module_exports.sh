#!/bin/sh
# module_exports.sh DIR: Dexport.pln and Dimport.pln in DIR each define one
# dynamic symbol, GetPlugIn; neither needs the other or names its classes.
dir=$1 fail=0
for m in Dexport Dimport; do
  f="$dir/$m.pln"
  [ -f "$f" ] || { echo "$f is missing"; exit 1; }
  defined=$(nm -D --defined-only "$f" | awk '{print $NF}' | tr '\n' ' ')
  [ "$defined" = "GetPlugIn " ] || { echo "$m exports: $defined"; fail=1; }
done
nm -DC "$dir/Dexport.pln" | grep -Eq 'QuillonImportFilter|CHMLIF|Dimport' && { echo "Dexport names Dimport's code"; fail=1; }
nm -DC "$dir/Dimport.pln" | grep -Eq 'TxtExp|QuillonTextExport|Dexport' && { echo "Dimport names Dexport's code"; fail=1; }
readelf -d "$dir/Dexport.pln" | grep NEEDED | grep -q Dimport && { echo "Dexport needs Dimport"; fail=1; }
readelf -d "$dir/Dimport.pln" | grep NEEDED | grep -q Dexport && { echo "Dimport needs Dexport"; fail=1; }
exit $fail

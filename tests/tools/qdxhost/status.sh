#!/bin/sh
# status.sh STATUS STDOUT-PATTERN STDERR-PATTERN COMMAND...: runs COMMAND and
# checks its exit status and that its stdout and stderr, each joined into one
# line, match the extended regular expressions.
want=$1 out_pattern=$2 err_pattern=$3
shift 3
out=$(mktemp) err=$(mktemp)
"$@" >"$out" 2>"$err" </dev/null
got=$?
joined_out=$(tr '\n' ' ' <"$out" | sed 's/ $//')
joined_err=$(tr '\n' ' ' <"$err" | sed 's/ $//')
rm -f "$out" "$err"
fail=0
[ "$got" = "$want" ] || { echo "exit status $got, expected $want"; fail=1; }
printf '%s\n' "$joined_out" | grep -Eq -- "$out_pattern" || { echo "stdout does not match $out_pattern:"; echo "$joined_out"; fail=1; }
printf '%s\n' "$joined_err" | grep -Eq -- "$err_pattern" || { echo "stderr does not match $err_pattern:"; echo "$joined_err"; fail=1; }
exit $fail

#!/usr/bin/env bash
# A varnock-perft run killed part way and started again with its checkpoint
# prints the counts of an uninterrupted run and counts only the units that
# were not finished; checkpoints of another count, or damaged, are refused
# and left as they are.
# Usage: perft_resume_test.sh [emulator] <path to varnock-perft>
set -u
perft=("$@")
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
checkpoint="$dir/run.ckpt"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
units_done() {
  local units
  units="$(grep -c '^unit ' "$checkpoint" 2>/dev/null)"
  echo "${units:-0}"
}

expected="$("${perft[@]}" 7 startpos 2>/dev/null)"

"${perft[@]}" --threads 1 --units 64 --checkpoint "$checkpoint" 7 startpos >"$dir/out" 2>"$dir/err" &
run=$!
for _ in $(seq 3000); do
  [ "$(units_done)" -ge 3 ] && break
  sleep 0.01
done
kill -KILL "$run"
wait "$run" 2>/dev/null
[ -s "$dir/out" ] && fail "the killed run printed counts"
before="$(units_done)"
if [ "$before" -lt 3 ] || [ "$before" -ge 64 ]; then
  fail "the run was killed after $before of 64 units, not part way"
fi

"${perft[@]}" --threads 1 --checkpoint "$checkpoint" 7 startpos >"$dir/out" 2>"$dir/err" ||
  fail "the resumed run failed: $(cat "$dir/err")"
[ "$(cat "$dir/out")" = "$expected" ] || fail "the resumed run's counts differ"
grep -qx "varnock-perft: resuming from $checkpoint: $before of 64 work units already counted" \
  "$dir/err" || fail "no resume line for $before units: $(cat "$dir/err")"
grep -qx "work units 64: $before from the checkpoint, $((64 - before)) counted by 1 process" \
  "$dir/err" || fail "units counted again: $(cat "$dir/err")"

# refused <message> <arguments...>: status 1, the one line, no counts, the
# checkpoint untouched.
refused() {
  local message="$1"
  shift
  cp "$checkpoint" "$dir/kept"
  "${perft[@]}" --checkpoint "$checkpoint" "$@" >"$dir/out" 2>"$dir/err"
  local status=$?
  [ "$status" -eq 1 ] || fail "$* gave status $status"
  [ -s "$dir/out" ] && fail "$* printed counts"
  [ "$(cat "$dir/err")" = "varnock-perft: $message" ] ||
    fail "$*: [$(cat "$dir/err")], want [varnock-perft: $message]"
  cmp -s "$checkpoint" "$dir/kept" || fail "$* changed the checkpoint"
}
other="depth 7 of 'startpos' after '', merged"
refused "checkpoint $checkpoint was written for another count ($other), not for this one (depth 6 of 'startpos' after '', merged)" 6 startpos
refused "checkpoint $checkpoint was written for another count ($other), not for this one (depth 7 of 'startpos' after 'e2e4', merged)" 7 startpos e2e4
refused "checkpoint $checkpoint was written for another count ($other), not for this one (depth 7 of 'startpos' after '', not merged)" --no-merge 7 startpos
refused "checkpoint $checkpoint cut the count into 64 work units, not 16: leave out --units to resume it" --units 16 7 startpos

whole="$(cat "$checkpoint")"
damaged="is damaged (%s): remove it to count from the start"
head -c -10 <<<"$whole" >"$checkpoint"
refused "checkpoint $checkpoint $(printf "$damaged" "its checksum does not match its contents")" 7 startpos
grep -v '^checksum' <<<"$whole" >"$checkpoint"
refused "checkpoint $checkpoint $(printf "$damaged" "it has no checksum line, so it may be cut short")" 7 startpos
sed -E '0,/^unit /s/^unit ([0-9]+) /unit \1 9/' <<<"$whole" >"$checkpoint"
refused "checkpoint $checkpoint $(printf "$damaged" "its checksum does not match its contents")" 7 startpos
: >"$checkpoint"
refused "checkpoint $checkpoint $(printf "$damaged" "it has no checksum line, so it may be cut short")" 7 startpos

[ "$failures" -eq 0 ]

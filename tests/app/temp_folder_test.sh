#!/usr/bin/env bash
# The program's private temporary folder, run as a user would:
#  - folders left by killed runs go at start, those of live runs stay;
#  - SIGTERM, SIGINT and SIGHUP remove the run's folder;
#  - a missing TMPDIR falls back to the system's temporary folder;
#  - with no temporary folder at all: one clear message, no crash.
#   temp_folder_test.sh LEXITUNE_EXECUTABLE
set -u
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" ASAN_OPTIONS=detect_leaks=0
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Waits until the run $1 has its folder in $2; prints the folder.
folder_of() {
  for _ in $(seq 1 300); do
    for d in "$2"/lexitune-"$1"-??????; do
      [ -d "$d" ] && { echo "$d"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# Waits at most a minute for the run $1 to end; its exit code in $rc. A run
# that does not end is reported with its state and killed, so the check
# fails instead of hanging.
ended() {
  for _ in $(seq 1 600); do
    kill -0 "$1" 2>/dev/null || { wait "$1"; rc=$?; return 0; }
    sleep 0.1
  done
  fail "run $1 did not end after $2: $(grep -E '^(State|SigBlk|SigIgn|SigCgt)' /proc/"$1"/status 2>/dev/null | tr '\n' ' ')"
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  rc=999
  return 1
}

mkdir -p "$work/tmp/lexitune-99999999-AbCdEf/sub" "$work/tmp/lexitune-1-AbCdEf"
for sig in TERM INT HUP; do
  TMPDIR="$work/tmp" "$exe" >"$work/out" 2>&1 &
  pid=$!
  dir=$(folder_of $pid "$work/tmp") || { fail "SIG$sig: no private folder made"; kill -KILL $pid; continue; }
  [ -e "$work/tmp/lexitune-99999999-AbCdEf" ] && fail "the folder of a run that is gone was kept"
  [ -e "$work/tmp/lexitune-1-AbCdEf" ] || fail "the folder of a live process was removed"
  kill -$sig $pid
  ended $pid SIG$sig || continue
  [ -e "$dir" ] && fail "SIG$sig left $dir"
  [ $rc -gt 128 ] || fail "SIG$sig: exit code $rc"
done

# A TMPDIR that does not exist: the system's folder.
TMPDIR="$work/missing" "$exe" >"$work/out" 2>&1 &
pid=$!
dir=$(folder_of $pid /tmp) || fail "no private folder in /tmp with a missing TMPDIR"
kill -TERM $pid
ended $pid "SIGTERM with a missing TMPDIR"
[ -n "${dir:-}" ] && [ -e "$dir" ] && fail "SIGTERM left $dir"

# No temporary folder can be made anywhere (a read-only /tmp of its own):
# a message naming the folder, then exit code 1 once it is acknowledged; the
# message box waits, so the run is ended here after the message was seen.
if ! unshare -m true 2>/dev/null; then
  fail "unshare -m is needed to give the run a read-only /tmp"
else
  # The program's folder is bound under /mnt first: the checkout itself may
  # lie below /tmp.
  unshare -m sh -c 'mount -t tmpfs none /mnt && mkdir /mnt/bin && mount --bind "$1" /mnt/bin &&
    mount -t tmpfs -o ro none /tmp && TMPDIR="$2" exec "/mnt/bin/$3"' \
    sh "$(dirname "$exe")" "$work/missing" "$(basename "$exe")" >"$work/out" 2>&1 &
  pid=$!
  for _ in $(seq 1 300); do grep -q "no temporary folder" "$work/out" && break; sleep 0.1; done
  grep -q "Cannot create a temporary folder in /tmp" "$work/out" || fail "no clear message: $(cat "$work/out")"
  kill -0 $pid 2>/dev/null || { wait $pid; fail "ended before the message was acknowledged (exit $?)"; }
  kill -KILL $pid 2>/dev/null
  wait $pid 2>/dev/null
fi

echo "temporary folder checks: $failures failed"
[ $failures -eq 0 ]

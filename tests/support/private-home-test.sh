#!/usr/bin/env bash
# Runs test and bench programs with HOME and every XDG folder in a folder that
# stands for the user's own, made read-only, and checks that each program
# passes, never names that folder, and leaves it exactly as it was: the
# programs keep to private folders of their own.
# As root, mode bits stop nothing: the folder is bound read-only over itself in
# a mount namespace of the run's own; without one it is only compared after.
# Usage: private-home-test.sh <program> [argument...] [-- <program> [argument...]]...
set -uo pipefail
user=$(mktemp -d)
output=$(mktemp)
trap 'chmod -R u+w "$user"; rm -rf "$user" "$output"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=1; }

mkdir -p "$user"/{home,config/Vantorelle,data/Vantorelle,cache,state,runtime}
chmod 700 "$user/runtime"
# Settings and data of the user's, which no run may replace.
printf '{}\n' >"$user/config/Vantorelle/Defaults.json"
printf 'kept\n' >"$user/data/Vantorelle/kept.txt"

# How the folder is made read-only.
if [[ $(id -u) != 0 ]]; then
  wrap=()
  echo "read-only by mode bits"
elif command -v unshare >/dev/null \
  && unshare -m --propagation private sh -c \
    'mount --bind -o ro "$1" "$1" 2>/dev/null && ! touch "$1/probe" 2>/dev/null' _ "$user"; then
  # The mount lives in the namespace only and ends with the program. The
  # namespace lets go of the drive images other tests have mounted: its copy
  # would keep their file systems alive after they unmount them.
  wrap=(unshare -m --propagation private sh -c '
    findmnt -rn -o SOURCE,TARGET | while read -r source target; do
      case $source in /dev/loop*) umount -l "$target" ;; esac
    done
    mount --bind -o ro "$1" "$1" && shift && exec "$@"' _ "$user")
  echo "read-only by a bind mount"
else
  wrap=()
  echo "no read-only mount here: the folder is only compared after the runs"
fi
rm -f "$user/probe"

snapshot() {
  (cd "$user" && find . -printf '%p %y %m %s %i %T@\n' | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort)
}
before=$(snapshot)
[[ $(id -u) != 0 ]] && chmod -R a-w "$user"

run() {
  [[ -x $1 ]] || {
    fail "$1 is not built"
    return
  }
  echo "running $*"
  env HOME="$user/home" XDG_CONFIG_HOME="$user/config" XDG_DATA_HOME="$user/data" \
    XDG_CACHE_HOME="$user/cache" XDG_STATE_HOME="$user/state" XDG_RUNTIME_DIR="$user/runtime" \
    QT_QPA_PLATFORM=offscreen "${wrap[@]}" "$@" >"$output" 2>&1
  local status=$?
  if ((status != 0)); then
    # What each failed check said, then how the program ended.
    grep -A 12 -E '(Failure|error):?$|^.*: Failure' "$output" | grep -v 'does not support' | head -n 80
    tail -n 20 "$output"
    fail "$1 ended with $status"
  fi
  # A refused write is often only logged: the log names the folder it tried.
  if grep -qF "$user" "$output"; then
    grep -F "$user" "$output" | head -n 10
    fail "$1 used the user's folders"
  fi
}

command=()
for argument in "$@"; do
  if [[ $argument == -- ]]; then
    ((${#command[@]})) && run "${command[@]}"
    command=()
  else
    command+=("$argument")
  fi
done
((${#command[@]})) && run "${command[@]}"

chmod -R u+w "$user"
changes=$(diff <(echo "$before") <(snapshot))
if [[ -n $changes ]]; then
  head -n 20 <<<"$changes"
  fail "the user's folder changed"
fi
exit $failures

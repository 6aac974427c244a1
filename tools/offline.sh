#!/usr/bin/env bash
# Runs a command with the loopback interface as its only network (a network namespace of its
# own), so a test that reaches past 127.0.0.1 fails instead of quietly using the machine's
# network. Where no namespace can be made (a container without the right), says so and runs
# the command as it is.
#   tools/offline.sh ctest --preset default
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: tools/offline.sh COMMAND [ARGS...]" >&2; exit 2; }
inside='ip link set lo up && exec "$@"'
if [ "$(id -u)" -eq 0 ] && unshare --net true 2>/dev/null; then
  exec unshare --net -- bash -c "$inside" offline "$@"
fi
# Not root: a user namespace maps us to root inside, where we may bring loopback up.
if unshare --net --map-root-user true 2>/dev/null; then
  exec unshare --net --map-root-user -- bash -c "$inside" offline "$@"
fi
echo "offline: cannot make a network namespace here (unshare -n refused); running with the machine's network" >&2
exec "$@"

#!/usr/bin/env bash
# Serves the sample promotion catalogue (build/<preset>/promotion/apps/) on 127.0.0.1 with nginx.
#   tools/serve-promotion.sh start [--port N] [--root DIR] [--state DIR]   prints the base address
#   tools/serve-promotion.sh stop [--state DIR]
# DIR for --root holds apps/; --state holds the configuration, pid file, logs (access.log) and
# nginx's temporary folders, all removed again by stop.
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
command=${1:-}
shift || true
port=8765
root="$PWD/build/default/promotion"
state="$PWD/build/default/promotion-server"
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=$2; shift 2 ;;
    --root) root=$2; shift 2 ;;
    --state) state=$2; shift 2 ;;
    *) echo "serve-promotion: unknown argument $1" >&2; exit 2 ;;
  esac
done
# Relative folders are the caller's, not the checkout's this script moved to.
[[ "$root" == /* ]] || root="$caller/$root"
[[ "$state" == /* ]] || state="$caller/$state"
nginx=$(command -v nginx || echo /usr/sbin/nginx)

case "$command" in
  start)
    [[ "$port" =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] ||
      { echo "serve-promotion: --port wants 1 to 65535" >&2; exit 2; }
    [ -f "$root/apps/apps_android.plist" ] ||
      { echo "serve-promotion: no catalogue at $root/apps (build the project first)" >&2; exit 2; }
    [ -x "$nginx" ] || { echo "serve-promotion: nginx is missing (bash tools/setup.sh)" >&2; exit 2; }
    mkdir -p "$state/tmp"
    root=$(cd "$root" && pwd)
    state=$(cd "$state" && pwd)
    # Inside nginx's quotes a path may hold spaces, but a quote or backslash would end or escape
    # them, and "$" starts a variable in root.
    for path in "$root" "$state"; do
      case "$path" in
        *[\"\\\$]* | *[[:cntrl:]]*)
          echo "serve-promotion: $path: a path with \", \\, \$ or control characters is not supported" >&2
          exit 2
          ;;
      esac
    done
    conf=$(<tools/promotion/nginx.conf.in)
    conf=${conf//@PORT@/"$port"}
    conf=${conf//@ROOT@/"$root"}
    conf=${conf//@STATE@/"$state"}
    printf '%s\n' "$conf" >"$state/nginx.conf"
    # Its own output goes to the log: a daemon holding our pipes open would stall the caller.
    "$nginx" -p "$state" -c "$state/nginx.conf" -e "$state/error.log" </dev/null >>"$state/error.log" 2>&1
    for _ in $(seq 100); do [ -s "$state/nginx.pid" ] && break; sleep 0.05; done
    echo "http://127.0.0.1:$port/apps/"
    ;;
  stop)
    if [ -s "$state/nginx.pid" ]; then
      pid=$(cat "$state/nginx.pid")
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
      rm -f "$state/nginx.pid"
    fi
    # Only what start made: a --state folder holding anything else keeps it.
    rm -f "$state/nginx.conf" "$state/error.log" "$state/access.log"
    for t in body proxy fastcgi uwsgi scgi; do rm -rf "${state:?}/tmp/$t"; done
    rmdir "$state/tmp" "$state" 2>/dev/null || true
    ;;
  *)
    echo "usage: tools/serve-promotion.sh start|stop [--port N] [--root DIR] [--state DIR]" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Serves the web build's site folder (build/web/site) on 127.0.0.1 with nginx.
#   tools/web/serve.sh start [--port N] [--site DIR] [--state DIR] [--sample-promotion | --promotion URL]
#       prints the page's address; with --sample-promotion the sample catalogue is served at
#       /apps/ and the page is pointed at it; --promotion points it at another server (which must
#       allow the page by CORS: docs/promotion.md)
#   tools/web/serve.sh stop [--state DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
command=${1:-}
shift || true
port=8080
site="$PWD/build/web/site"
state="$PWD/build/web/server"
apps="$PWD/build/default/promotion"
promotion=0
base=""
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=$2; shift 2 ;;
    --site) site=$2; shift 2 ;;
    --state) state=$2; shift 2 ;;
    --sample-promotion) promotion=1; shift ;;
    --promotion) base=$2; shift 2 ;;
    *) echo "serve: unknown argument $1" >&2; exit 2 ;;
  esac
done
nginx=$(command -v nginx || echo /usr/sbin/nginx)

stop() {
  if [ -s "$state/nginx.pid" ]; then
    pid=$(cat "$state/nginx.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    rm -f "$state/nginx.pid"
  fi
}

case "$command" in
  start)
    [[ "$port" =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] ||
      { echo "serve: --port wants 1 to 65535" >&2; exit 2; }
    [ -f "$site/index.html" ] || { echo "serve: no site at $site (tools/web/build.sh)" >&2; exit 2; }
    [ -x "$nginx" ] || { echo "serve: nginx is missing (bash tools/setup.sh)" >&2; exit 2; }
    mkdir -p "$state/tmp"
    # nginx's workers (not root) read the served settings there.
    chmod a+rx "$state"
    stop
    site=$(cd "$site" && pwd)
    state=$(cd "$state" && pwd)
    mkdir -p "$apps"
    apps=$(cd "$apps" && pwd)
    if [ "$promotion" = 1 ]; then
      [ -f "$apps/apps/apps_android.plist" ] ||
        { echo "serve: no sample catalogue at $apps/apps (build the default preset)" >&2; exit 2; }
      base="http://127.0.0.1:$port/apps/"
    fi
    /usr/bin/python3 - "$site/config.json" "$state/config.json" "$base" <<'PY'
import json, sys
config = json.load(open(sys.argv[1]))
if sys.argv[3]:
    config["promotionBaseUrl"] = sys.argv[3]
json.dump(config, open(sys.argv[2], "w"))
PY
    sed -e "s|@PORT@|$port|g" -e "s|@SITE@|$site|g" -e "s|@STATE@|$state|g" -e "s|@APPS@|$apps|g" \
      tools/web/nginx.conf.in >"$state/nginx.conf"
    "$nginx" -p "$state" -c "$state/nginx.conf" -e "$state/error.log" </dev/null >>"$state/error.log" 2>&1
    for _ in $(seq 100); do [ -s "$state/nginx.pid" ] && break; sleep 0.05; done
    [ -s "$state/nginx.pid" ] || { echo "serve: nginx did not start (see $state/error.log)" >&2; exit 1; }
    echo "http://127.0.0.1:$port/"
    ;;
  stop) stop ;;
  *)
    echo "usage: tools/web/serve.sh start|stop [--port N] [--site DIR] [--state DIR] [--sample-promotion | --promotion URL]" >&2
    exit 2
    ;;
esac

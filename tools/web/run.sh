#!/usr/bin/env bash
# Builds the web page (tools/web/build.sh) and serves it on 127.0.0.1 with nginx, printing the
# address to open in a browser; the server runs until `tools/web/serve.sh stop`.
#   tools/web/run.sh [--port N] [--sample-promotion]
set -euo pipefail
cd "$(dirname "$0")/../.."
site="$(bash tools/web/build.sh)"
address="$(bash tools/web/serve.sh start --site "$site" "$@")"
echo "The toy is served at $address (tools/web/serve.sh stop ends the server)"

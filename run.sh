#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vantrel; arguments go to the program.
#   ./run.sh --web [--port N]   builds the web page into build-web/site/ and serves it on
#                               http://127.0.0.1:N/ (8080 by default)
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = --web ]; then
  shift
  port=8080
  while [ $# -gt 0 ]; do
    case $1 in
      --port)
        [ $# -ge 2 ] || { echo "run.sh: --port needs a number" >&2; exit 2; }
        port=$2
        if ! [[ $port =~ ^[0-9]{1,5}$ ]] || [ "$port" -gt 65535 ]; then
          echo "run.sh: --port takes 0 to 65535, not '$port'" >&2
          exit 2
        fi
        shift 2
        ;;
      *) echo "run.sh: --web takes only --port N, not '$1'" >&2; exit 2 ;;
    esac
  done
  # The web build installs its own packages (scripts/web/deps.sh).
  scripts/web/build.sh --target vantrel_site
  echo "Serving build-web/site/ (Ctrl+C ends it):" >&2
  exec node web/serve.mjs build-web/site --port "$port"
fi
source scripts/setup.sh
# What running needs (the program, vantrel-cli beside it and the artwork in img/; the skin and
# the work folder r/ come with the program) and what an install takes, so that `cmake --install
# build` and `cpack` work straight after this. test.sh builds the rest.
vantrel_configure build
cmake --build build --target vantrel_installable >&2
exec build/out/vantrel "$@"

#!/usr/bin/env bash
# Installs what is missing, builds the release tree and starts Lexitune:
#   ./run.sh [DATAFILE TEXTVAR... [/ CROSSVAR...]]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/install-packages.sh"
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=1
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$here/build/release" -j "$(nproc)"
bin="$here/build/release/bin"
if (($# == 0)); then
  # The bundled sample: the fortunes as cases, their file as the cross variable.
  set -- "$bin/Samples/FORTUNES.DBF" TEXT / SOURCE
fi
exec "$bin/lexitune" "$@"

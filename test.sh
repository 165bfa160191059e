#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer tree and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-packages.sh
# ccache (when installed) shares objects between checkouts of the same tree.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
jobs=$(nproc)
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLEXI_SANITIZE=ON
cmake --build build/asan -j "$jobs"
cd build/asan
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "$jobs" --timeout 600

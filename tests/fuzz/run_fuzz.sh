#!/usr/bin/env bash
# Builds one fuzz target with clang's libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for a while on its corpus; new
# inputs are merged back into tests/fuzz/corpus/<name>/ afterwards.
#   tests/fuzz/run_fuzz.sh NAME [SECONDS] [SOURCES...]
# SOURCES are the project files the target needs (default: the dBASE layer).
set -euo pipefail
cd "$(dirname "$0")/../.."
name=$1
seconds=${2:-180}
shift $(( $# >= 2 ? 2 : 1 ))
sources=("$@")
if [ ${#sources[@]} -eq 0 ]; then
  sources=(platform/Dbf*.cpp platform/PathLookup.cpp platform/Cp1252.cpp)
fi
out=build/fuzz
mkdir -p "$out/work-$name"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I. \
  "tests/fuzz/${name}_fuzz.cpp" "${sources[@]}" -o "$out/$name"
"$out/$name" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  "$out/work-$name" "tests/fuzz/corpus/$name"
"$out/$name" -merge=1 "tests/fuzz/corpus/$name" "$out/work-$name"

#!/usr/bin/env bash
# Builds one fuzz target with clang's libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for a while on its corpus; new
# inputs are merged back into tests/fuzz/corpus/<name>/ afterwards.
#   tests/fuzz/run_fuzz.sh NAME [SECONDS] [SOURCES...]
# SOURCES are the project files the target needs (default: the platform
# and engine layers, and the analysis layer for a target that includes it,
# compiled once into build/fuzz/obj and reused).
set -euo pipefail
cd "$(dirname "$0")/../.."
name=$1
seconds=${2:-180}
shift $(( $# >= 2 ? 2 : 1 ))
sources=("$@")
out=build/fuzz
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -I.)
mkdir -p "$out/work-$name" "$out/obj"
libs=(-lz -lpng -ljpeg $(pkg-config --libs icu-uc icu-i18n hunspell))
if [ ${#sources[@]} -eq 0 ]; then
  sources=(platform/*.cpp engine/*.cpp)
  if grep -q '#include "analysis/' "tests/fuzz/${name}_fuzz.cpp"; then
    sources+=(analysis/*.cpp)
    libs+=($(pkg-config --libs xlsxwriter))
  fi
fi
objects=()
for src in "${sources[@]}"; do
  obj="$out/obj/$(echo "$src" | tr '/' '_').o"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find platform engine analysis -name '*.h' -newer "$obj" -print -quit)" ]; then
    clang++ "${flags[@]}" -c "$src" -o "$obj"
  fi
  objects+=("$obj")
done
clang++ "${flags[@]}" -fsanitize=fuzzer "tests/fuzz/${name}_fuzz.cpp" "${objects[@]}" \
  "${libs[@]}" -o "$out/$name"
"$out/$name" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  "$out/work-$name" "tests/fuzz/corpus/$name"
"$out/$name" -merge=1 "tests/fuzz/corpus/$name" "$out/work-$name"

#!/usr/bin/env bash
# Builds one fuzz target with clang's libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for a while on its corpus; new
# inputs are merged back into tests/fuzz/corpus/<name>/ afterwards.
#   tests/fuzz/run_fuzz.sh NAME [SECONDS] [SOURCES...]
# FUZZ_TIMEOUT (seconds, default 10) is the time one input may take; a
# longer one on a busy machine keeps a stalled process from being reported
# as a slow input.
# SOURCES are the project files the target needs (default: every source of
# the libraries its replay target links in tests/fuzz/CMakeLists.txt and of
# the libraries those depend on, compiled once into build/fuzz/obj and
# reused).
set -euo pipefail
cd "$(dirname "$0")/../.."
name=$1
seconds=${2:-180}
shift $(( $# >= 2 ? 2 : 1 ))
sources=("$@")
out=build/fuzz
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -I.)
mkdir -p "$out/work-$name" "$out/obj"
libs=(-lz -lpng -ljpeg $(pkg-config --libs icu-uc icu-i18n))

# A core library's folder, its project libraries and its Debian ones, as its
# CMakeLists.txt names them: lexi_core_library(lexi_NAME DIR DEPS...) and
# PkgConfig::MODULE (module names in capitals, "_" for "-").
folders=()
add_library_closure() {
  local lib=$1 dir=${1#lexi_} line dep
  [[ " ${folders[*]} " == *" $dir "* ]] && return
  line=$(grep -h "lexi_core_library($lib " "$dir/CMakeLists.txt")
  for dep in $(echo "$line" | grep -o 'lexi_[a-z]*' | tail -n +3); do add_library_closure "$dep"; done
  folders+=("$dir")
  for module in $(grep -ho 'PkgConfig::[A-Z_]*' "$dir/CMakeLists.txt" | sort -u | sed 's/PkgConfig:://'); do
    module=$(echo "$module" | tr 'A-Z_' 'a-z-')
    flags+=($(pkg-config --cflags "$module"))
    libs+=($(pkg-config --libs "$module"))
  done
  if grep -q 'Eigen3::Eigen' "$dir/CMakeLists.txt"; then flags+=($(pkg-config --cflags eigen3)); fi
}
target_libs=$(sed -n "s/^lexi_fuzz_target($name \(.*\))\$/\1/p" tests/fuzz/CMakeLists.txt)
if [ -z "$target_libs" ]; then
  echo "run_fuzz.sh: no fuzz target $name in tests/fuzz/CMakeLists.txt" >&2
  exit 2
fi
for lib in $target_libs; do add_library_closure "$lib"; done
if [ ${#sources[@]} -eq 0 ]; then
  for dir in "${folders[@]}"; do sources+=("$dir"/*.cpp); done
fi
# Sources whose object is missing or older than the source or a header of
# its folders compile side by side (FUZZ_JOBS at a time, default every core).
objects=()
jobs_max=${FUZZ_JOBS:-$(nproc)}
for src in "${sources[@]}"; do
  obj="$out/obj/$(echo "$src" | tr '/' '_').o"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find "${folders[@]}" -maxdepth 1 -name '*.h' -newer "$obj" -print -quit)" ]; then
    while (( $(jobs -rp | wc -l) >= jobs_max )); do wait -n || true; done
    rm -f "$obj"
    { clang++ "${flags[@]}" -c "$src" -o "$obj.tmp" && mv "$obj.tmp" "$obj"; } &
  fi
  objects+=("$obj")
done
wait
# A source that did not compile has no object.
for obj in "${objects[@]}"; do
  [ -f "$obj" ] || { echo "run_fuzz.sh: $obj was not built" >&2; exit 1; }
done
clang++ "${flags[@]}" -fsanitize=fuzzer "tests/fuzz/${name}_fuzz.cpp" "${objects[@]}" \
  "${libs[@]}" -o "$out/$name"
"$out/$name" -max_total_time="$seconds" -max_len=16384 -timeout="${FUZZ_TIMEOUT:-10}" -rss_limit_mb=2048 \
  "$out/work-$name" "tests/fuzz/corpus/$name"
"$out/$name" -merge=1 "tests/fuzz/corpus/$name" "$out/work-$name"

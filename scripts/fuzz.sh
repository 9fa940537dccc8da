#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short while.
# Usage: bash scripts/fuzz.sh [seconds-per-target]   (default 60)
# A crash leaves crash-* files in build-fuzz/; turn each into a test case.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-60}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELT_FUZZ=ON >/dev/null
cmake --build build-fuzz -j2 --target fuzz_soap fuzz_fdbs
mkdir -p build-fuzz/corpus-soap build-fuzz/corpus-fdbs
cp tests/data/soap/*.xml build-fuzz/corpus-soap/ 2>/dev/null || true
cd build-fuzz
./fuzz/fuzz_soap -max_total_time="$SECONDS_EACH" -max_len=65536 -rss_limit_mb=2048 corpus-soap
./fuzz/fuzz_fdbs -max_total_time="$SECONDS_EACH" -max_len=65536 -rss_limit_mb=2048 corpus-fdbs

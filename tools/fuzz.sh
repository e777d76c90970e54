#!/usr/bin/env bash
# Builds the libFuzzer target of the notice response reader with clang
# (BENTCALC_FUZZ) and runs it for a bounded time (at most 60 s in all).
# Everything it writes (the build, the grown corpus, any crash input) goes to
# the build directory; the seed corpus in notice/fuzz/corpus is only read.
#   tools/fuzz.sh [seconds]     default 45; BENTCALC_FUZZ_DIR overrides build-fuzz
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-45}
out=${BENTCALC_FUZZ_DIR:-build-fuzz}
mkdir -p "$out/corpus" "$out/artifacts"

# Configured without Qt: the fuzz target needs only the response reader.
cmake -S . -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBENTCALC_NO_QT=ON -DBENTCALC_FUZZ=ON -DBENTCALC_WERROR=ON >"$out/configure.log"
cmake --build "$out" --target response_reader_fuzz -j"$(nproc)" >"$out/build.log" || {
  tail -n 40 "$out/build.log" >&2
  exit 1
}
fuzzer="$out/notice/fuzz/response_reader_fuzz"

echo "Fuzzing the notice response reader for ${seconds} s"
"$fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$out/artifacts/" \
  "$out/corpus" notice/fuzz/corpus 2>"$out/fuzz.log" || {
  tail -n 60 "$out/fuzz.log" >&2
  echo "The fuzz run failed; see $out/fuzz.log and $out/artifacts/" >&2
  exit 1
}
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done)' "$out/fuzz.log" || true

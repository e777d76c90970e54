#!/usr/bin/env bash
# Builds the libFuzzer targets of the notice response reader, of the DXF
# reader and of the workbook reader with clang (BENTCALC_FUZZ) and runs each for a bounded time (at most
# 60 s each). Everything it writes (the build, the grown corpora, any crash
# input) goes to the build directory; the seed corpora in notice/fuzz/corpus
# dxf/fuzz/corpus and xlsx/fuzz/corpus are only read.
#   tools/fuzz.sh [seconds]     default 45 each; BENTCALC_FUZZ_DIR overrides build-fuzz
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-45}
out=${BENTCALC_FUZZ_DIR:-build-fuzz}
mkdir -p "$out"

# Configured without Qt: the fuzz targets need only the readers.
cmake -S . -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBENTCALC_NO_QT=ON -DBENTCALC_FUZZ=ON -DBENTCALC_WERROR=ON >"$out/configure.log"
cmake --build "$out" --target response_reader_fuzz dxf_reader_fuzz xlsx_reader_fuzz -j"$(nproc)" \
  >"$out/build.log" || {
  tail -n 40 "$out/build.log" >&2
  exit 1
}

# fuzz NAME WHAT FUZZER SEEDS [libFuzzer options]: one bounded run, its
# corpus, artifacts and log under $out/fuzz-NAME.
fuzz() {
  local name=$1 what=$2 fuzzer=$3 seeds=$4
  shift 4
  local dir="$out/fuzz-$name"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  echo "Fuzzing the $what for ${seconds} s"
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "$@" \
    "$dir/corpus" "$seeds" 2>"$dir/fuzz.log" || {
    tail -n 60 "$dir/fuzz.log" >&2
    echo "The fuzz run failed; see $dir/fuzz.log and $dir/artifacts/" >&2
    exit 1
  }
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done)' "$dir/fuzz.log" || true
}

fuzz notice "notice response reader" "$out/notice/fuzz/response_reader_fuzz" notice/fuzz/corpus
fuzz dxf "DXF reader" "$out/dxf/fuzz/dxf_reader_fuzz" dxf/fuzz/corpus -dict=dxf/fuzz/dxf.dict
fuzz xlsx "workbook reader" "$out/xlsx/fuzz/xlsx_reader_fuzz" xlsx/fuzz/corpus

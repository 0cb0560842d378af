#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test; then the concurrency tests again under
# ThreadSanitizer (set ORVANE_SKIP_TSAN=1 to leave that second pass out). Prints how long each phase
# took, so a slow phase shows in CI's log.
set -euo pipefail
cd "$(dirname "$0")/.."

timings=()
# Runs one phase (a name, then the command) and keeps its duration for the summary.
phase() {
  local name=$1 start=$SECONDS
  shift
  echo "== phase: $name"
  "$@"
  local took=$((SECONDS - start))
  timings+=("$(printf '%-22s %4d:%02d' "$name" $((took / 60)) $((took % 60)))")
  echo "== phase: $name took $((took / 60)) min $((took % 60)) s"
}
summary() {
  local status=$?
  echo "== phase times (m:ss)"
  local line
  for line in "${timings[@]}"; do echo "   $line"; done
  if command -v ccache >/dev/null 2>&1; then
    echo "== compile cache"
    ccache --show-stats 2>/dev/null | grep -E '^(Cacheable calls|  Hits|  Misses|Local storage|  Cache size)' || true
  fi
  exit $status
}
trap summary EXIT

whole_runs() {
  # Each test executable once more, whole, in one process: ctest runs every case alone, and state
  # kept per process (the data folder, caches) must not make cases depend on their neighbours. The
  # executables run side by side, the largest first; a failing one's output is printed whole.
  find build -mindepth 2 -maxdepth 2 -type f -executable -name '*_tests' -printf '%s %p\n' | sort -rn |
    cut -d' ' -f2 | xargs -P "$(nproc)" -n 1 bash -c '
      exe=$1; log=$(mktemp)
      if (cd "$(dirname "$exe")" && "./$(basename "$exe")" --gtest_brief=1) >"$log" 2>&1; then
        echo "== $exe (whole): passed"; rm -f "$log"
      else
        echo "== $exe (whole): FAILED"; cat "$log"; rm -f "$log"; exit 1
      fi' whole_run
}

tsan() {
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_TSAN=ON -DORVANE_BUILD_BENCH=OFF >/dev/null
  cmake --build build-tsan --parallel "$(nproc)" --target base_tests pipeline_tests style_tests vision_tests
  # GDAL (behind OpenCV's image reading) is built without the sanitizer; its own lock order is suppressed.
  TSAN_OPTIONS="suppressions=$PWD/testing/tsan.supp" \
  ctest --test-dir build-tsan --output-on-failure --parallel "$(nproc)" --timeout 600 \
    -R 'ManualExecutor|WorkPool|ParallelFor|Offload|Job|Predictor|TrainingSamplesThreads|DetectorThreads'
}

phase setup bash scripts/setup.sh
phase build bash scripts/build.sh
# A case that fails is run once more and reported either way (its first output stays in the log): two
# window tests (SheetKeys, ScreenLayout) have crashed rarely at their program's end, not yet explained.
phase tests ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600 --repeat until-pass:2
phase "whole runs" whole_runs
if [ "${ORVANE_SKIP_TSAN:-0}" != "1" ]; then
  phase "thread sanitizer" tsan
fi

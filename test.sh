#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-test/, and runs them all with ctest.
# Then cross-builds the Windows core (calc, catalogue, mesh and the commands)
# with MinGW-w64 in build-windows/ and runs its tests under Wine. When clang is
# installed, the fuzz targets are built in build-fuzz/ and each runs briefly as
# a ctest test too. The exit code is the first failure's, else 0.
set -uo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

ensure_packages "${PACKAGES[@]}" "${TEST_PACKAGES[@]}" || exit 1
started=$(date +%s)

# Every build goes through ccache, whose cache (~/.cache/ccache) every clone on
# this machine shares: a fresh clone compiles only what no earlier run did.
# Paths are hashed relative to the clone, so a clone anywhere finds them.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

echo "== Configuring and building the tests with ASan and UBSan in build-test/"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DOVAREL_SANITIZE=ON -DOVAREL_BUILD_TESTS=ON "${launcher[@]}" >/dev/null || exit 1
cmake --build build-test -j "$(jobs_count)" || exit 1

# The shop journal's tests reach a real PostgreSQL through this socket folder;
# the server is stopped and removed whatever the result.
echo "== Starting a scratch PostgreSQL server for the journal's tests"
if OVAREL_TEST_PGHOST=$(tests/journal/pg_server.sh start); then
  export OVAREL_TEST_PGHOST
  trap 'tests/journal/pg_server.sh remove "$OVAREL_TEST_PGHOST"' EXIT
else
  echo "== PostgreSQL could not be started: the server journal's tests will be skipped."
fi

echo "== Running the tests"
(cd build-test && ctest --output-on-failure -j "$(jobs_count)" --output-junit test-results/ctest.xml)
status=$?

# Unoptimised and without debug information: the tests need none, and it is a
# sixth of this build's time.
echo "== Cross-building the Windows core with MinGW-w64 in build-windows/ and testing it under Wine"
windows_start=$(date +%s)
if cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64.cmake -DCMAKE_BUILD_TYPE=Debug \
     -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_C_FLAGS_DEBUG=-O0 -DOVAREL_BUILD_UI=OFF -DOVAREL_BUILD_BENCH=OFF -DOVAREL_BUILD_TESTS=ON \
     "${launcher[@]}" >/dev/null \
   && cmake --build build-windows -j "$(jobs_count)" \
   && prepare_wine_prefix "$PWD/build-windows"; then
  (cd build-windows && ctest --output-on-failure -j "$(jobs_count)")
  windows_status=$?
else
  windows_status=1
fi
echo "== Windows core: $(( $(date +%s) - windows_start )) s to configure, build and test under Wine"
if ! qt_for_windows=$(scripts/windows-qt.sh --path 2>/dev/null); then
  echo "== Skipped: the Windows program (window, journal, scale) is not built or tested here: no Qt for MinGW in ~/.cache/ovarel. scripts/windows-qt.sh builds it once (about 40 minutes on 2 cores)."
else
  echo "== Qt for MinGW is cached in $qt_for_windows; the Windows program is not yet part of this test."
fi
[ $status -eq 0 ] && status=$windows_status

if command -v clang++ >/dev/null 2>&1; then
  echo "== Building the fuzz targets with clang in build-fuzz/ and running each briefly"
  if CXX=clang++ CC=clang cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DOVAREL_BUILD_TESTS=OFF -DOVAREL_BUILD_UI=OFF -DOVAREL_BUILD_BENCH=OFF -DOVAREL_BUILD_FUZZ=ON \
       "${launcher[@]}" >/dev/null \
     && cmake --build build-fuzz -j "$(jobs_count)"; then
    (cd build-fuzz && ctest --output-on-failure)
    fuzz_status=$?
  else
    fuzz_status=1
  fi
  [ $status -eq 0 ] && status=$fuzz_status
else
  echo "== clang is not installed: the fuzz targets are skipped."
fi

echo "== $(( $(date +%s) - started )) s in all, from the first configuration to the last test"
exit $status

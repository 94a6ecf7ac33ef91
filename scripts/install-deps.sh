#!/usr/bin/env bash
# Installs what the build, the tests and the benchmarks need on Debian 12 or
# Ubuntu (as root, or with sudo): compilers, CMake, GoogleTest, Google
# Benchmark, and Qt 6 for the desktop backend.
set -euo pipefail
sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends \
  cmake make g++ clang libclang-rt-14-dev \
  libgtest-dev libgmock-dev googletest libbenchmark-dev qt6-base-dev libqt6test6 fonts-dejavu-core fonts-urw-base35 >/dev/null
# LLVM's symbolizer, without which sanitizer and fuzzer traces are bare
# addresses (clang only recommends it); .ci/test points the sanitizers at it.
$sudo apt-get install -y -qq --no-install-recommends llvm-14 >/dev/null
# The Windows cross build (mingw-w64 with POSIX threads) and wine to run its
# tests; GoogleTest for it is built from the googletest sources above.
$sudo apt-get install -y -qq --no-install-recommends \
  g++-mingw-w64-x86-64-posix wine wine64 >/dev/null

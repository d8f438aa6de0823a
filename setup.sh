#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up a Debian or Ubuntu machine, as root, from a bare one.
#
#   bash setup.sh         the packages a C user needs, then builds the
#                         library and vqr-flat and runs it on an example
#   bash setup.sh --all   every package the test suite uses, then the whole
#                         suite from a clean build directory (what CI runs)
#
# The packages are those of debian-packages.txt; only the missing ones are
# installed.
set -euo pipefail
cd "$(dirname "$0")"

all=false
case "${1-}" in
  "") ;;
  --all) all=true ;;
  *) echo "usage: bash setup.sh [--all]" >&2; exit 2 ;;
esac

packages=()
while read -r package _; do
  case "$package" in
    "" | "#"*) ;;
    ---) $all || break ;;
    *) packages+=("$package") ;;
  esac
done < debian-packages.txt

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

if $all; then
  rm -rf build/ci
  # The tests run side by side, one a core, unless the caller says otherwise.
  CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}" cmake --workflow --preset ci
else
  cmake --preset default
  cmake --build --preset default --parallel "$(nproc)"
  echo "vqr-flat Pinv 0.25 10 2, the quantile of probability 0.25 from 10 to 2:"
  build/default/tools/vqr-flat Pinv 0.25 10 2
  cat <<'EOF'

Built into build/default: the library and vqr-flat. Next, as you need:
  cmake --install build/default --prefix /usr/local && ldconfig   install them
  ctest --test-dir build/default                                   the tests whose tools are installed
  bash setup.sh --all                                              every package, then the whole suite
README.md shows a first C program, and how to build against the library.
EOF
fi

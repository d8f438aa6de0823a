#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds and runs a C program against the installed library with nothing
# but the compiler and what pkg-config says.
# usage: pkg-config.sh PKG_CONFIG CC PKG_CONFIG_DIR SOURCE OUTPUT LIBRARY_TYPE
set -eu
pkg_config=$1 cc=$2 source=$4 output=$5
PKG_CONFIG_PATH=$3
export PKG_CONFIG_PATH
static=
if [ "$6" = STATIC_LIBRARY ]; then static=--static; fi

cflags=$("$pkg_config" --cflags vqr)
libs=$("$pkg_config" $static --libs vqr)
libdir=$("$pkg_config" --variable=libdir vqr)
echo "pkg-config: $cflags $libs"
grep -qx 'License: MIT' "$PKG_CONFIG_PATH/vqr.pc" || { echo "vqr.pc names no licence MIT" >&2; exit 1; }
# shellcheck disable=SC2086 # the flags are meant to split
"$cc" -std=c99 -o "$output" "$source" $cflags $libs -Wl,-rpath,"$libdir"
"$output"

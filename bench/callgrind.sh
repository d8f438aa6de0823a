#!/bin/sh
# SPDX-License-Identifier: MIT
# Instructions per element under callgrind, which counts instructions, not
# time, and so gives the same figures on a busy machine. Valgrind reports no
# AVX-512, so the array forms run their AVX2 code here.
#
#   bench/callgrind.sh [build-dir] [n]
set -eu
build=${1:-build/bench}
n=${2:-65536}
count="$build/bench/vqr-count"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for what in $("$count" --list); do
    valgrind --tool=callgrind --callgrind-out-file="$out/$what" --toggle-collect="vqr_count_$what" \
        "$count" "$what" "$n" >/dev/null 2>&1
    total=$(sed -n 's/^summary: *//p; s/^totals: *//p' "$out/$what" | head -n 1)
    awk -v what="$what" -v total="$total" -v n="$n" \
        'BEGIN { printf "%-11s %10d instructions for %d elements: %.3f per element\n", what, total, n, total / n }'
done

#!/usr/bin/env bash
# lintian on the .deb: prints every tag it gives and fails on any error.
# Warnings are listed in the output and reviewed by hand.
set -uo pipefail

deb=${1:?usage: lintian.sh PACKAGE.deb}
[ -f "$deb" ] || { echo "no package at $deb" >&2; exit 1; }

output=$(lintian --display-info --pedantic --tag-display-limit 0 --fail-on error "$deb" 2>&1)
status=$?
printf '%s\n' "$output"
# Status 1 means errors or a lintian that could not run.
if grep -q '^E: ' <<<"$output"; then
    echo "lintian found errors in $(basename "$deb")" >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "lintian ended with status $status" >&2
    exit 1
fi
echo "lintian: no errors in $(basename "$deb")"

#!/usr/bin/env bash
# make_seeds.sh on a machine that has none of the media tools (a PATH holding only the
# shell, python3 and the few programs the script itself runs): without
# ORVANE_REQUIRE_TOOLS it leaves those seeds out and says so; with it, it fails, as the
# tests fail when a tool they need is missing.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in bash cat head mkdir rm cp tr sed truncate dirname; do
  ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
# The system's own interpreter: a version manager's shim needs more than this PATH.
ln -s "$(PATH=/usr/bin:/bin command -v python3)" "$work/bin/python3"

run() { env -i PATH="$work/bin" HOME="$work" "$@" bash "$here/make_seeds.sh" "$work/out" 2> "$work/said"; }
if ! run; then
  echo "without ORVANE_REQUIRE_TOOLS the missing tools failed the run:" >&2
  cat "$work/said" >&2
  exit 1
fi
grep -q "genisoimage is missing" "$work/said" || { echo "the missing genisoimage was not said" >&2; exit 1; }
rm -rf "$work/out"
if run ORVANE_REQUIRE_TOOLS=1; then
  echo "under ORVANE_REQUIRE_TOOLS=1 a missing tool did not fail the run" >&2
  exit 1
fi
grep -q "genisoimage is missing" "$work/said" || { echo "the failure does not name the tool" >&2; exit 1; }
echo "ok"

#!/bin/sh
# Draws every element kind again and writes the pictures here, in place of the references the
# drawing test compares with. Look at the pictures (and their diff) before committing them.
# Usage: remake.sh [build folder, default build]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../../../build}
cmake --build "$build" --target control_markup_draw_tests
LUMEN_REMAKE_DRAW_REFERENCES=1 "$build/bin/control_markup_draw_tests" --gtest_filter='*EveryKindMatchesItsReferencePicture*'

#!/bin/sh
# Writes the language files under lang/:
#  - qv27k-manager.LNG, every built-in English text under its key, from the
#    program itself (qv27k-manager --dump-language), so it cannot drift;
#  - qv27k-manager.pl.LNG, the Polish translation in windows-1250, converted
#    from its UTF-8 source qv27k-manager.pl.utf8 (edit that one).
# tests/app/language_test.cpp holds both files against the program.
# Usage: tools/make-language.sh [BUILD_DIR]
set -e
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
manager="$build/bin/qv27k-manager"
if [ ! -x "$manager" ]; then
    echo "make-language: $manager is not built" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# An empty program folder: no SYSTEM.CFG, so the built-in settings.
QT_QPA_PLATFORM=offscreen "$manager" --program-dir "$work" --dump-language "$work/en.LNG"
iconv -f UTF-8 -t WINDOWS-1250 "$root/lang/qv27k-manager.pl.utf8" >"$work/pl.LNG"
mv "$work/en.LNG" "$root/lang/qv27k-manager.LNG"
mv "$work/pl.LNG" "$root/lang/qv27k-manager.pl.LNG"
echo "lang/qv27k-manager.LNG and lang/qv27k-manager.pl.LNG written"

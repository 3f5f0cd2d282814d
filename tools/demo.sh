#!/bin/sh
# make demo: a simulated register on a pseudo-terminal and the manager joined
# to it as COM2. The register starts from tools/sample-state.json; what the
# manager writes to it is saved in BUILD_DIR/demo/register.json and every
# frame is journalled in BUILD_DIR/demo/line.log. Closing the manager stops
# the simulated register.
# Usage: [QV27K_LANG=en|pl] tools/demo.sh BUILD_DIR
set -e
build=${1:-build}
tools=$(cd "$(dirname "$0")" && pwd)
demo="$build/demo"
sim="$build/bin/qv27k-sim"
manager="$build/bin/qv27k-manager"

if [ ! -x "$sim" ]; then
    echo "demo: $sim is not built; run make build first" >&2
    exit 1
fi
mkdir -p "$demo"
cp "$tools/sample-state.json" "$demo/register.json"
# The language file beside the manager: English, or Polish with QV27K_LANG=pl.
case "${QV27K_LANG:-en}" in
    en) cp "$tools/../lang/qv27k-manager.LNG" "$demo/qv27k-manager.LNG" ;;
    pl) cp "$tools/../lang/qv27k-manager.pl.LNG" "$demo/qv27k-manager.LNG" ;;
    *) echo "demo: QV27K_LANG is en or pl" >&2; exit 2 ;;
esac
rm -f "$demo/sim.out"

"$sim" --pty --state "$demo/register.json" --journal "$demo/line.log" >"$demo/sim.out" </dev/null &
simpid=$!
stop_sim() {
    kill "$simpid" 2>/dev/null || true
    wait "$simpid" 2>/dev/null || true
}
trap stop_sim EXIT
trap 'exit 130' INT TERM

# The simulator prints its device path on its first line.
device=""
tries=0
while [ -z "$device" ]; do
    if ! kill -0 "$simpid" 2>/dev/null; then
        echo "demo: the simulated register did not start" >&2
        exit 1
    fi
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
        echo "demo: the simulated register gave no device path" >&2
        exit 1
    fi
    sleep 0.05
    device=$(head -n 1 "$demo/sim.out" 2>/dev/null || true)
done

echo "Simulated register on $device (COM2 of the manager)"
echo "  journal of the line: $demo/line.log"
echo "  register memory, saved when the demo ends: $demo/register.json"

if [ ! -x "$manager" ]; then
    echo "demo: $manager is not built yet; the simulated register serves on $device until Ctrl+C" >&2
    wait "$simpid"
    exit 0
fi
"$manager" --program-dir "$demo" --com 2="$device"

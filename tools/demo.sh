#!/bin/sh
# Starts the manager with its program folder under the build tree.
# Usage: tools/demo.sh BUILD_DIR
set -e
build=${1:-build}
mkdir -p "$build/demo"
exec "$build/bin/qv27k-manager" --program-dir "$build/demo"

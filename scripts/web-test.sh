#!/usr/bin/env bash
# Builds the browser version (scripts/web.sh) and tests it: the platform, render, pieces and effect
# tests under node, then the smoke test in headless Chromium (tests/web/smoke.mjs), whose pictures
# and numbers land in build-web/smoke.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs
started=$(date +%s)

scripts/web.sh --no-serve

ctest --test-dir build-web --output-on-failure -j "${FIZZ_JOBS:-$(nproc)}"

# The DevTools driver, pinned, from the npm registry (the browser is Debian's chromium).
modules=build-web/node
if [ ! -f "$modules/node_modules/playwright-core/package.json" ]; then
  mkdir -p "$modules"
  ok=0
  for attempt in 1 2 3; do
    if npm install --prefix "$modules" --no-audit --no-fund --no-save --loglevel=error \
      playwright-core@1.64.1; then
      ok=1
      break
    fi
    echo "web-test.sh: npm install failed (attempt $attempt of 3)" >&2
    sleep $((attempt * 5))
  done
  [ $ok -eq 1 ] || {
    echo "web-test.sh: cannot install playwright-core from the npm registry" >&2
    exit 1
  }
fi

node tests/web/smoke.mjs --web build-web --native build --out build-web/smoke --modules "$modules"
echo "web-test.sh: done in $(($(date +%s) - started)) s"

#!/usr/bin/env bash
# Two tills of one shop, each a Ledgio process with its own data folder, sell
# every 2 to 8 seconds for MINUTES minutes (10 unless told) against the local
# stand-in of the service, then sync until nothing waits; the check then looks
# for a lost or doubled sale, a shared invoice number or a wrong count.
#
#   scripts/two-tills.sh [build folder] [more options of two_tills]
#   MINUTES=1 scripts/two-tills.sh            a quick try
#   SEED=1234 scripts/two-tills.sh            the same moments of sale again
#   PULL_EVERY_MS=20000 scripts/two-tills.sh  the tills pull silently more often
#                                             than the home window's 3 minutes
#   RUN_DIR=/tmp/tills scripts/two-tills.sh   where the homes and logs go
set -euo pipefail
BUILD_DIR="${1:-build}"
shift || true

cmake --build "$BUILD_DIR" --target two_tills -j "${JOBS:-4}" >/dev/null

args=(--minutes "${MINUTES:-10}")
[ -n "${SEED:-}" ] && args+=(--seed "$SEED")
[ -n "${PULL_EVERY_MS:-}" ] && args+=(--pull-every-ms "$PULL_EVERY_MS")
[ -n "${RUN_DIR:-}" ] && args+=(--dir "$RUN_DIR")

QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.qpa.*=false" "$BUILD_DIR/bench/two_tills" "${args[@]}" "$@"

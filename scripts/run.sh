#!/usr/bin/env bash
# Starts Ledgio. Without LEDGIO_SERVICE_URL it first starts the loopback
# stand-in of the service, so that Ledgio can be tried with no account.
set -euo pipefail
BUILD_DIR="${1:-build}"
shift || true

standin_pid=""
cleanup() {
  if [ -n "$standin_pid" ]; then kill "$standin_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

if [ -z "${LEDGIO_SERVICE_URL:-}" ]; then
  log="$(mktemp)"
  "$BUILD_DIR/tests/standin/ledgio_standin" >"$log" 2>&1 &
  standin_pid=$!
  port=""
  for _ in $(seq 1 100); do
    port="$(sed -n 's/^LISTENING \([0-9]*\)$/\1/p' "$log" | head -n 1)"
    [ -n "$port" ] && break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "The local stand-in of the service did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  export LEDGIO_SERVICE_URL="http://127.0.0.1:$port"
  echo "Using the local stand-in of the service at $LEDGIO_SERVICE_URL"
  # The stand-in plays Google too, with a test account behind a sign-in button.
  export LEDGIO_GOOGLE_AUTH_URL="${LEDGIO_GOOGLE_AUTH_URL:-$LEDGIO_SERVICE_URL/o/oauth2/v2/auth}"
  export LEDGIO_GOOGLE_TOKEN_URL="${LEDGIO_GOOGLE_TOKEN_URL:-$LEDGIO_SERVICE_URL/token}"
  export LEDGIO_GOOGLE_USERINFO_URL="${LEDGIO_GOOGLE_USERINFO_URL:-$LEDGIO_SERVICE_URL/oauth2/v3/userinfo}"
  export LEDGIO_GOOGLE_DRIVE_URL="${LEDGIO_GOOGLE_DRIVE_URL:-$LEDGIO_SERVICE_URL/drive/v3}"
  export LEDGIO_GOOGLE_DRIVE_UPLOAD_URL="${LEDGIO_GOOGLE_DRIVE_UPLOAD_URL:-$LEDGIO_SERVICE_URL/upload/drive/v3}"
  export LEDGIO_GOOGLE_CLIENT_ID="${LEDGIO_GOOGLE_CLIENT_ID:-standin-desktop-client}"
fi

"$BUILD_DIR/host/ledgio" "$@"

#!/usr/bin/env bash
# Starts the local service with demo data on a free loopback port and opens the
# client pointed at it; the service stops when the client exits.
#
#   scripts/run-demo.sh [--persistent] [--update-demo] [client options...]
#
#   --persistent   keep the demo database in ~/.local/share/qelt-demo
#                  (default: a fresh database in a temporary folder)
#   --update-demo  the service offers a newer client: the client downloads a
#                  demo updater signed with a demo key, checks it and hands over
#   client options are passed on, e.g. --splash-fast, --screenshot-dir DIR
#
# Environment: QELT_BUILD_DIR (default: <repo>/build).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QELT_BUILD_DIR:-$ROOT/build}"

persistent=0
update_demo=0
client_args=()
for arg in "$@"; do
  case "$arg" in
    --persistent) persistent=1 ;;
    --update-demo) update_demo=1 ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) client_args+=("$arg") ;;
  esac
done

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are empty)." >&2
  echo "Run the demo on a virtual display instead:" >&2
  echo "  xvfb-run -a -s '-screen 0 1280x800x24' $0 $*" >&2
  exit 1
fi

# Packages first (only the missing ones), then build when needed; ninja does
# nothing when everything is up to date.
bash "$ROOT/scripts/install-deps.sh"
if [[ ! -f "$BUILD/build.ninja" ]]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD" -j2 --target qelt-studio velstor-service

SERVICE="$BUILD/service/velstor-service"
CLIENT="$BUILD/src/app/qelt-studio"

RUN_DIR="$(mktemp -d "${TMPDIR:-/tmp}/qelt-demo.XXXXXX")"
if [[ $persistent -eq 1 ]]; then
  DATA_DIR="$HOME/.local/share/qelt-demo"
  mkdir -p "$DATA_DIR/files"
else
  DATA_DIR="$RUN_DIR"
  mkdir -p "$DATA_DIR/files"
fi

service_pid=""
cleanup() {
  if [[ -n "$service_pid" ]] && kill -0 "$service_pid" 2>/dev/null; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  rm -rf "$RUN_DIR"
}
trap cleanup EXIT INT TERM

service_args=()
if [[ $update_demo -eq 1 ]]; then
  # A demo key signs a demo updater, the way an operator signs the real one
  # (see "Self-update" in the README); the client gets the public half.
  openssl genpkey -algorithm ed25519 -out "$RUN_DIR/updater-key.pem" 2>/dev/null
  public_key="$(openssl pkey -in "$RUN_DIR/updater-key.pem" -pubout -outform DER | tail -c 32 | base64 -w0)"
  cat >"$DATA_DIR/files/ClientUpdater.exe" <<UPDATER
#!/bin/sh
echo "Demo güncelleyici çalıştı: \$(date '+%H:%M:%S'); el değiştirme dosyası:" > "$RUN_DIR/updater.out"
cat "\${TEMP:-/tmp}/ClientUpdater_.ini" >> "$RUN_DIR/updater.out"
UPDATER
  openssl pkeyutl -sign -rawin -inkey "$RUN_DIR/updater-key.pem" -in "$DATA_DIR/files/ClientUpdater.exe" \
    | base64 -w0 >"$DATA_DIR/files/ClientUpdater.exe.sig"
  service_args+=(--client-version 99.0.0.0)
  client_args+=(--updater-public-key "$public_key")
fi

"$SERVICE" --listen 127.0.0.1:0 --db "$DATA_DIR/velstor.db" --files "$DATA_DIR/files" --demo "${service_args[@]}" \
  >"$RUN_DIR/service.out" 2>"$RUN_DIR/service.log" &
service_pid=$!

url=""
for _ in $(seq 1 300); do
  if ! kill -0 "$service_pid" 2>/dev/null; then
    echo "The service did not start:" >&2
    cat "$RUN_DIR/service.log" >&2
    exit 1
  fi
  url="$(grep -o 'listening on https\?://[^[:space:]]*' "$RUN_DIR/service.out" | head -n1 | sed 's/^listening on //')" || true
  [[ -n "$url" ]] && break
  sleep 0.1
done
if [[ -z "$url" ]]; then
  echo "No port line from the service after 30 s." >&2
  exit 1
fi

echo "Service: $url (database: $DATA_DIR/velstor.db, stand-in ERP: $DATA_DIR/erp-standin.db)"
echo "Demo users: ADMIN / Admin#2024, FIRMAYONETICI / Firma#2024, MAGAZA / Magaza#2024,"
echo "            GUMRUK / Gumruk#2024, KASA / Kasa#20245, ACENTE / Acente#2024"

status=0
# The summary and refund-table windows read the service's database file
# directly; the stand-in ERP keeps what is posted beside it.
"$CLIENT" --service-url "$url" --db-driver QSQLITE --db-name "$DATA_DIR/velstor.db" \
  --erp-db "$DATA_DIR/erp-standin.db" "${client_args[@]}" || status=$?
if [[ $update_demo -eq 1 ]]; then
  # The updater runs detached; give it a moment, then show what it saw.
  for _ in $(seq 1 50); do [[ -s "$RUN_DIR/updater.out" ]] && break; sleep 0.1; done
  if [[ -s "$RUN_DIR/updater.out" ]]; then cat "$RUN_DIR/updater.out"; else echo "The updater did not run." >&2; status=1; fi
fi
exit "$status"

#!/usr/bin/env bash
# Installs a built tree into a temporary home, checks the desktop files with
# the desktop's own validators, and starts the installed program with a list
# file, as the file manager's "Open With" would.
set -euo pipefail
build="${1:-build-test}"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" cmake --install "$build" --prefix "$home/.local" >/dev/null
desktop-file-validate "$home/.local/share/applications/clipmill.desktop"
appstreamcli validate --no-net "$home/.local/share/metainfo/com.zavo.clipmill.metainfo.xml" >/dev/null
for f in lib/clipmill/clipmill lib/clipmill/clipmill-batch bin/clipmill-batch lib/clipmill/command lib/clipmill/bin/ffmpeg lib/clipmill/convert bin/clipmill \
  share/mime/packages/clipmill.xml share/icons/hicolor/256x256/apps/clipmill.png; do
  [ -e "$home/.local/$f" ] || { echo "missing after install: $f" >&2; exit 1; }
done
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<list>\r\n  <item>\r\n    <filename>%s/a.avi</filename>\r\n    <format>0</format>\r\n    <path/>\r\n  </item>\r\n</list>\r\n' "$home" > "$home/queue.zfl"
HOME="$home" QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$home/.local/bin/clipmill" "$home/queue.zfl" &
pid=$!
sleep 3
kill -0 "$pid" || { echo "the installed program did not stay up" >&2; exit 1; }
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
# A termination signal ends the program in order, with 128 + its number.
[ "$status" -eq 143 ] || { echo "the installed program ended with $status" >&2; exit 1; }
HOME="$home" scripts/uninstall.sh "$build/install_manifest.txt" >/dev/null
[ ! -e "$home/.local/bin/clipmill" ] || { echo "uninstall left the launcher" >&2; exit 1; }
echo "Install check passed."

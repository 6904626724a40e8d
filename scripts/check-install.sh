#!/usr/bin/env bash
# Installs a built tree into a temporary home, checks the desktop files with
# the desktop's own validators, starts the installed program with a list
# file as the menu entry does, with the PATH a desktop gives, and checks that
# the uninstall leaves nothing of it.
set -euo pipefail
build="${1:-build-test}"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" cmake --install "$build" --prefix "$home/.local" >/dev/null
desktop="$home/.local/share/applications/clipmill.desktop"
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$home/.local/share/metainfo/com.zavo.clipmill.metainfo.xml" >/dev/null
for f in lib/clipmill/clipmill lib/clipmill/clipmill-batch bin/clipmill-batch lib/clipmill/command lib/clipmill/bin/ffmpeg lib/clipmill/bin/ffprobe bin/clipmill \
  share/mime/packages/clipmill.xml share/icons/hicolor/256x256/apps/clipmill.png share/man/man1/clipmill.1 share/man/man1/clipmill-batch.1; do
  [ -e "$home/.local/$f" ] || { echo "missing after install: $f" >&2; exit 1; }
done
grep -qx "TryExec=$home/.local/bin/clipmill" "$desktop" || { echo "TryExec does not name the launcher" >&2; exit 1; }

# Both programs answer --version without a display.
for program in clipmill clipmill-batch; do
  version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 "$home/.local/bin/$program" --version)
  [[ "$version" =~ ^$program\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "$program --version printed: $version" >&2; exit 1; }
done

printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<list>\r\n  <item>\r\n    <filename>%s/a.avi</filename>\r\n    <format>0</format>\r\n    <path/>\r\n  </item>\r\n</list>\r\n' "$home" > "$home/queue.zfl"
# The menu entry's command, with the list for %F, on a PATH without the
# install's bin folder.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = "$home/.local/bin/clipmill %F" ] || { echo "the menu entry runs: $exec_line" >&2; exit 1; }
HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "${exec_line% %F}" "$home/queue.zfl" &
pid=$!
sleep 3
kill -0 "$pid" || { echo "the installed program did not stay up" >&2; exit 1; }
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
# A termination signal ends the program in order, with 128 + its number.
[ "$status" -eq 143 ] || { echo "the installed program ended with $status" >&2; exit 1; }

HOME="$home" scripts/uninstall.sh "$build/install_manifest.txt" >/dev/null
while IFS= read -r file || [ -n "$file" ]; do
  if [ -e "$file" ] || [ -L "$file" ]; then echo "uninstall left $file" >&2; exit 1; fi
done < "$build/install_manifest.txt"
[ ! -e "$home/.local/lib/clipmill" ] || { echo "uninstall left the program folder" >&2; exit 1; }
if grep -rq clipmill "$home/.local/share/applications/mimeinfo.cache" "$home/.local/share/mime/globs2" 2>/dev/null; then
  echo "the desktop's caches still list the program" >&2
  exit 1
fi
echo "Install check passed."

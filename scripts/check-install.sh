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
  share/mime/packages/clipmill.xml share/icons/hicolor/256x256/apps/clipmill.png share/icons/hicolor/scalable/apps/clipmill.svg \
  share/man/man1/clipmill.1 share/man/man1/clipmill-batch.1; do
  [ -e "$home/.local/$f" ] || { echo "missing after install: $f" >&2; exit 1; }
done
grep -qx "TryExec=$home/.local/bin/clipmill" "$desktop" || { echo "TryExec does not name the launcher" >&2; exit 1; }

# The installed programs carry no RUNPATH: they link only the system's libraries.
for program in clipmill clipmill-batch; do
  if readelf -d "$home/.local/lib/clipmill/$program" | grep -E 'RUNPATH|RPATH' >/dev/null; then
    echo "$program has a RUNPATH" >&2
    exit 1
  fi
done

# Both programs answer --version without a display.
for program in clipmill clipmill-batch; do
  version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 "$home/.local/bin/$program" --version)
  [[ "$version" =~ ^$program\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "$program --version printed: $version" >&2; exit 1; }
done

# Both programs answer --help without a display: the usage, the settings.
for program in clipmill clipmill-batch; do
  usage=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 "$home/.local/bin/$program" --help)
  [[ "$usage" == "Usage: $program "* ]] || { echo "$program --help printed: $usage" >&2; exit 1; }
done
grep -q 'jobs=N' <<<"$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 "$home/.local/bin/clipmill" --help)" ||
  { echo "clipmill --help names no settings" >&2; exit 1; }

# One version everywhere: the programs, the metainfo's release, the manual pages.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(ASAN_OPTIONS=detect_leaks=0 "$home/.local/bin/clipmill" --version)" = "clipmill $version" ] || { echo "--version is not $version" >&2; exit 1; }
grep -q "<release version=\"$version\" date=\"[0-9-]*\"/>" "$home/.local/share/metainfo/com.zavo.clipmill.metainfo.xml" ||
  { echo "the metainfo's release is not $version" >&2; exit 1; }
for page in clipmill clipmill-batch; do
  grep -q "^\.TH .* \"Zavo Clipmill $version\" " "$home/.local/share/man/man1/$page.1" || { echo "$page.1 is not of $version" >&2; exit 1; }
done

# The scalable icon: an SVG of the PNGs' drawing.
svg="$home/.local/share/icons/hicolor/scalable/apps/clipmill.svg"
[ -s "$svg" ] && grep -q '<svg xmlns="http://www.w3.org/2000/svg"' "$svg" || { echo "no scalable icon at $svg" >&2; exit 1; }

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
# The per-user install needs no root: as an ordinary user, with a package it
# needs missing, it prints the apt line that adds it and exits 1, without
# calling apt-get or installing anything; with everything there it goes on.
if [ "$(id -u)" -eq 0 ]; then
  user="clipmillinstall$$"
  useradd --create-home --shell /bin/bash "$user"
  trap 'userdel --remove "$user" 2>/dev/null; rm -rf "$home"' EXIT
  user_home=$(getent passwd "$user" | cut -d: -f6)
  tree="$user_home/clipmill"
  fake="$user_home/fake-bin"
  mkdir -p "$tree" "$fake"
  cp -r scripts "$tree/"
  # dpkg-query says ffmpeg is not installed; apt-get, apt and sudo note that they were called.
  cat > "$fake/dpkg-query" <<'FAKE'
#!/bin/sh
for word in "$@"; do [ "$word" = ffmpeg ] && [ -n "${HIDE_FFMPEG:-}" ] && exit 1; done
exec /usr/bin/dpkg-query "$@"
FAKE
  for tool in apt-get apt sudo; do printf '#!/bin/sh\necho "%s $*" >> "$HOME/called"\nexit 100\n' "$tool" > "$fake/$tool"; done
  chmod 0755 "$fake"/*
  chown -R "$user:" "$tree" "$fake"
  as_user() { runuser -u "$user" -- env -i HOME="$user_home" USER="$user" PATH="$fake:/usr/bin:/bin" LANG=C.UTF-8 "$@"; }
  status=0
  as_user HIDE_FFMPEG=1 "$tree/scripts/install.sh" > "$user_home/out" 2>&1 || status=$?
  [ "$status" -eq 1 ] || { cat "$user_home/out" >&2; echo "install.sh without ffmpeg ended with $status, not 1" >&2; exit 1; }
  grep -qx '  sudo apt install ffmpeg' "$user_home/out" || { cat "$user_home/out" >&2; echo "install.sh printed no apt line" >&2; exit 1; }
  [ ! -e "$user_home/called" ] || { cat "$user_home/called" >&2; echo "install.sh called the package tools" >&2; exit 1; }
  [ ! -e "$user_home/.local" ] && [ ! -e "$tree/build" ] || { echo "install.sh installed or built something" >&2; exit 1; }
  status=0
  as_user "$tree/scripts/deps.sh" --build > "$user_home/out" 2>&1 || status=$?
  [ "$status" -eq 0 ] && [ ! -e "$user_home/called" ] || { cat "$user_home/out" >&2; echo "the check of a complete system ended with $status" >&2; exit 1; }
  # The project's own installer refuses, rather than failing on apt's lock.
  status=0
  as_user HIDE_FFMPEG=1 "$tree/scripts/deps.sh" > "$user_home/out" 2>&1 || status=$?
  [ "$status" -eq 1 ] && [ ! -e "$user_home/called" ] || { cat "$user_home/out" >&2; echo "deps.sh as a user ended with $status" >&2; exit 1; }
else
  echo "Not root: the install as an ordinary user is not checked."
fi
echo "Install check passed."

#!/usr/bin/env bash
# Builds the Debian packages twice and checks that both builds are the same
# byte for byte; checks the programs' hardening, lintian's view of both
# packages and that the symbols package holds the symbols of the programs'
# build ids; installs them with apt;
# then, as an ordinary user it creates, converts a generated clip with
# /usr/bin/clipmill-batch and from the window /usr/bin/clipmill under Xvfb,
# both into that user's videos folder; then purges the package and checks
# that none of its files is left. The machine is left as it was found: the
# package, any package apt brought in for it, the user and its home go.
# Runs as root.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "check-package.sh installs a package: run it as root" >&2; exit 1; }
if dpkg-query -W -f='${db:Status-Abbrev}' clipmill 2>/dev/null | grep -q '^ii'; then
  echo "clipmill is installed already; this check would remove it" >&2
  exit 1
fi

installed() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | sed -n 's/^ii  *//p' | sort; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same commit makes the same packages.
scripts/package.sh
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
deb="build/clipmill_${version}_$(dpkg --print-architecture).deb"
dbgsym_deb="build/clipmill-dbgsym_${version}_$(dpkg --print-architecture).deb"
cp "$deb" "$work/first.deb"
cp "$dbgsym_deb" "$work/first-dbgsym.deb"
scripts/package.sh
cmp "$work/first.deb" "$deb" || { echo "a second build of $deb differs" >&2; exit 1; }
cmp "$work/first-dbgsym.deb" "$dbgsym_deb" || { echo "a second build of $dbgsym_deb differs" >&2; exit 1; }
sha256sum "$deb" "$dbgsym_deb"

# What a Debian maintainer checks: lintian finds nothing the package can fix;
# the programs are hardened. Control flow protection is left out: Debian 12's
# C library start files lack its note, so no program linked here (ls, ffmpeg
# neither) can carry it.
lintian --pedantic --fail-on error,warning,info,pedantic "$deb" "$dbgsym_deb"
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -x "$dbgsym_deb" "$work/dbgsym"
hardening-check --nocfprotection "$work/root/usr/lib/clipmill/clipmill" "$work/root/usr/lib/clipmill/clipmill-batch"

# The programs are stripped, without RUNPATH, and their symbols are in the
# symbols package under their build ids, with the functions named.
build_ids=$(dpkg-deb -f "$dbgsym_deb" Build-Ids)
# (grep reads all it is given: a reader that stops early would fail the
# pipeline as it stands, with pipefail.)
for program in clipmill:RunProgram clipmill-batch:RunBatch; do
  file="$work/root/usr/lib/clipmill/${program%%:*}"
  id=$(readelf -n "$file" | sed -n 's/^ *Build ID: *//p')
  debug="$work/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
  [ -f "$debug" ] || { echo "no symbols for $file (build id $id)" >&2; exit 1; }
  grep -qw "$id" <<<"$build_ids" || { echo "the symbols package does not list build id $id" >&2; exit 1; }
  [ "$(readelf -n "$debug" 2>/dev/null | sed -n 's/^ *Build ID: *//p')" = "$id" ] || { echo "$debug is of another build" >&2; exit 1; }
  readelf -S "$debug" 2>/dev/null | grep '\.debug_info' >/dev/null || { echo "$debug has no debug information" >&2; exit 1; }
  nm -C "$debug" | grep " ${program#*:}(" >/dev/null || { echo "$debug does not name ${program#*:}" >&2; exit 1; }
  sections=$(readelf -S "$file")
  if grep -Eq '\.symtab|\.debug_|\.comment' <<<"$sections"; then echo "$file is not stripped" >&2; exit 1; fi
  grep -q '\.gnu_debuglink' <<<"$sections" || { echo "$file does not link its symbols" >&2; exit 1; }
  if readelf -d "$file" | grep -E 'RUNPATH|RPATH' >/dev/null; then echo "$file has a RUNPATH" >&2; exit 1; fi
done

installed > "$work/before"
user="clipmillcheck$$"
cleanup() {
  local status=$?
  set +e
  if id "$user" >/dev/null 2>&1; then
    # Whatever the user's session still runs was started here.
    for pid in $(pgrep -u "$user"); do kill -KILL "$pid" 2>/dev/null; done
    userdel --remove "$user" 2>/dev/null
  fi
  installed > "$work/after"
  mapfile -t added < <(comm -13 "$work/before" "$work/after")
  [ ${#added[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${added[@]}" >/dev/null
  rm -rf "$work"
  [ "$status" -eq 0 ] && echo "Package check passed." || echo "Package check failed." >&2
  exit "$status"
}
trap cleanup EXIT

# apt's own user reads the package from a folder it may enter.
chmod 0755 "$work"
cp "$deb" "$work/"
cp "$dbgsym_deb" "$work/"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$work/$(basename "$deb")" "$work/$(basename "$dbgsym_deb")" >/dev/null
dpkg -L clipmill clipmill-dbgsym | grep -vx -e "/." -e "" > "$work/files"
for f in /usr/bin/clipmill /usr/bin/clipmill-batch /usr/lib/clipmill/command /usr/lib/clipmill/bin/ffmpeg /usr/lib/clipmill/bin/ffprobe \
  /usr/share/applications/clipmill.desktop /usr/share/man/man1/clipmill.1.gz /usr/share/man/man1/clipmill-batch.1.gz \
  /usr/share/icons/hicolor/scalable/apps/clipmill.svg /usr/share/icons/hicolor/256x256/apps/clipmill.png; do
  [ -e "$f" ] || { echo "missing after install: $f" >&2; exit 1; }
done
# One version: the package's, the programs', the metainfo's release, the manual pages'.
for program in clipmill clipmill-batch; do
  [ "$(/usr/bin/$program --version)" = "$program $version" ] || { echo "$program --version is not $version" >&2; exit 1; }
  zcat "/usr/share/man/man1/$program.1.gz" | grep "^\.TH .* \"Zavo Clipmill $version\" " >/dev/null || { echo "$program.1 is not of $version" >&2; exit 1; }
done
grep -q "<release version=\"$version\" " /usr/share/metainfo/com.zavo.clipmill.metainfo.xml || { echo "the metainfo's release is not $version" >&2; exit 1; }
# Without a display, the window's program prints its usage.
env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/clipmill --help | grep -q '^Usage: clipmill ' || { echo "clipmill --help printed no usage" >&2; exit 1; }
man -w clipmill-batch >/dev/null
# The system's triggers told the menu and the file manager about the program.
grep -q 'application/x-clipmill-list=.*clipmill.desktop' /usr/share/applications/mimeinfo.cache ||
  { echo "the menu's cache does not offer clipmill for list files" >&2; exit 1; }
grep -q ':\*\.zfl$' /usr/share/mime/globs2 || { echo "the type of list files is not known" >&2; exit 1; }

useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
# The user's desktop names its videos folder as a French one would.
videos="$home/Vidéos"
as_user() {
  runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}
as_user mkdir -p "$home/.config"
as_user sh -c 'echo "XDG_VIDEOS_DIR=\"\$HOME/Vidéos\"" > "$HOME/.config/user-dirs.dirs"'
as_user ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i testsrc=size=320x240:rate=25:duration=1 \
  -f lavfi -i sine=duration=1 -c:v mpeg4 -c:a libmp3lame "$home/clip.avi"
as_user sh -c 'printf "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<list>\r\n  <item>\r\n    <filename>%s/clip.avi</filename>\r\n    <format>0</format>\r\n    <path/>\r\n  </item>\r\n</list>\r\n" "$HOME" > "$HOME/list.zfl"'

as_user sh -c 'cd "$HOME" && /usr/bin/clipmill-batch list.zfl' > "$work/batch.out" ||
  { cat "$work/batch.out" >&2; echo "clipmill-batch failed" >&2; exit 1; }
[ -s "$videos/Clipmill/clip.mp4" ] || { cat "$work/batch.out" >&2; echo "clipmill-batch wrote no $videos/Clipmill/clip.mp4" >&2; exit 1; }

# The window opens the list given on its command line; a click on Convert
# converts its item, beside the first output, and the end message comes up.
# A termination signal then ends the program with 128 + 15.
cat > "$work/window.sh" <<'SCRIPT'
#!/bin/bash
set -u
/usr/bin/clipmill "$HOME/list.zfl" &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Zavo Clipmill$' | head -1)
if [ -n "$window" ]; then
  sleep 1
  xdotool mousemove --window "$window" 200 60 click 1
  for _ in $(seq 1200); do
    [ -s "$1" ] && [ "$(xdotool search --onlyvisible --name '^Zavo Clipmill$' | wc -l)" -ge 2 ] && break
    sleep 0.1
  done
fi
kill -TERM "$pid"
wait "$pid"
echo "ended with $?"
SCRIPT
chmod 0755 "$work/window.sh"
output="$videos/Clipmill/clip_2.mp4"
ending=$(as_user timeout -k 10 300 xvfb-run -a -s "-screen 0 1280x1024x24" "$work/window.sh" "$output" 2>"$work/window.err" | tail -1) || true
[ "$ending" = "ended with 143" ] || { cat "$work/window.err" >&2; echo "the window: ${ending:-no end}" >&2; exit 1; }
[ -s "$output" ] || { echo "the window wrote no $output" >&2; exit 1; }

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq clipmill clipmill-dbgsym >/dev/null
mapfile -t remaining < <(while IFS= read -r path; do if [ -L "$path" ] || [ -e "$path" ]; then echo "$path"; fi; done < "$work/files")
# Folders that other packages share stay; nothing else may.
owned=$(dpkg-query -S "${remaining[@]}" 2>/dev/null | sed 's/^.*: //' || true)
left=0
for path in "${remaining[@]}"; do
  if [ -L "$path" ] || [ ! -d "$path" ] || ! grep -qxF -- "$path" <<<"$owned"; then
    echo "left after purge: $path" >&2
    left=1
  fi
done
[ "$left" -eq 0 ]
if grep -q clipmill /usr/share/applications/mimeinfo.cache /usr/share/mime/globs2; then
  echo "the desktop's caches still list the program after purge" >&2
  exit 1
fi

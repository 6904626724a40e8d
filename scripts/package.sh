#!/usr/bin/env bash
# Builds the Debian packages build/clipmill_VERSION_ARCH.deb and its symbols
# build/clipmill-dbgsym_VERSION_ARCH.deb from a Release build of the two
# programs, made with Debian's build flags (hardened, with debug symbols):
# the program folder in /usr/lib/clipmill, launchers in /usr/bin, the menu
# entry, the list files' type, the icons, the metainfo, the manual pages and
# the copyright. The system's triggers refresh the desktop's caches, so the
# package has no maintainer scripts. The same commit gives the same packages,
# byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

# Every date in the packages is the last commit's.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || stat -c %Y CMakeLists.txt)
fi
export SOURCE_DATE_EPOCH
# Debian's flags, every hardening feature of this release on. Given to CMake
# on every run, so that a build folder made before without them takes them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLIPMILL_TESTS=OFF -DCLIPMILL_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build build --target clipmill clipmill-batch

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
arch=$(dpkg --print-architecture)
maintainer="Zavo <packages@zavo.example>"
deb="build/clipmill_${version}_${arch}.deb"
dbgsym_deb="build/clipmill-dbgsym_${version}_${arch}.deb"
root="$PWD/build/package/root"
dbgsym="$PWD/build/package/dbgsym"
rm -rf build/package "$deb" "$dbgsym_deb"
mkdir -p "$root/DEBIAN" "$dbgsym/DEBIAN"
# Named by component, the install keeps its record apart from the one of a
# per-user install (build/install_manifest.txt), which the uninstall reads.
DESTDIR="$root" cmake --install build --prefix /usr --component Unspecified >/dev/null

# The symbols go to the -dbgsym package, named by each program's build id,
# as Debian's dh_strip does: compressed, and the program keeps a link to them.
programs=("$root/usr/lib/clipmill/clipmill" "$root/usr/lib/clipmill/clipmill-batch")
build_ids=()
for program in "${programs[@]}"; do
  id=$(readelf -n "$program" | sed -n 's/^ *Build ID: *//p')
  [ -n "$id" ] || { echo "$program has no build id" >&2; exit 1; }
  build_ids+=("$id")
  debug="$dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
  mkdir -p "$(dirname "$debug")"
  objcopy --only-keep-debug --compress-debug-sections "$program" "$debug"
  strip --remove-section=.comment --remove-section=.note "$program"
  objcopy --add-gnu-debuglink="$debug" "$program"
done
mkdir -p "$dbgsym/usr/share/doc"
ln -s clipmill "$dbgsym/usr/share/doc/clipmill-dbgsym"

# Links inside /usr are relative, as Debian's rules want.
ln -sfn ../../../bin/ffmpeg "$root/usr/lib/clipmill/bin/ffmpeg"
ln -sfn ../../../bin/ffprobe "$root/usr/lib/clipmill/bin/ffprobe"
gzip -9n "$root"/usr/share/man/man1/*.1
doc="$root/usr/share/doc/clipmill"
mkdir -p "$doc" "$root/usr/share/lintian/overrides"
cp packaging/copyright "$doc/copyright"
cp packaging/lintian-overrides "$root/usr/share/lintian/overrides/clipmill"
# The change log of a package made here, dated by the commit it is made from.
printf 'clipmill (%s) stable; urgency=medium\n\n  * Zavo Clipmill %s.\n\n -- %s  %s\n' \
  "$version" "$version" "$maintainer" "$(date -u -R -d "@$SOURCE_DATE_EPOCH")" | gzip -9n > "$doc/changelog.gz"

# Debian's file modes and owners whatever the umask and the user of the
# build, and the commit's date on every file.
for tree in "$root" "$dbgsym"; do
  find "$tree" -type d -exec chmod 0755 {} +
  find "$tree" -type f -exec chmod 0644 {} +
done
chmod 0755 "${programs[@]}"

# The libraries the programs link, with the versions they need.
mkdir -p build/package/shlibs/debian
printf 'Source: clipmill\n\nPackage: clipmill\nArchitecture: any\n' > build/package/shlibs/debian/control
shlibs=$(cd build/package/shlibs &&
  dpkg-shlibdeps -O "${programs[@]}" | sed -n 's/^shlibs:Depends=//p')

# As dpkg-gencontrol counts it: each file in KiB rounded up, 1 for any other entry.
installed_size() {
  find "$1" -mindepth 1 -path "$1/DEBIAN" -prune -o \( -type f -printf '%s\n' \) -o \( ! -type f -printf 'entry\n' \) |
    awk '{ total += ($1 == "entry") ? 1 : int(($1 + 1023) / 1024) } END { print total }'
}

{
  echo "Package: clipmill"
  echo "Version: $version"
  echo "Architecture: $arch"
  echo "Maintainer: $maintainer"
  echo "Installed-Size: $(installed_size "$root")"
  echo "Depends: $shlibs, ffmpeg"
  echo "Recommends: fonts-lato, fonts-liberation2"
  echo "Section: video"
  echo "Priority: optional"
  echo "Homepage: https://www.zavo.example"
  echo "Description: $(cat packaging/description)"
} > "$root/DEBIAN/control"
# As Debian's tools make the symbols package of a binary one.
{
  echo "Package: clipmill-dbgsym"
  echo "Source: clipmill"
  echo "Version: $version"
  echo "Auto-Built-Package: debug-symbols"
  echo "Architecture: $arch"
  echo "Maintainer: $maintainer"
  echo "Installed-Size: $(installed_size "$dbgsym")"
  echo "Depends: clipmill (= $version)"
  echo "Section: debug"
  echo "Priority: optional"
  echo "Description: debug symbols for clipmill"
  echo "Build-Ids: $(printf '%s\n' "${build_ids[@]}" | sort | tr '\n' ' ' | sed 's/ $//')"
} > "$dbgsym/DEBIAN/control"

for tree in "$root" "$dbgsym"; do
  (cd "$tree" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) > "$tree/DEBIAN/md5sums"
  chmod 0644 "$tree/DEBIAN/control" "$tree/DEBIAN/md5sums"
  find "$tree" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
done

# dpkg-deb sorts the entries and, with --root-owner-group, owns them by root.
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
dpkg-deb --root-owner-group -Zxz --build "$dbgsym" "$dbgsym_deb" >/dev/null
echo "Built $deb and $dbgsym_deb"

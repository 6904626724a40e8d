#!/usr/bin/env bash
# Builds the Debian package build/clipmill_VERSION_ARCH.deb from a Release
# build of the two programs: the program folder in /usr/lib/clipmill,
# launchers in /usr/bin, the menu entry, the list files' type, the icons, the
# metainfo, the manual pages and the copyright. The system's triggers refresh
# the desktop's caches, so the package has no maintainer scripts.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLIPMILL_TESTS=OFF -DCLIPMILL_BENCH=OFF >/dev/null
cmake --build build --target clipmill clipmill-batch

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
arch=$(dpkg --print-architecture)
deb="build/clipmill_${version}_${arch}.deb"
root="$PWD/build/package/root"
rm -rf build/package
mkdir -p "$root/DEBIAN"
# Named by component, the install keeps its record apart from the one of a
# per-user install (build/install_manifest.txt), which the uninstall reads.
DESTDIR="$root" cmake --install build --prefix /usr --component Unspecified --strip >/dev/null

# Links inside /usr are relative, as Debian's rules want.
ln -sfn ../../../bin/ffmpeg "$root/usr/lib/clipmill/bin/ffmpeg"
ln -sfn ../../../bin/ffprobe "$root/usr/lib/clipmill/bin/ffprobe"
gzip -9n "$root"/usr/share/man/man1/*.1
doc="$root/usr/share/doc/clipmill"
mkdir -p "$doc"
cp packaging/copyright "$doc/copyright"
# The change log of a package made here, dated by the commit it is made from.
date=$(date -R -d "@$(git log -1 --format=%ct 2>/dev/null || date +%s)")
printf 'clipmill (%s) stable; urgency=medium\n\n  * Zavo Clipmill %s.\n\n -- Zavo <packages@zavo.example>  %s\n' \
  "$version" "$version" "$date" | gzip -9n > "$doc/changelog.gz"

# Debian's file modes, whatever the umask of the build was.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/lib/clipmill/clipmill" "$root/usr/lib/clipmill/clipmill-batch"

# The libraries the programs link, with the versions they need.
mkdir -p build/package/shlibs/debian
printf 'Source: clipmill\n\nPackage: clipmill\nArchitecture: any\n' > build/package/shlibs/debian/control
shlibs=$(cd build/package/shlibs &&
  dpkg-shlibdeps -O "$root/usr/lib/clipmill/clipmill" "$root/usr/lib/clipmill/clipmill-batch" | sed -n 's/^shlibs:Depends=//p')

{
  echo "Package: clipmill"
  echo "Version: $version"
  echo "Architecture: $arch"
  echo "Maintainer: Zavo <packages@zavo.example>"
  echo "Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)"
  echo "Depends: $shlibs, ffmpeg"
  echo "Recommends: fonts-lato, fonts-liberation2"
  echo "Section: video"
  echo "Priority: optional"
  echo "Homepage: https://www.zavo.example"
  echo "Description: $(cat packaging/description)"
} > "$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "Built $deb"

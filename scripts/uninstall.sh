#!/usr/bin/env bash
# Removes what scripts/install.sh installed, as its build folder recorded it,
# and refreshes the desktop's caches. Converted videos stay where they are.
set -euo pipefail
cd "$(dirname "$0")/.."
manifest="${1:-build/install_manifest.txt}"
[ -f "$manifest" ] || { echo "No install record at $manifest" >&2; exit 1; }
# The record's last line has no line break of its own.
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] && rm -f -- "$file"
done < "$manifest"
# The folders the program brought, if nothing else is left in them.
folder=$(grep -m1 '/lib/clipmill/clipmill$' "$manifest" | sed 's|/clipmill$||' || true)
if [ -n "$folder" ]; then
  # Earlier installs linked convert/ to the videos folder: the link goes, the
  # videos stay.
  if [ -L "$folder/convert" ]; then rm -f -- "$folder/convert"; fi
  rmdir --ignore-fail-on-non-empty "$folder/bin" "$folder/convert" "$folder" 2>/dev/null || true
  share="${folder%/lib/clipmill}/share"
  # The folders below share/ that only held its files (icon sizes, manual
  # section); the type database keeps its folder to be rebuilt below.
  while IFS= read -r dir; do
    while [ "$dir" != "$share" ] && rmdir -- "$dir" 2>/dev/null; do dir=${dir%/*}; done
  done < <(grep "^$share/" "$manifest" | grep -v "^$share/mime/" | sed 's|/[^/]*$||' | sort -ru)
  if command -v update-desktop-database >/dev/null && [ -d "$share/applications" ]; then
    update-desktop-database -q "$share/applications" || true
  fi
  if command -v update-mime-database >/dev/null && [ -d "$share/mime" ]; then
    update-mime-database "$share/mime" >/dev/null || true
  fi
  if command -v gtk-update-icon-cache >/dev/null && [ -f "$share/icons/hicolor/icon-theme.cache" ]; then
    gtk-update-icon-cache -q -t -f "$share/icons/hicolor" 2>/dev/null || true
  fi
fi
echo "Uninstalled."

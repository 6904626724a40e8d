#!/usr/bin/env bash
# Removes what scripts/install.sh installed, as its build folder recorded it.
# Converted videos stay where they are.
set -euo pipefail
cd "$(dirname "$0")/.."
manifest="${1:-build/install_manifest.txt}"
[ -f "$manifest" ] || { echo "No install record at $manifest" >&2; exit 1; }
while IFS= read -r file; do
  [ -n "$file" ] && rm -f -- "$file"
done < "$manifest"
# The folders the program brought, if nothing else is left in them.
folder=$(grep -m1 '/lib/clipmill/clipmill$' "$manifest" | sed 's|/clipmill$||')
if [ -n "$folder" ]; then
  rmdir --ignore-fail-on-non-empty "$folder/bin" "$folder/convert" "$folder" 2>/dev/null || true
  share="${folder%/lib/clipmill}/share"
  command -v update-desktop-database >/dev/null && update-desktop-database -q "$share/applications" || true
  command -v update-mime-database >/dev/null && update-mime-database "$share/mime" >/dev/null || true
fi
echo "Uninstalled."

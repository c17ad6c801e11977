#!/usr/bin/env bash
# Installs the free viewer's desktop entry and the document types it opens
# for the current user: a .desktop file that runs the viewer and the
# shared-mime-info types of .tkd, .tkf and .tkc, into $XDG_DATA_HOME
# (default ~/.local/share). Running it again replaces what it installed.
#
#   install-desktop.sh [PROGRAM]     PROGRAM defaults to the release build's
set -euo pipefail
source "$(dirname "$0")/env.sh"
program=${1:-$root/build/release/bin/amberly}
resources="$root/src/bin/amberly/resources"
data=${XDG_DATA_HOME:-$HOME/.local/share}
mkdir -p "$data/applications" "$data/mime/packages"
# The program's path becomes one quoted argument of Exec; a path with a
# character that the desktop entry format would take as syntax is refused
# rather than escaped.
case "$program" in
  *[\\\"\`\$\|\&]* | *$'\n'*)
    echo "install-desktop: the program's path holds a character a desktop entry cannot carry: $program" >&2
    exit 1 ;;
esac
sed -e "s|^Exec=amberly |Exec=\"$program\" |" \
  "$resources/tarnwick-amberly.desktop" > "$data/applications/tarnwick-amberly.desktop"
cp "$resources/tarnwick-amberly.xml" "$data/mime/packages/tarnwick-amberly.xml"
update-mime-database "$data/mime"
if command -v update-desktop-database > /dev/null; then
  update-desktop-database "$data/applications"
fi
desktop-file-validate "$data/applications/tarnwick-amberly.desktop"
echo "install-desktop: the viewer opens .tkd, .tkf and .tkc files for $(id -un) ($data)"

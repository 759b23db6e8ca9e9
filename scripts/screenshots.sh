#!/usr/bin/env bash
# Rebuilds the default configuration and refreshes the screenshots under docs/ from the app's
# headless UI tests (the tests write their frames into $AMPACITY_DOCS_DIR), README's main menu
# pictures from the executable with the options README documents, and the widget gallery's
# pages from the app's --gallery modes.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
AMPACITY_DOCS_DIR="$PWD/docs" ctest --preset default -L app >/dev/null
# README's pictures once more, as README says to draw them: a documents folder holding the
# settings of a user who has accepted the terms, then --device and --screenshot. The UI tests
# check that these are the very files they write.
menu_documents=$(mktemp -d)
trap 'rm -rf "$menu_documents"' EXIT
for language in 1 2; do
  tag=$([ "$language" = 1 ] && echo en || echo es)
  printf '{"TC_Accepted":true,"Toggle_Settings":true,"Measurement":"Standard","Language":%d,"Temperature":"Fahrenheit"}\n' \
    "$language" >"$menu_documents/User_Settings.json"
  build/default/ampacity --device 2x3 --documents "$menu_documents" --screenshot "docs/main-menu-$tag.png"
  build/default/ampacity --device 9x16 --documents "$menu_documents" --screenshot "docs/main-menu-$tag-9x16.png"
done
# The widget gallery's two pages, headless; its 9:16 page at 720 x 1280, the size it has
# always been drawn at (the 9x16 preset is 1080 x 1920).
build/default/ampacity --gallery --screenshot docs/gallery-2x3.png --device 2x3
build/default/ampacity --gallery --screenshot docs/gallery-9x16.png --screen 720x1280
build/default/ampacity --gallery-dialogs --screenshot docs/gallery-dialogs-2x3.png --device 2x3
echo "screenshots written under docs/"

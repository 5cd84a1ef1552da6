#!/usr/bin/env bash
# Checks the desktop files and the Debian package: validators, manual pages, completion,
# then builds the .deb in BUILD_DIR and runs the CLI from the unpacked package.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:?usage: package-check.sh BUILD_DIR}"
build=$(cd "$build" && pwd)

echo "-- desktop entry"
desktop-file-validate dist/org.trackdeck.Trackdeck.desktop
echo "-- AppStream metainfo"
appstreamcli validate --no-net dist/org.trackdeck.Trackdeck.metainfo.xml
echo "-- manual pages"
for page in dist/man/*.1; do
  warnings=$(groff -man -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page: $warnings" >&2
    exit 1
  fi
done
echo "-- bash completion"
bash dist/completion/test_completion.sh
echo "-- zsh completion"
zsh dist/completion/test_completion.zsh

echo "-- package"
rm -f "$build"/trackdeck_*.deb
log=$(cd "$build" && cpack -G DEB 2>&1) || { echo "$log" >&2; exit 1; }
debs=("$build"/trackdeck_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "cpack wrote no single trackdeck_*.deb" >&2
  exit 1
fi
deb=${debs[0]}
dpkg-deb -I "$deb" control
depends=$(dpkg-deb -f "$deb" Depends)
if grep -Eq -- '-dev\b' <<<"$depends"; then
  echo "a development package is a dependency: $depends" >&2
  exit 1
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for file in bin/trackdeck bin/trackdeck-cli lib/trackdeck/trackdeck-labels.so \
  lib/trackdeck/trackdeck-udisks.so lib/trackdeck/trackdeck-convert.so \
  share/applications/org.trackdeck.Trackdeck.desktop share/metainfo/org.trackdeck.Trackdeck.metainfo.xml \
  share/icons/hicolor/16x16/apps/org.trackdeck.Trackdeck.png \
  share/icons/hicolor/scalable/apps/org.trackdeck.Trackdeck.svg \
  share/man/man1/trackdeck.1.gz share/man/man1/trackdeck-cli.1.gz \
  share/bash-completion/completions/trackdeck-cli share/zsh/vendor-completions/_trackdeck-cli \
  share/doc/trackdeck/copyright share/doc/trackdeck/guide.html; do
  [ -f "$root/usr/$file" ] || { echo "the package lacks /usr/$file" >&2; exit 1; }
done
for file in "$root"/usr/bin/* "$root"/usr/lib/trackdeck/*.so; do
  if readelf -d "$file" | grep -Eq 'R(UN)?PATH'; then
    echo "$file carries a run path: $(readelf -d "$file" | grep -E 'R(UN)?PATH')" >&2
    exit 1
  fi
done
# The installed layout: settings in the configuration folder, the module from lib/trackdeck.
export XDG_CONFIG_HOME="$root/config"
"$root/usr/bin/trackdeck-cli" --version
"$root/usr/bin/trackdeck-cli" label --text Trackdeck --png "$root/label.png" >/dev/null
[ -s "$root/label.png" ] || { echo "the unpacked trackdeck-cli drew no label" >&2; exit 1; }
echo "package ok: $(basename "$deb")"

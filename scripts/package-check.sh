#!/usr/bin/env bash
# Checks the desktop files and the Debian package: validators, manual pages, completion,
# then builds the .deb from a copy of the tree in BUILD_DIR/deb, runs lintian on it and the CLI
# from the unpacked package.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:?usage: package-check.sh BUILD_DIR}"
build=$(cd "$build" && pwd)

echo "-- desktop entry"
desktop-file-validate dist/org.trackdeck.Trackdeck.desktop
echo "-- AppStream metainfo"
appstreamcli validate --no-net dist/org.trackdeck.Trackdeck.metainfo.xml
# File managers read the entry, software centres the metainfo: both offer the same types.
entry_types=$(sed -n 's/^MimeType=//p' dist/org.trackdeck.Trackdeck.desktop | tr ';' '\n' | sed '/^$/d' | sort)
info_types=$(sed -n 's|.*<mediatype>\(.*\)</mediatype>.*|\1|p' dist/org.trackdeck.Trackdeck.metainfo.xml | sort)
if [ "$entry_types" != "$info_types" ]; then
  echo "the desktop entry and the metainfo offer different types:" >&2
  diff <(echo "$entry_types") <(echo "$info_types") >&2
  exit 1
fi
# By shared-mime-info's own names: an alias or a misspelling matches no file.
for type in $entry_types; do
  [ -f "/usr/share/mime/$type.xml" ] || { echo "no such MIME type in shared-mime-info: $type" >&2; exit 1; }
done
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

echo "-- versions"
version=$(sed -n 's/^project(trackdeck VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
packaged=$(dpkg-parsechangelog -S Version)
if [ "${packaged%-*}" != "$version" ]; then
  echo "debian/changelog is at $packaged, the project at $version" >&2
  exit 1
fi
if ! grep -q "<release version=\"$version\"" dist/org.trackdeck.Trackdeck.metainfo.xml; then
  echo "the AppStream metainfo has no release $version" >&2
  exit 1
fi

echo "-- package"
# dpkg-buildpackage writes beside the tree it builds and leaves its work in debian/: it builds a copy
# of the tree, so that the checkout and its parent folder stay as they were. The copy's place is
# the same for every checkout: the distribution's flags name it, and the compiler cache then
# finds what an earlier run compiled.
status=$(git status --porcelain)
out="${TMPDIR:-/tmp}/trackdeck-package"
src="$out/trackdeck-$version"
rm -rf "$out"
mkdir -p "$src"
git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --ignore-failed-read -cf - | tar -xf - -C "$src"
# The same compiler cache as the other builds, with paths taken relative to the copy. debhelper
# gives the build a home of its own, so the cache and its settings are named outright.
if [ -d /usr/lib/ccache ]; then
  export PATH=/usr/lib/ccache:$PATH CCACHE_BASEDIR=$src CCACHE_DIR=$(ccache -k cache_dir)
  CCACHE_CONFIGPATH=$(ccache -sv | sed -n 's/^Config file: *//p')
  export CCACHE_CONFIGPATH
fi
start=$SECONDS
if ! (cd "$src" && DEB_BUILD_OPTIONS="nocheck noautodbgsym parallel=$(nproc)" dpkg-buildpackage -us -uc -b) \
  >"$out/build.log" 2>&1; then
  tail -n 60 "$out/build.log" >&2
  exit 1
fi
echo "dpkg-buildpackage took $((SECONDS - start)) s"
if [ "$(git status --porcelain)" != "$status" ]; then
  echo "the package build changed the checkout:" >&2
  git status --short >&2
  exit 1
fi
debs=("$out"/trackdeck_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "dpkg-buildpackage wrote no single trackdeck_*.deb" >&2
  exit 1
fi
deb=${debs[0]}
dpkg-deb -I "$deb" control
echo "-- lintian"
lintian --fail-on error,warning --display-info "$deb"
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

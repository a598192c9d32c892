#!/usr/bin/env bash
# deb_test.sh CPACK BUILD_DIR VERSION: builds the .deb, unpacks it into an
# empty root with dpkg -x and checks what it holds; kvistra-cli from the
# unpacked tree must run and name its version.
set -euo pipefail
cpack=$1 build=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Depends
depends=$(dpkg-deb -f "$deb" Depends)
# The window loads its Qt platform plugins at run time: a direct dependency.
for lib in libqt6widgets6 libicu qt6-qpa-plugins; do
  grep -q "$lib" <<<"$depends" || { echo "Depends lacks $lib: $depends"; exit 1; }
done
dpkg -x "$deb" "$work/root"
for f in usr/bin/kvistra usr/bin/kvistra-cli \
         usr/share/applications/se.kvistra.Kvistra.desktop \
         usr/share/metainfo/se.kvistra.Kvistra.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/kvistra.svg \
         usr/share/man/man1/kvistra.1.gz usr/share/man/man1/kvistra-cli.1.gz \
         usr/share/doc/kvistra/copyright; do
  [ -e "$work/root/$f" ] || { echo "missing in the package: $f"; exit 1; }
done
# Manual pages compressed as Debian does (no name, no time stamp), none plain.
for page in "$work"/root/usr/share/man/man1/*; do
  case "$page" in *.gz) ;; *) echo "manual page not compressed: $page"; exit 1 ;; esac
  gzip -t "$page" || { echo "not gzip: $page"; exit 1; }
  [ "$(od -An -tu4 -j4 -N4 "$page" | tr -d ' ')" = 0 ] || { echo "time stamp in $page"; exit 1; }
  gzip -dc "$page" | head -1 | grep -qF "\"Kvistra $version\"" || { echo "title without version $version: $page"; exit 1; }
done
grep -q '^Copyright: ' "$work/root/usr/share/doc/kvistra/copyright" || { echo "copyright file without Copyright"; exit 1; }
# Nothing of the tests is in the package.
if find "$work/root" -name 'tst_*' -o -name 'kvistra-screenshot' | grep -q .; then
  echo "test programs in the package"; exit 1
fi
got=$("$work/root/usr/bin/kvistra-cli" --version)
[ "$got" = "kvistra-cli $version" ] || { echo "kvistra-cli --version: $got"; exit 1; }
echo "$got"

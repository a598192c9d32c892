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
for lib in libqt6widgets6 libicu; do
  grep -q "$lib" <<<"$depends" || { echo "Depends lacks $lib: $depends"; exit 1; }
done
dpkg -x "$deb" "$work/root"
for f in usr/bin/kvistra usr/bin/kvistra-cli \
         usr/share/applications/se.kvistra.Kvistra.desktop \
         usr/share/metainfo/se.kvistra.Kvistra.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/kvistra.svg \
         usr/share/man/man1/kvistra.1 usr/share/man/man1/kvistra-cli.1; do
  [ -e "$work/root/$f" ] || { echo "missing in the package: $f"; exit 1; }
done
# Nothing of the tests is in the package.
if find "$work/root" -name 'tst_*' -o -name 'kvistra-screenshot' | grep -q .; then
  echo "test programs in the package"; exit 1
fi
got=$("$work/root/usr/bin/kvistra-cli" --version)
[ "$got" = "kvistra-cli $version" ] || { echo "kvistra-cli --version: $got"; exit 1; }
echo "$got"

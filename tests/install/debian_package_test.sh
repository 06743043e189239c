#!/bin/sh
# Builds the Debian package into a scratch folder, unpacks it into an empty root and runs the game
# from there: the package must hold everything the game reads.
# usage: debian_package_test.sh CPACK BUILD_DIR VERSION
set -eu
cpack=$1 build=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/battlements_"$version"_*.deb) || fail "no package for version $version"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2-2.0-0' || fail "the package does not depend on SDL2"
dpkg-deb -I "$deb" conffiles | grep -qx '/etc/battlements/battlements-server.conf' || fail "the server's settings are not a conffile"
dpkg-deb -x "$deb" "$work/root"
mkdir "$work/elsewhere"
cd "$work/elsewhere"
[ "$("$work/root/usr/bin/battlements" --version)" = "battlements $version" ] || fail "game --version"
"$work/root/usr/bin/battlements" --headless --scene menu --frames 5 --prefs "$work/prefs.db" >"$work/run.log" 2>&1 \
  || { cat "$work/run.log"; fail "the packaged game did not run its menu"; }
echo "packaged game runs from $work/root"

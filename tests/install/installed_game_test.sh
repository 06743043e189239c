#!/bin/sh
# Installs the build into a scratch prefix, moves the installation elsewhere and runs it from a third
# folder: the game must find its own installed scenes and sounds, not the source tree's.
# usage: installed_game_test.sh CMAKE BUILD_DIR VERSION [LAUNCHER...]
set -eu
cmake=$1 build=$2 version=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
mv "$work/prefix" "$work/moved"
mkdir "$work/elsewhere"
cd "$work/elsewhere"
game=$work/moved/bin/battlements
server=$work/moved/bin/battlements-server
share=$work/moved/share

fail() { echo "FAIL: $*"; exit 1; }

[ "$("$@" "$game" --version)" = "battlements $version" ] || fail "game --version: $("$@" "$game" --version)"
[ "$("$@" "$server" --version)" = "battlements-server $version" ] || fail "server --version"
for f in battlements/scenes/menu.json battlements/config/menus.json battlements/audio/clips.txt \
         battlements/sprites/sprites.txt applications/battlements.desktop icons/hicolor/96x96/apps/battlements.png; do
  [ -f "$share/$f" ] || fail "not installed: share/$f"
done
grep -qx 'Exec=battlements' "$share/applications/battlements.desktop" || fail "desktop entry runs something else"

"$@" "$game" --headless --scene menu --frames 5 --prefs "$work/prefs.db" >"$work/run.log" 2>&1 \
  || { cat "$work/run.log"; fail "the installed game did not run its menu"; }

# Without its installed menu scene the game must fail rather than fall back on the source tree.
rm "$share/battlements/scenes/menu.json"
if "$@" "$game" --headless --scene menu --frames 5 --prefs "$work/prefs.db" >"$work/run.log" 2>&1; then
  fail "the installed game read a menu scene from outside its installation"
fi
echo "installed game runs from $work/moved"

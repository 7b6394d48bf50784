#!/usr/bin/env bash
# Gets this machine ready to cross-build brimfold.exe and run it under Wine
# with no display and no questions asked: installs the mingw-w64 compiler and
# Wine when they are missing and prepares a Wine prefix. Every step is
# skipped when already done. Prints the path of the Wine loader to call;
# everything else goes to stderr.
#
# Honours WINEPREFIX; by default the prefix lives in
# ${XDG_CACHE_HOME:-~/.cache}/brimfold/wine. Wine's own messages while it
# makes the prefix (among them a "failed to open ... syswow64\rundll32.exe"
# that the loader prints whatever WINEDEBUG says, as Debian's wine64 has no
# 32-bit half) go to build/wine_setup.log, shown only when the prefix is
# not made.
set -euo pipefail

export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/brimfold/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"

# Debian 12 ships the 64-bit loader outside PATH; the wine package's
# /usr/bin/wine wrapper nags about wine32 unless WINEDEBUG hides it.
findWine() {
  local candidate
  for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)"; do
    if [[ -n "$candidate" && -x "$candidate" ]]; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}

. "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
. "$(dirname "${BASH_SOURCE[0]}")/quiet.sh"
ensureStepPackages wine

wine=$(findWine)
wineserver="$(dirname "$wine")/wineserver64"
[[ -x "$wineserver" ]] || wineserver=$(command -v wineserver)

mkdir -p "$(dirname "$WINEPREFIX")"
# Two test runs starting together must not both build the prefix.
exec 9>"$WINEPREFIX.lock"
flock 9
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "setup_wine: preparing $WINEPREFIX (half a minute)" >&2
  # Empty overrides for mscoree and mshtml stop wineboot from offering to
  # download Mono and Gecko; without a display no window is tried either.
  makePrefix() {
    env -u DISPLAY -u WAYLAND_DISPLAY WINEDLLOVERRIDES="mscoree,mshtml=" \
      "$wine" wineboot --init || true
    "$wineserver" -w
    [[ -f "$WINEPREFIX/system.reg" ]] || { echo "setup_wine: wineboot did not create $WINEPREFIX"; return 1; }
  }
  quietly "$_quietRoot/build/wine_setup.log" makePrefix >&2
fi
flock -u 9

echo "$wine"

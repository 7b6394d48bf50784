# Source this file (bash) to run Windows console programs under Wine without
# a display: it prepares everything through setup_wine.sh and exports
# WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES and WINE, the loader to call, also
# as BRIMFOLD_WINE for the tests (ctest --preset win):
#   . scripts/wine_env.sh && "$WINE" build/win/brimfold.exe ...
export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/brimfold/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
# Wine refreshes the prefix by itself after a Wine upgrade; keep that quiet
# too.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
WINE=$(bash "$(dirname "${BASH_SOURCE[0]}")/setup_wine.sh") && export WINE BRIMFOLD_WINE=$WINE

#!/usr/bin/env bash
# lintian on the x86-64 and the arm64 .deb: errors (E:) and warnings (W:)
# fail; information (I:) and notes (N:) do not:
#   scripts/package_lintian.sh
# It checks the packages scripts/package_build.sh made, and makes them first
# when they are missing or older than their sources.
. "$(dirname "$0")/packages.sh"
packagesReady

# lintianClean DEB LOG
lintianClean() {
  quietly "$2" lintian --display-info --fail-on none "$1" || fail "lintian did not run"
  if grep -E '^[EW]: ' "$2" >&2; then
    fail "lintian found errors or warnings in $1"
  fi
  echo "lintian $(basename "$1"): no error or warning ($(grep -c '^I: ' "$2" || true) information lines in $2)"
}

one deb "amd64 .deb" "$x86Packages"/brimfold_*_amd64.deb
lintianClean "$deb" "$x86Packages/lintian.log"
one deb "arm64 .deb" "$armBuild"/brimfold_*_arm64.deb
lintianClean "$deb" "$armBuild/lintian.log"
echo "lintian: ${SECONDS} s"

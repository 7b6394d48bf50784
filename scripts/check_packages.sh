#!/usr/bin/env bash
# The package step of ./test, its jobs one after the other, each a script
# that also runs alone:
#   scripts/package_build.sh       builds every package: .deb and .tar.gz for
#                                  x86-64 and arm64, the Windows .zip
#   scripts/package_contents.sh    what each holds; the program run from each
#                                  and from a `cmake --install` prefix; both
#                                  manual pages as man shows them
#   scripts/package_lintian.sh     lintian on both .deb files
#   scripts/package_empty_root.sh  the static programs in an empty root
#   scripts/package_rebuild.sh     a second build in another folder, compared
#                                  byte for byte
#   scripts/check_packages.sh
set -euo pipefail
cd "$(dirname "$0")/.."
for job in build contents lintian empty_root rebuild; do
  scripts/package_$job.sh
done

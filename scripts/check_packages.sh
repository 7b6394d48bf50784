#!/usr/bin/env bash
# The package step of ./test: its jobs, each a script that also runs alone:
#   scripts/package_build.sh       builds every package: .deb and .tar.gz for
#                                  x86-64 and arm64, the Windows .zip
#   scripts/package_contents.sh    what each holds; the program run from each
#                                  and from a `cmake --install` prefix; both
#                                  manual pages as man shows them; every
#                                  link of their Markdown files
#   scripts/package_lintian.sh     lintian on both .deb files
#   scripts/package_empty_root.sh  the static programs in an empty root
#   scripts/package_rebuild.sh     a second build in another folder, compared
#                                  byte for byte
#   scripts/package_release.sh     the release command (scripts/release.sh)
#                                  with these packages, into a folder of its
#                                  own, and sha256sum -c there
#   scripts/check_packages.sh
# Once the packages are built, the other five only read them: they run side
# by side, and their results are shown in the order above once all are done.
# The first failure is shown, and fails the step, after the others ended.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/package_build.sh
jobs=(contents lintian empty_root rebuild release)
declare -A pids=()
for job in "${jobs[@]}"; do
  # Their progress lines and failures go to standard error as they come;
  # what they found, to a file shown in order.
  scripts/package_$job.sh >"build/package_$job.out" </dev/null &
  pids[$job]=$!
done
failed=""
for job in "${jobs[@]}"; do
  status=0
  wait "${pids[$job]}" || status=$?
  cat "build/package_$job.out"
  if ((status != 0)) && [[ -z $failed ]]; then failed=$job; fi
done
[[ -z $failed ]] || { echo "package check failed in scripts/package_$failed.sh" >&2; exit 1; }

#!/usr/bin/env bash
# A release: the five packages side by side in one folder with their
# checksums, checked there with sha256sum -c:
#   scripts/release.sh [DIR]        DIR is dist/ in the checkout unless named
# Run from a checkout on Debian, also Debian under WSL (where it names the
# folder as Windows sees it too). The packages are those of
# scripts/package_build.sh, which installs what the builds need; it runs it
# when they are missing or older than their sources (as the package check
# does), so that a release right after ./test takes the packages ./test
# checked. DIR is made anew: a rerun leaves nothing of the run before. A
# DIR that holds files but no SHA256SUMS is no release folder, and is left
# as it is.
[[ -z ${1:-} ]] || dir=$(realpath -m "$1")
. "$(dirname "$0")/packages.sh"
dir=${dir:-$root/dist}
fail() {
  echo "release failed: $*" >&2
  exit 1
}
packagesReady

if [[ -e $dir ]]; then
  [[ -d $dir ]] || fail "$dir is not a folder"
  [[ -z $(ls -A "$dir") || -f $dir/SHA256SUMS ]] ||
    fail "$dir holds files but no SHA256SUMS: not a release folder, left as it is"
fi

releasePackages

# Made beside DIR and then put in its place, so that DIR never holds half a
# release.
mkdir -p "$(dirname "$dir")"
staging=$(mktemp -d "$(dirname "$dir")/.release.XXXXXX")
trap 'rm -rf "$tmp" "$staging"' EXIT
cp "$deb" "$debArm" "$tarball" "$tarballArm" "$zip" "$staging"
(cd "$staging" && export LC_ALL=C && sha256sum -- * >SHA256SUMS)
chmod 755 "$staging"
rm -rf "$dir"
mv "$staging" "$dir"

cd "$dir"
sha256sum -c SHA256SUMS || fail "sha256sum -c SHA256SUMS failed in $dir"
commit=$(git -C "$root" describe --tags --always --dirty 2>/dev/null || echo "no git checkout")
echo "the release ($commit) is in $dir:"
ls -l --time-style=+ "$dir" | tail -n +2 | awk '{ printf "  %10s  %s\n", $5, $NF }'
# Under WSL, where Windows finds it too.
if command -v wslpath >/dev/null && windowsDir=$(wslpath -w "$dir" 2>/dev/null); then
  echo "in Windows: $windowsDir"
fi
if [[ $commit == *-dirty ]]; then
  echo "note: the checkout has changes not committed; a release is made from a clean checkout of its tag" >&2
fi

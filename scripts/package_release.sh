#!/usr/bin/env bash
# The release command, scripts/release.sh, into a folder of its own here:
# over an earlier release folder it leaves the five packages, each the one
# built, and a SHA256SUMS of their names alone that sha256sum -c passes;
# a folder that is no release folder it refuses and leaves as it was:
#   scripts/package_release.sh
# It takes the packages scripts/package_build.sh made, and makes them first
# when they are missing or older than their sources.
. "$(dirname "$0")/packages.sh"
packagesReady

dist="$tmp/dist"
mkdir "$dist"
# An earlier release, with a file the new one does not have.
echo "stale" >"$dist/brimfold-0.9.0-win64.zip"
(cd "$dist" && sha256sum -- * >SHA256SUMS)
scripts/release.sh "$dist" >"$tmp/release.out" 2>&1 ||
  { cat "$tmp/release.out" >&2; fail "scripts/release.sh $dist failed"; }

releasePackages
packages=("$deb" "$debArm" "$tarball" "$tarballArm" "$zip")
names=$(for f in "${packages[@]}"; do basename "$f"; done | LC_ALL=C sort)
[[ $(LC_ALL=C ls "$dist") == "$(LC_ALL=C sort <<<"$names"$'\nSHA256SUMS')" ]] ||
  fail "the release folder holds: $(ls "$dist" | tr '\n' ' ')"
for f in "${packages[@]}"; do
  cmp -s "$f" "$dist/$(basename "$f")" || fail "$(basename "$f") in the release is not $f"
done
# sha256sum's own format, one line a package, names without a folder.
[[ $(sed -E 's/^[0-9a-f]{64}  //' "$dist/SHA256SUMS") == "$names" ]] ||
  fail "SHA256SUMS is not one line a package in sha256sum's format: $(cat "$dist/SHA256SUMS")"
[[ $(grep -c ': OK$' "$tmp/release.out") == 5 ]] ||
  fail "scripts/release.sh did not show sha256sum -c passing: $(cat "$tmp/release.out")"
(cd "$dist" && sha256sum --quiet --strict -c SHA256SUMS) || fail "sha256sum -c fails in the release folder"

# A folder with files of its own and no SHA256SUMS stays as it was.
mkdir "$tmp/other"
echo "keep" >"$tmp/other/notes.txt"
if scripts/release.sh "$tmp/other" >"$tmp/other.out" 2>&1; then
  fail "scripts/release.sh replaced a folder that was no release folder"
fi
[[ $(ls "$tmp/other") == notes.txt ]] || fail "scripts/release.sh changed a folder that was no release folder"
if git rev-parse --git-dir >/dev/null 2>&1; then
  git check-ignore -q dist/ || fail "git does not ignore dist/"
fi
echo "scripts/release.sh: the five packages and SHA256SUMS in one folder, sha256sum -c passing there, nothing of the run before left"

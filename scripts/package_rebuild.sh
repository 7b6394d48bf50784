#!/usr/bin/env bash
# Builds every package a second time, from a clone in another folder, the
# x86-64 programs without the tests (scripts/package_build.sh
# --without-tests), and compares the programs and packages with those here
# byte for byte, naming any file that differs and the entries that differ
# in it:
#   scripts/package_rebuild.sh
# With changes not committed, the second build comes from a copy of the
# tree as it is; a copy has no history to take the time stamp from, so it
# takes the last commit's, as the first build did. It compares the packages
# scripts/package_build.sh made, and makes them first when they are missing
# or older than their sources.
# The second build's folder, build/second-build-in-another-folder/brimfold,
# is made anew each time, in the same place: the compiler cache
# (scripts/quiet.sh) gives it back the objects it compiled there before
# when their inputs are the same, and everything else, links and packages,
# is made again, so the comparison still covers every byte. A cached object
# is never one compiled in the first folder: ccache keys them by full path.
. "$(dirname "$0")/packages.sh"
packagesReady

second="$root/build/second-build-in-another-folder/brimfold"
rm -rf "$second"
mkdir -p "$(dirname "$second")"
if ! git rev-parse --git-dir >/dev/null 2>&1; then
  source="a copy of the tree (no git checkout)"
  mkdir "$second"
  tar --exclude=./build -cf - . | tar -xf - -C "$second"
elif [[ -z $(git status --porcelain) ]]; then
  source="a clone of $(git rev-parse --short HEAD)"
  git clone -q "$root" "$second"
  git -C "$second" checkout -q --detach "$(git rev-parse HEAD)"
else
  source="a copy of the tree (changes not committed)"
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
  mkdir "$second"
  git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$second"
fi
"$second/scripts/package_build.sh" --without-tests

# The files the comparison covers: here, then in the second build.
builtFiles() {
  local x86=$1
  echo "$x86/brimfold" "$x86/static/brimfold" "$armBuild/brimfold" "$armBuild/static/brimfold" \
    "$winBuild/brimfold.exe" | tr ' ' '\n'
  ls "$x86Packages"/brimfold*.deb "$x86Packages"/brimfold*.tar.gz "$armBuild"/brimfold*.deb \
    "$armBuild"/brimfold*.tar.gz "$winBuild"/brimfold*.zip
}
here=$(builtFiles "$x86Build")
there=$(cd "$second" && builtFiles build/pkg)
different=()
while read -r file other; do
  cmp -s "$file" "$second/$other" || different+=("$file $other")
done < <(paste -d' ' <(echo "$here") <(echo "$there"))
if ((${#different[@]} > 0)); then
  for pair in "${different[@]}"; do
    read -r file other <<<"$pair"
    echo "differs: $file and the second build's $other ($(cmp "$file" "$second/$other" 2>&1 | sed 's/.* differ: //'))" >&2
    case $file in
      *.deb) diff <(dpkg-deb -c "$file") <(dpkg-deb -c "$second/$other") >&2 || true ;;
      *.tar.gz) diff <(tar -tvzf "$file") <(tar -tvzf "$second/$other") >&2 || true ;;
      *.zip) diff <(cmake -E tar tvf "$file") <(cmake -E tar tvf "$second/$other") >&2 || true ;;
      "$x86Build"/*) echo "  (here the x86-64 program comes from $x86Build, built with the tests: a setting for the tests reaches the program)" >&2 ;;
    esac
  done
  fail "the second build ($source, in $second) gave other bytes"
fi
echo "rebuilt from $source in another folder: $(wc -l <<<"$here") files byte for byte the same"
grep -E '\.(deb|tar\.gz|zip)$' <<<"$here" | xargs sha256sum
echo "packages rebuilt and compared: ${SECONDS} s"

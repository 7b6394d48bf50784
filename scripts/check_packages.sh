#!/usr/bin/env bash
# Builds every package: the Linux .deb and .tar.gz for x86-64 (build/pkg) and
# for arm64 (build/arm64), and the Windows .zip (build/win). Checks what they
# hold and runs the program from each, from a `cmake --install` prefix, and
# the static programs of the .tar.gz files in an empty root (arm64 under
# qemu-user); lintian must find nothing worse than information in either
# .deb. Then builds all of it a second time, from a clone in another folder,
# and compares the two byte for byte:
#   scripts/check_packages.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
. scripts/quiet.sh
ensurePackages g++ cmake make dpkg-dev lintian man-db zip qemu-user qemu-user-static

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "package check failed: $*" >&2
  exit 1
}

# The second build comes from a clone of the commit, or, with changes not
# committed, from a copy of the tree as it is. A copy has no history to take
# the time stamp from, so then both builds take the last commit's.
second="$tmp/second-build-in-another-folder/brimfold"
if ! git rev-parse --git-dir >/dev/null 2>&1; then
  source="a copy of the tree (no git checkout)"
elif [[ -z $(git status --porcelain) ]]; then
  source="a clone of $(git rev-parse --short HEAD)"
else
  source="a copy of the tree (changes not committed)"
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi

# buildPackages SOURCE-DIR: the programs and packages of SOURCE-DIR, built in
# its build/pkg, build/arm64 and build/win. Only what the packages hold is
# built; the test suite's builds are no part of it.
buildPackages() {
  local src=$1 pkg=$1/build/pkg arm=$1/build/arm64 win=$1/build/win
  quietly "$pkg.log" cmake -S "$src" -B "$pkg" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
  quietly "$pkg.log" cmake --build "$pkg" -j2 --target brimfold brimfold_static
  "$src/scripts/build_arm64.sh" "$arm" >/dev/null
  "$src/scripts/build_windows.sh" "$win" >/dev/null
  local dir generators
  for dir in "$pkg" "$arm" "$win"; do
    generators="DEB;TGZ"
    [[ $dir == "$win" ]] && generators=ZIP
    rm -f "$dir"/brimfold*.deb "$dir"/brimfold*.tar.gz "$dir"/brimfold*.zip "$dir"/*.sha256
    quietly "$dir/cpack.log" bash -c 'cd "$1" && cpack -G "$2"' cpack "$dir" "$generators"
  done
}

# The files the comparison covers, relative to a source tree.
builtFiles() {
  (cd "$1" && ls build/pkg/brimfold build/pkg/static/brimfold build/arm64/brimfold \
    build/arm64/static/brimfold build/win/brimfold.exe \
    build/pkg/brimfold*.deb build/pkg/brimfold*.tar.gz build/arm64/brimfold*.deb \
    build/arm64/brimfold*.tar.gz build/win/brimfold*.zip)
}

buildPackages "$root"
echo "packages built: $((SECONDS)) s"

# runInstalled COMMAND...: runs the program for two files of 1000 bytes with a
# fresh HOME and checks the files, the exit status and the log.
runInstalled() {
  local run="$tmp/run.$RANDOM"
  mkdir -p "$run/home" "$run/out"
  HOME="$run/home" "$@" -d "$run/out" -n 2 -s 1000 >"$run/stdout" ||
    fail "$* exited with status $?"
  [[ $(ls "$run/out") == $'sample_1\nsample_2' ]] || fail "$* wrote: $(ls "$run/out")"
  for f in "$run/out"/*; do
    [[ $(stat -c %s "$f") == 1000 ]] || fail "$f is $(stat -c %s "$f") bytes"
  done
  grep -q "^LogPath: $run/home/.logs/brimfold_last.log\$" "$run/stdout" ||
    fail "$* printed no log path"
  [[ -s "$run/home/.logs/brimfold_last.log" ]] || fail "$* left no log"
}

# checkPrefix DIR [RUNNER...]: the same files in a prefix, whichever way it
# was made; RUNNER (qemu) runs a program for another CPU.
checkPrefix() {
  local prefix=$1
  shift
  [[ -x "$prefix/bin/brimfold" ]] || fail "no bin/brimfold in $prefix"
  cmp -s README.md "$prefix/share/doc/brimfold/README.md" ||
    fail "share/doc/brimfold/README.md missing or different in $prefix"
  cmp -s packaging/copyright "$prefix/share/doc/brimfold/copyright" ||
    fail "share/doc/brimfold/copyright missing or different in $prefix"
  zcmp -s packaging/changelog "$prefix/share/doc/brimfold/changelog.Debian.gz" ||
    fail "share/doc/brimfold/changelog.Debian.gz missing or different in $prefix"
  # The manual page as man shows it, with groff's warnings on.
  local page="$prefix/share/man/man1/brimfold.1.gz"
  zcmp -s doc/brimfold.1 "$page" || fail "$page missing or different"
  local shown
  shown=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$tmp/man.err") ||
    fail "man cannot show $page: $(cat "$tmp/man.err")"
  [[ ! -s "$tmp/man.err" ]] || fail "man warns about $page: $(cat "$tmp/man.err")"
  grep -q '^EXIT STATUS' <<<"$shown" || fail "$page shows no EXIT STATUS section"
  # The Japanese page and README, shown as lintian shows pages.
  cmp -s README.ja.md "$prefix/share/doc/brimfold/README.ja.md" ||
    fail "share/doc/brimfold/README.ja.md missing or different in $prefix"
  page="$prefix/share/man/ja/man1/brimfold.1.gz"
  zcmp -s doc/ja/brimfold.1 "$page" || fail "$page missing or different"
  shown=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$tmp/man.err") ||
    fail "man cannot show $page: $(cat "$tmp/man.err")"
  [[ ! -s "$tmp/man.err" ]] || fail "man warns about $page: $(cat "$tmp/man.err")"
  grep -q '^終了ステータス' <<<"$shown" || fail "$page shows no 終了ステータス section"
  runInstalled "$@" "$prefix/bin/brimfold"
}

# isStatic PROGRAM: no program loader and no shared library.
isStatic() {
  ! readelf -l "$1" | grep -q INTERP && ! readelf -d "$1" | grep -q NEEDED
}

# emptyRoot NAME PROGRAM [QEMU]: runs PROGRAM in a folder that holds nothing
# but the program (and qemu-aarch64-static, itself static, for arm64): no
# C library, no loader, no /etc. With HOME=/ the log goes to /.logs. Without
# HOME, the home folder comes from the /etc/passwd put there.
emptyRoot() {
  local name=$1 program=$2 qemu=${3:-} dir run=(/brimfold)
  dir="$tmp/root-$name"
  # Full paths: env -i leaves no PATH.
  local runner=("$(command -v chroot)")
  [[ $(id -u) -eq 0 ]] || runner=("$(command -v unshare)" --map-root-user "${runner[0]}")
  if ! "${runner[@]}" / true 2>/dev/null; then
    echo "$name: the empty-root run skipped (needs root or user namespaces)"
    return 0
  fi
  mkdir "$dir"
  cp "$program" "$dir/brimfold"
  if [[ -n $qemu ]]; then
    cp "$qemu" "$dir/qemu"
    run=(/qemu /brimfold)
  fi
  env -i HOME=/ "${runner[@]}" "$dir" "${run[@]}" -d / -n 1 -s 10 >"$dir.out" 2>&1 ||
    { cat "$dir.out" >&2; fail "$name: the static program failed in an empty root"; }
  [[ $(stat -c %s "$dir/sample_1" 2>/dev/null) == 10 && -s "$dir/.logs/brimfold_last.log" ]] ||
    fail "$name: no sample_1 of 10 bytes or no log in the empty root: $(cat "$dir.out")"
  # Without HOME: the password database of a static glibc reads /etc/passwd.
  rm -rf "$dir/.logs" "$dir/sample_1"
  mkdir -p "$dir/etc" "$dir/home/someone"
  echo "someone:x:$(id -u):$(id -g)::/home/someone:/bin/sh" >"$dir/etc/passwd"
  env -i "${runner[@]}" "$dir" "${run[@]}" -d / -n 1 -s 10 >"$dir.out" 2>&1 ||
    { cat "$dir.out" >&2; fail "$name: the static program failed without HOME"; }
  grep -qx 'LogPath: /home/someone/.logs/brimfold_last.log' "$dir.out" ||
    fail "$name: without HOME, not the home folder of /etc/passwd: $(cat "$dir.out")"
  # A module the static glibc cannot load ("compat" is one): the answer can
  # only come from brimfold reading /etc/passwd itself.
  echo "passwd: compat" >"$dir/etc/nsswitch.conf"
  env -i "${runner[@]}" "$dir" "${run[@]}" -d / -n 1 -s 10 >"$dir.out" 2>&1 ||
    { cat "$dir.out" >&2; fail "$name: the static program failed with passwd: compat"; }
  grep -qx 'LogPath: /home/someone/.logs/brimfold_last.log' "$dir.out" ||
    fail "$name: with passwd: compat, not the home folder of /etc/passwd: $(cat "$dir.out")"
  echo "$name: the static program runs in an empty root, with HOME and without"
}

# checkTarball ARCH TARBALL...: the one .tar.gz of ARCH holds one folder,
# an installed prefix whose program is static and runs in an empty root.
# The arm64 one runs under QEMU (qemu-user), and QEMU_STATIC in the root.
checkTarball() {
  local arch=$1 top
  shift
  (($# == 1)) || fail "expected one $arch .tar.gz, found $*"
  mkdir "$tmp/tgz-$arch"
  tar -xzf "$1" -C "$tmp/tgz-$arch"
  top=("$tmp/tgz-$arch"/*)
  ((${#top[@]} == 1)) || fail "the $arch .tar.gz should hold one folder"
  checkPrefix "${top[0]}" ${QEMU:+"$QEMU"}
  isStatic "${top[0]}/bin/brimfold" || fail "the program in $1 is not static"
  emptyRoot "$arch" "${top[0]}/bin/brimfold" ${QEMU_STATIC:+"$QEMU_STATIC"}
}

# debHolds DEB: the files every .deb holds.
debHolds() {
  local contents path
  contents=$(dpkg-deb -c "$1" | awk '{print $NF}')
  for path in ./usr/bin/brimfold ./usr/share/doc/brimfold/README.md \
    ./usr/share/doc/brimfold/copyright ./usr/share/doc/brimfold/changelog.Debian.gz \
    ./usr/share/man/man1/brimfold.1.gz ./usr/share/man/ja/man1/brimfold.1.gz \
    ./usr/share/doc/brimfold/README.ja.md ./usr/share/lintian/overrides/brimfold; do
    grep -qx -- "$path" <<<"$contents" || fail "$1 lacks $path"
  done
  [[ $(dpkg-deb -f "$1" Package) == brimfold ]] || fail "wrong Package field in $1"
  [[ -n $(dpkg-deb -f "$1" Maintainer) ]] || fail "no Maintainer field in $1"
}

# lintianClean DEB LOG: errors and warnings fail; information (I:) and notes
# (N:) do not.
lintianClean() {
  lintian --display-info --fail-on none "$1" >"$2" 2>&1 ||
    { cat "$2" >&2; fail "lintian did not run"; }
  if grep -E '^[EW]: ' "$2" >&2; then
    fail "lintian found errors or warnings in $1"
  fi
  echo "lintian $(basename "$1"): no error or warning ($(grep -c '^I: ' "$2" || true) information lines in $2)"
}

# The x86-64 packages. The .deb and `cmake --install` hold the dynamic
# program, the .tar.gz the static one.
build=build/pkg
cmake --install "$build" --prefix "$tmp/installed" >/dev/null
checkPrefix "$tmp/installed"

checkTarball x86-64 "$build"/brimfold-*-Linux-x86_64.tar.gz

deb=("$build"/brimfold_*_amd64.deb)
((${#deb[@]} == 1)) || fail "expected one amd64 .deb, found ${deb[*]}"
debHolds "${deb[0]}"
depends=$(dpkg-deb -f "${deb[0]}" Depends)
for lib in libc6 libstdc++6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
dpkg-deb -x "${deb[0]}" "$tmp/deb"
checkPrefix "$tmp/deb/usr"
isStatic "$tmp/deb/usr/bin/brimfold" && fail "the program in ${deb[0]} is static"
lintianClean "${deb[0]}" "$build/lintian.log"

# The arm64 packages, run under qemu-user: the static program as it is, the
# .deb's with Debian's arm64 libraries (package libstdc++6-arm64-cross, which
# the cross compiler brings) in place of an arm64 system's.
qemu=$(command -v qemu-aarch64)
armLibs=/usr/aarch64-linux-gnu
arm=build/arm64
QEMU=$qemu QEMU_STATIC=$(command -v qemu-aarch64-static) \
  checkTarball arm64 "$arm"/brimfold-*-Linux-aarch64.tar.gz

deb=("$arm"/brimfold_*_arm64.deb)
((${#deb[@]} == 1)) || fail "expected one arm64 .deb, found ${deb[*]}"
debHolds "${deb[0]}"
[[ $(dpkg-deb -f "${deb[0]}" Architecture) == arm64 ]] || fail "${deb[0]} is not for arm64"
dpkg-deb -x "${deb[0]}" "$tmp/deb-arm64"
checkPrefix "$tmp/deb-arm64/usr" "$qemu" -L "$armLibs"
isStatic "$tmp/deb-arm64/usr/bin/brimfold" && fail "the program in ${deb[0]} is static"
# Its Depends is written out (dpkg-shlibdeps cannot read arm64 libraries
# here): the amd64 one holds if the arm64 program needs the same library
# versions. The C library's oldest symbols differ by CPU (2.2.5 and 2.17),
# so of glibc only the newest counts.
versionsNeeded() {
  local all
  all=$(objdump -T "$1" | grep -oE '\((GLIBC|GLIBCXX|CXXABI|GCC)_[0-9.]+\)' | tr -d '()' | sort -uV)
  grep -v '^GLIBC_' <<<"$all"
  grep '^GLIBC_' <<<"$all" | tail -1
}
needed=$(versionsNeeded "$tmp/deb-arm64/usr/bin/brimfold")
[[ $needed == *GLIBC_* ]] || fail "no symbol versions read from the arm64 program"
[[ $needed == $(versionsNeeded "$tmp/deb/usr/bin/brimfold") ]] ||
  fail "the arm64 program needs other library versions than the amd64 one"
[[ $(dpkg-deb -f "${deb[0]}" Depends) == "$depends" ]] ||
  fail "the arm64 Depends ($(dpkg-deb -f "${deb[0]}" Depends)) is not the amd64 one ($depends)"
lintianClean "${deb[0]}" "$arm/lintian.log"

# The Windows .zip: the program, README and LICENSE side by side.
zip=(build/win/brimfold-*-win64.zip)
((${#zip[@]} == 1)) || fail "expected one .zip, found ${zip[*]}"
names=$(cmake -E tar tf "${zip[0]}" | grep -v '/$' | sed 's|^[^/]*/||' | LC_ALL=C sort | tr '\n' ' ')
[[ $names == "LICENSE README.ja.md README.md brimfold.exe " ]] || fail "${zip[0]} holds: $names"
# Its text files as Notepad opens them on Windows 8: every line ends in CR
# LF, with no other CR or LF; each README starts with a UTF-8 byte-order
# mark, holds the lines of its source here and nothing else, and opens with
# the section on brimfold.exe.
mkdir "$tmp/zip"
(cd "$tmp/zip" && cmake -E tar xf "$root/${zip[0]}")
for name in LICENSE README.md README.ja.md; do
  file=("$tmp/zip"/*/"$name")
  lf=$(tr -cd '\n' <"${file[0]}" | wc -c)
  cr=$(tr -cd '\r' <"${file[0]}" | wc -c)
  crlf=$(grep -c $'\r$' "${file[0]}" || true)
  ((lf > 0 && lf == cr && lf == crlf)) && [[ $(tail -c 1 "${file[0]}" | od -An -c) == *'\n'* ]] ||
    fail "$name in ${zip[0]} has line ends other than CR LF ($lf LF, $cr CR, $crlf CR LF)"
  if [[ $name == LICENSE ]]; then
    tr -d '\r' <"${file[0]}" | cmp -s - LICENSE || fail "LICENSE in ${zip[0]} is not LICENSE"
    continue
  fi
  [[ $(head -c 3 "${file[0]}") == $'\xEF\xBB\xBF' ]] ||
    fail "$name in ${zip[0]} has no UTF-8 byte-order mark"
  diff <(tail -c +4 "${file[0]}" | tr -d '\r' | LC_ALL=C sort) <(LC_ALL=C sort "$name") >&2 ||
    fail "$name in ${zip[0]} does not hold the lines of $name (differences above)"
  first=$(tr -d '\r' <"${file[0]}" | grep -m1 '^## ')
  [[ $first == *brimfold.exe* ]] ||
    fail "$name in ${zip[0]} opens with \"$first\", not with the section on brimfold.exe"
done
echo "the .zip's texts: CR LF line ends, READMEs with a byte-order mark, each opening on brimfold.exe"
echo "packages checked: $((SECONDS)) s"

# The second build, and the comparison.
mkdir -p "$(dirname "$second")"
if [[ $source == "a clone of"* ]]; then
  git clone -q "$root" "$second"
  git -C "$second" checkout -q --detach "$(git rev-parse HEAD)"
elif [[ $source == *"not committed"* ]]; then
  mkdir "$second"
  git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$second"
else
  mkdir "$second"
  tar --exclude=./build -cf - . | tar -xf - -C "$second"
fi
buildPackages "$second"
different=()
while read -r file; do
  cmp -s "$file" "$second/$file" || different+=("$file")
done < <(builtFiles "$root")
if ((${#different[@]} > 0)); then
  for file in "${different[@]}"; do
    echo "differs: $file ($(cmp "$file" "$second/$file" 2>&1 | sed 's/.* differ: //'))" >&2
    case $file in
      *.deb) diff <(dpkg-deb -c "$file") <(dpkg-deb -c "$second/$file") >&2 || true ;;
      *.tar.gz) diff <(tar -tvzf "$file") <(tar -tvzf "$second/$file") >&2 || true ;;
      *.zip) diff <(cmake -E tar tvf "$file") <(cmake -E tar tvf "$second/$file") >&2 || true ;;
    esac
  done
  fail "the second build ($source, in $second) gave other bytes"
fi
echo "rebuilt from $source in another folder: $(builtFiles "$root" | wc -l) files byte for byte the same"
builtFiles "$root" | grep -E '\.(deb|tar\.gz|zip)$' | (cd "$root" && xargs sha256sum)
echo "packages built twice and checked: ${SECONDS} s"

# Sourced by the jobs of the package check (scripts/package_*.sh): where the
# packages and their programs are, and what more than one job uses.
#
# The x86-64 programs are those of build/test, the Release build that the
# Linux step (scripts/check_linux.sh) makes and tests; their packages go to
# build/pkg. The arm64 ones are in build/arm64, the Windows ones in
# build/win. The second build of scripts/package_rebuild.sh builds the x86-64
# programs without the tests, in build/pkg, as HACKING.md shows it, and
# compares them with these.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
. scripts/deps.sh
. scripts/quiet.sh

x86Build=build/test
x86Packages=build/pkg
armBuild=build/arm64
winBuild=build/win

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "package check failed: $*" >&2
  exit 1
}

# The packages, each matched by one name; "one VAR WHAT FILE...".
one() {
  local var=$1 what=$2
  shift 2
  (($# == 1)) && [[ -e $1 ]] || fail "expected one $what, found $*"
  printf -v "$var" %s "$1"
}

# releasePackages: sets deb, debArm, tarball, tarballArm and zip to the one
# package of each kind, the five files of a release.
releasePackages() {
  one deb "amd64 .deb" "$x86Packages"/brimfold_*_amd64.deb
  one debArm "arm64 .deb" "$armBuild"/brimfold_*_arm64.deb
  one tarball "x86-64 .tar.gz" "$x86Packages"/brimfold-*-Linux-x86_64.tar.gz
  one tarballArm "arm64 .tar.gz" "$armBuild"/brimfold-*-Linux-aarch64.tar.gz
  one zip .zip "$winBuild"/brimfold-*-win64.zip
}

# packagesReady: the jobs check what scripts/package_build.sh made; when a
# package is missing, or older than a file it is made from or than the last
# commit (whose time is the packages' time stamp), it makes them first.
# Jobs that run side by side take turns here, so that only one builds, and
# only one installs what the jobs need.
packagesReady() {
  local lock
  mkdir -p build
  exec {lock}>build/.packages.lock
  flock "$lock"
  ensureStepPackages packages
  _packagesReady
  exec {lock}>&-
}
_packagesReady() {
  local packages oldest f
  shopt -s nullglob
  packages=("$x86Packages"/brimfold*.deb "$x86Packages"/brimfold*.tar.gz "$armBuild"/brimfold*.deb
    "$armBuild"/brimfold*.tar.gz "$winBuild"/brimfold*.zip)
  shopt -u nullglob
  if ((${#packages[@]} == 5)); then
    oldest=${packages[0]}
    for f in "${packages[@]}"; do [[ $f -nt $oldest ]] || oldest=$f; done
    if [[ -z $(find CMakeLists.txt src cmake doc packaging README.md README.ja.md LICENSE \
      -newer "$oldest" -print -quit) ]] &&
      { ! git rev-parse --git-dir >/dev/null 2>&1 ||
        (($(git log -1 --format=%ct) <= $(stat -c %Y "$oldest"))); }; then
      return 0
    fi
  fi
  echo "the packages are missing or older than their sources: building them (scripts/package_build.sh)"
  scripts/package_build.sh
}

# checkPrefix DIR [RUNNER...]: the files of an installed prefix, whichever
# way it was made (the READMEs, the user guides, the copyright file and the
# changelog), the manual pages as man shows them, and a run of its program;
# RUNNER (qemu) runs a program for another CPU.
checkPrefix() {
  local prefix=$1
  shift
  [[ -x "$prefix/bin/brimfold" ]] || fail "no bin/brimfold in $prefix"
  # The Markdown files, each its source but for the links, and every link
  # leading inside the package.
  local doc
  for doc in README.md README.ja.md doc/guide.md doc/ja/guide.md; do
    docsCheck same "$doc" "$prefix/share/doc/brimfold/$doc" ||
      fail "share/doc/brimfold/$doc missing or different in $prefix"
  done
  docsCheck links "$prefix" || fail "links that lead nowhere in $prefix"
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
  # The Japanese page.
  page="$prefix/share/man/ja/man1/brimfold.1.gz"
  zcmp -s doc/ja/brimfold.1 "$page" || fail "$page missing or different"
  checkJapanesePage "$page"
  runInstalled "$@" "$prefix/bin/brimfold"
}

# checkJapanesePage PAGE: the Japanese manual page as man shows it at 80
# columns, as lintian shows pages, with groff's warnings on. Japanese has
# no blanks between its words, so groff breaks a line only at a blank: at
# the one between a number and its counter too ("1 つ", "2 回", "16 進数")
# unless the page joins them with \~. No line may end in a number when the
# next starts with a counter, or in a one-letter name such as N when the
# next goes on in Japanese ("N がいくつでも"); and the NAME line keeps its
# description beside "brimfold -".
checkJapanesePage() {
  local page=$1 shown cut
  shown=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$tmp/man.err") ||
    fail "man cannot show $page: $(cat "$tmp/man.err")"
  [[ ! -s "$tmp/man.err" ]] || fail "man warns about $page: $(cat "$tmp/man.err")"
  grep -q '^終了ステータス' <<<"$shown" || fail "$page shows no 終了ステータス section"
  cut=$(perl -CSD -Mutf8 -ne '
    chomp;
    print "  $previous\n  $_\n"
      if defined $previous &&
         (($previous =~ /(?:^|[\s～、（])[0-9][0-9,.]*$/ &&
           /^\s*(?:つ|回|進数|個|件|バイト|ビット|秒|桁|行|文字|番|倍|時間|分)/) ||
          ($previous =~ /(?:^|[\s、（])[A-Z]$/ && /^\s*[\x{3041}-\x{30FF}\x{4E00}-\x{9FFF}]/));
    $previous = $_;' <<<"$shown")
  [[ -z $cut ]] ||
    fail "$page at 80 columns cuts a counter from its number (join them with \\~):"$'\n'"$cut"
  grep -q '^ *brimfold - [^ ]' <<<"$shown" ||
    fail "$page at 80 columns leaves \"brimfold -\" alone on its line"
}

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

# unpackTarball ARCH: unpacks the one .tar.gz of ARCH (x86-64 or arm64),
# which must hold one folder, an installed prefix; prints its path.
unpackTarball() {
  local arch=$1 tarball top
  case $arch in
    x86-64) one tarball "x86-64 .tar.gz" "$x86Packages"/brimfold-*-Linux-x86_64.tar.gz ;;
    arm64) one tarball "arm64 .tar.gz" "$armBuild"/brimfold-*-Linux-aarch64.tar.gz ;;
  esac
  mkdir "$tmp/tgz-$arch"
  tar -xzf "$tarball" -C "$tmp/tgz-$arch"
  top=("$tmp/tgz-$arch"/*)
  ((${#top[@]} == 1)) || fail "the $arch .tar.gz should hold one folder"
  echo "${top[0]}"
}

# isStatic PROGRAM: no program loader and no shared library.
isStatic() {
  ! readelf -l "$1" | grep -q INTERP && ! readelf -d "$1" | grep -q NEEDED
}

# docsCheck ARG...: the Markdown files of a package, read by the README
# tests' own reader (tests/markdown.h) as tests/docs_check.cpp gives it:
#   docsCheck links ROOT                 every link under ROOT leads inside it
#   docsCheck same SOURCE SHIPPED        SHIPPED is SOURCE but for its links
#   docsCheck same-sections SOURCE SHIPPED  the same, its sections in any order
# The program is the Linux step's build's, brought up to date at its first
# use here (its output in build/test/docs_check.log).
docsCheck() {
  if [[ -z ${_docsCheckBuilt:-} ]]; then
    _buildDocsCheck() {
      [[ -f $x86Build/CMakeCache.txt ]] || cmake --preset tests
      cmake --build --preset tests --target docs_check
    }
    quietly "$x86Build/docs_check.log" _buildDocsCheck || fail "tests/docs_check.cpp does not build"
    _docsCheckBuilt=1
  fi
  "$x86Build/docs_check" "$@"
}

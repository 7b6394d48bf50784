#!/usr/bin/env bash
# Builds the Linux packages (.deb and .tar.gz) in build/pkg, checks what they
# hold and runs the program from each, and from a `cmake --install` prefix;
# lintian must find nothing worse than information in the .deb:
#   scripts/check_packages.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
. scripts/quiet.sh
ensurePackages g++ cmake make dpkg-dev lintian man-db

build=build/pkg
quietly "$build.log" cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
quietly "$build.log" cmake --build "$build" -j2 --target brimfold
rm -f "$build"/brimfold*.deb "$build"/brimfold*.tar.gz
(cd "$build" && cpack -G "DEB;TGZ" >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "package check failed: $*" >&2
  exit 1
}

# Runs the program at $1 for two files of 1000 bytes with a fresh HOME and
# checks the files, the exit status and the log.
runInstalled() {
  local program=$1 run="$tmp/run.$RANDOM"
  mkdir -p "$run/home" "$run/out"
  HOME="$run/home" "$program" -d "$run/out" -n 2 -s 1000 >"$run/stdout" ||
    fail "$program exited with status $?"
  [[ $(ls "$run/out") == $'sample_1\nsample_2' ]] || fail "$program wrote: $(ls "$run/out")"
  for f in "$run/out"/*; do
    [[ $(stat -c %s "$f") == 1000 ]] || fail "$f is $(stat -c %s "$f") bytes"
  done
  grep -q "^LogPath: $run/home/.logs/brimfold_last.log\$" "$run/stdout" ||
    fail "$program printed no log path"
  [[ -s "$run/home/.logs/brimfold_last.log" ]] || fail "$program left no log"
}

# The same files in a prefix, whichever way it was made.
checkPrefix() {
  local prefix=$1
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
  runInstalled "$prefix/bin/brimfold"
}

cmake --install "$build" --prefix "$tmp/installed" >/dev/null
checkPrefix "$tmp/installed"

tgz=("$build"/brimfold-*.tar.gz)
((${#tgz[@]} == 1)) || fail "expected one .tar.gz, found ${tgz[*]}"
mkdir "$tmp/tgz"
tar -xzf "${tgz[0]}" -C "$tmp/tgz"
top=("$tmp/tgz"/*)
((${#top[@]} == 1)) || fail "the .tar.gz should hold one folder"
checkPrefix "${top[0]}"

deb=("$build"/brimfold_*.deb)
((${#deb[@]} == 1)) || fail "expected one .deb, found ${deb[*]}"
contents=$(dpkg-deb -c "${deb[0]}" | awk '{print $NF}')
for path in ./usr/bin/brimfold ./usr/share/doc/brimfold/README.md \
  ./usr/share/doc/brimfold/copyright ./usr/share/doc/brimfold/changelog.Debian.gz \
  ./usr/share/man/man1/brimfold.1.gz ./usr/share/man/ja/man1/brimfold.1.gz \
  ./usr/share/doc/brimfold/README.ja.md ./usr/share/lintian/overrides/brimfold; do
  grep -qx -- "$path" <<<"$contents" || fail ".deb lacks $path"
done
[[ $(dpkg-deb -f "${deb[0]}" Package) == brimfold ]] || fail "wrong Package field"
[[ -n $(dpkg-deb -f "${deb[0]}" Maintainer) ]] || fail "no Maintainer field"
depends=$(dpkg-deb -f "${deb[0]}" Depends)
for lib in libc6 libstdc++6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
dpkg-deb -x "${deb[0]}" "$tmp/deb"
checkPrefix "$tmp/deb/usr"

# Errors and warnings fail; information (I:) and notes (N:) do not.
lintian --display-info --fail-on none "${deb[0]}" >"$build/lintian.log" 2>&1 ||
  { cat "$build/lintian.log" >&2; fail "lintian did not run"; }
if grep -E '^[EW]: ' "$build/lintian.log" >&2; then
  fail "lintian found errors or warnings in ${deb[0]}"
fi

echo "packages: $(cd "$build" && ls brimfold*.deb brimfold*.tar.gz | tr '\n' ' ')"
echo "deb Depends: $depends"
echo "lintian: no error or warning ($(grep -c '^I: ' "$build/lintian.log" || true) information lines in $build/lintian.log)"
echo "packages built and checked: ${SECONDS} s"

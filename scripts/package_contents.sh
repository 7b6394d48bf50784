#!/usr/bin/env bash
# What each package holds, and that it works: a `cmake --install` prefix,
# the .tar.gz and .deb files of x86-64 and arm64 (arm64 under qemu-user, the
# .deb's program with Debian's arm64 libraries) each with the program that
# runs, the READMEs and the user guides (each its source but for the links,
# every link leading to a file and heading in the same package), copyright
# and changelog, and both manual pages as `man --warnings` shows them; the
# .deb fields; the Windows .zip's files, the line ends, marks and first
# section of its texts, and their links:
#   scripts/package_contents.sh
#   scripts/package_contents.sh --links DIR    the links in DIR alone
#   scripts/package_contents.sh --man-ja PAGE  the Japanese manual page
#                                              PAGE alone, as man shows it
# It checks the packages scripts/package_build.sh made, and makes them first
# when they are missing or older than their sources.
[[ ${1:-} != --links ]] || linksIn=$(realpath "$2")
[[ ${1:-} != --man-ja ]] || japanesePage=$(realpath "$2")
. "$(dirname "$0")/packages.sh"
if [[ -n ${linksIn:-} ]]; then
  docsCheck links "$linksIn"
  exit
fi
if [[ -n ${japanesePage:-} ]]; then
  checkJapanesePage "$japanesePage"
  echo "$2: no number cut from its counter at 80 columns"
  exit
fi
packagesReady

# The x86-64 packages. The .deb and `cmake --install` hold the dynamic
# program, the .tar.gz the static one.
cmake --install "$x86Build" --prefix "$tmp/installed" >/dev/null
checkPrefix "$tmp/installed"
echo "cmake --install: the files, the manual pages and the program"

top=$(unpackTarball x86-64)
checkPrefix "$top"
isStatic "$top/bin/brimfold" || fail "the program in the x86-64 .tar.gz is not static"
echo "x86-64 .tar.gz: the files, the manual pages and the static program"

# debHolds DEB: the files every .deb holds.
debHolds() {
  local contents path
  contents=$(dpkg-deb -c "$1" | awk '{print $NF}')
  for path in ./usr/bin/brimfold ./usr/share/doc/brimfold/README.md \
    ./usr/share/doc/brimfold/copyright ./usr/share/doc/brimfold/changelog.Debian.gz \
    ./usr/share/man/man1/brimfold.1.gz ./usr/share/man/ja/man1/brimfold.1.gz \
    ./usr/share/doc/brimfold/README.ja.md ./usr/share/doc/brimfold/doc/guide.md \
    ./usr/share/doc/brimfold/doc/ja/guide.md ./usr/share/lintian/overrides/brimfold; do
    grep -qx -- "$path" <<<"$contents" || fail "$1 lacks $path"
  done
  [[ $(dpkg-deb -f "$1" Package) == brimfold ]] || fail "wrong Package field in $1"
  [[ -n $(dpkg-deb -f "$1" Maintainer) ]] || fail "no Maintainer field in $1"
}

one deb "amd64 .deb" "$x86Packages"/brimfold_*_amd64.deb
debHolds "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
dpkg-deb -x "$deb" "$tmp/deb"
checkPrefix "$tmp/deb/usr"
isStatic "$tmp/deb/usr/bin/brimfold" && fail "the program in $deb is static"
echo "amd64 .deb: the files, the fields, the manual pages and the program"

# The arm64 packages, run under qemu-user: the static program as it is, the
# .deb's with Debian's arm64 libraries (package libstdc++6-arm64-cross, which
# the cross compiler brings) in place of an arm64 system's.
# qemu-user's emulator, else qemu-user-static's (the one ./test installs),
# the same program linked statically.
qemu=$(command -v qemu-aarch64 qemu-aarch64-static | head -n1) || true
[[ -n $qemu ]] || fail "no qemu-aarch64 or qemu-aarch64-static"
top=$(unpackTarball arm64)
checkPrefix "$top" "$qemu"
isStatic "$top/bin/brimfold" || fail "the program in the arm64 .tar.gz is not static"
echo "arm64 .tar.gz: the files, the manual pages and the static program"

one deb "arm64 .deb" "$armBuild"/brimfold_*_arm64.deb
debHolds "$deb"
[[ $(dpkg-deb -f "$deb" Architecture) == arm64 ]] || fail "$deb is not for arm64"
dpkg-deb -x "$deb" "$tmp/deb-arm64"
checkPrefix "$tmp/deb-arm64/usr" "$qemu" -L /usr/aarch64-linux-gnu
isStatic "$tmp/deb-arm64/usr/bin/brimfold" && fail "the program in $deb is static"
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
[[ $(dpkg-deb -f "$deb" Depends) == "$depends" ]] ||
  fail "the arm64 Depends ($(dpkg-deb -f "$deb" Depends)) is not the amd64 one ($depends)"
echo "arm64 .deb: the files, the fields, the manual pages, the program and the library versions it needs"

# The Windows .zip: the program, README and LICENSE side by side, the user
# guides in their folders beside them.
one zip .zip "$winBuild"/brimfold-*-win64.zip
names=$(cmake -E tar tf "$zip" | grep -v '/$' | sed 's|^[^/]*/||' | LC_ALL=C sort | tr '\n' ' ')
[[ $names == "LICENSE README.ja.md README.md brimfold.exe doc/guide.md doc/ja/guide.md " ]] ||
  fail "$zip holds: $names"
# Its text files as Notepad opens them on Windows 8: every line ends in CR
# LF, with no other CR or LF; each README and guide starts with a UTF-8
# byte-order mark; a guide is its source here, and a README holds the lines
# of its source and nothing else and opens with the section on brimfold.exe.
mkdir "$tmp/zip"
(cd "$tmp/zip" && cmake -E tar xf "$root/$zip")
for name in LICENSE README.md README.ja.md doc/guide.md doc/ja/guide.md; do
  file=("$tmp/zip"/*/"$name")
  lf=$(tr -cd '\n' <"${file[0]}" | wc -c)
  cr=$(tr -cd '\r' <"${file[0]}" | wc -c)
  crlf=$(grep -c $'\r$' "${file[0]}" || true)
  ((lf > 0 && lf == cr && lf == crlf)) && [[ $(tail -c 1 "${file[0]}" | od -An -c) == *'\n'* ]] ||
    fail "$name in $zip has line ends other than CR LF ($lf LF, $cr CR, $crlf CR LF)"
  if [[ $name == LICENSE ]]; then
    tr -d '\r' <"${file[0]}" | cmp -s - LICENSE || fail "LICENSE in $zip is not LICENSE"
    continue
  fi
  [[ $(head -c 3 "${file[0]}") == $'\xEF\xBB\xBF' ]] ||
    fail "$name in $zip has no UTF-8 byte-order mark"
  if [[ $name == doc/* ]]; then
    docsCheck same "$name" "${file[0]}" || fail "$name in $zip is not $name but for its links"
    continue
  fi
  docsCheck same-sections "$name" "${file[0]}" ||
    fail "$name in $zip does not hold the sections of $name but for its links (differences above)"
  # awk reads to the end: grep -m1 would leave tr writing into a closed
  # pipe, and pipefail would take its SIGPIPE for a failure.
  first=$(tr -d '\r' <"${file[0]}" | awk '/^## / && !found { print; found = 1 }')
  [[ $first == *brimfold.exe* ]] ||
    fail "$name in $zip opens with \"$first\", not with the section on brimfold.exe"
done
echo "the .zip's texts: CR LF line ends, READMEs and guides with a byte-order mark, each README opening on brimfold.exe"
zipRoot=("$tmp/zip"/*)
docsCheck links "${zipRoot[0]}" || fail "links that lead nowhere in the .zip"
echo "the .zip: every link leads inside it"
echo "package contents checked: ${SECONDS} s"

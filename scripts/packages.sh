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
    if [[ ! -f "$prefix/share/doc/brimfold/$doc" ]] ||
      ! cmp -s <(asText "$doc") <(asText "$prefix/share/doc/brimfold/$doc"); then
      fail "share/doc/brimfold/$doc missing or different in $prefix"
    fi
  done
  checkLinks "$prefix"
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

# asText FILE: a shipped Markdown file as text to compare with its source:
# without the .zip's byte-order mark and CRs, each link reduced to its text,
# and the words that say where a section lies made one, as the packages
# change those and nothing else (cmake/shipped_docs.cmake,
# cmake/zip_texts.cmake).
asText() {
  sed -E '1s/^\xEF\xBB\xBF//; s/\r$//; s/!?\[([^]]*)\]\([^)]*\)/\1/g; s/below|above|下記|上記|後述|前述/(where)/g' "$1"
}

# anchorOf TEXT: the anchor GitHub gives a heading of TEXT: its text as
# shown (links as their text, code marks and HTML tags dropped), in lower
# case, without punctuation but hyphens and underscores, each space a
# hyphen; letters of any script stay.
anchorOf() {
  local LC_ALL=C.UTF-8 text=$1 anchor="" c i
  text=$(sed -E 's/!?\[([^]]*)\]\([^)]*\)/\1/g; s/<[^>]*>//g' <<<"$text")
  text=${text,,}
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    if [[ $c == ' ' ]]; then
      anchor+=-
    elif [[ $c == [-_] || $c != [[:punct:]] ]]; then
      anchor+=$c
    fi
  done
  printf '%s' "$anchor"
}

# markdownLines FILE: the lines of FILE outside fenced code blocks, each as
# "NUMBER<TAB>LINE", without the byte-order mark and CRs.
markdownLines() {
  local LC_ALL=C.UTF-8 n=0 fence="" line
  while IFS= read -r line || [[ -n $line ]]; do
    ((++n))
    ((n > 1)) || line=${line#$'\xEF\xBB\xBF'}
    line=${line%$'\r'}
    if [[ $line =~ ^\ {0,3}(\`\`\`|~~~) ]]; then
      if [[ -z $fence ]]; then fence=${BASH_REMATCH[1]}; elif [[ $fence == "${BASH_REMATCH[1]}" ]]; then fence=""; fi
      continue
    fi
    [[ -n $fence ]] || printf '%s\t%s\n' "$n" "$line"
  done <"$1"
}

# headingsOf FILE: "LINE<TAB>ANCHOR" for each heading of FILE (# headings,
# underlined ones, and <a id> or <a name> marks), a repeated anchor with
# -1, -2 ... as GitHub numbers them.
headingsOf() {
  local -A seen=()
  local n line previous="" previousN=0 text anchor
  while IFS=$'\t' read -r n line; do
    text=""
    if [[ $line =~ ^\ {0,3}#{1,6}[[:space:]]+(.*)$ ]]; then
      text=${BASH_REMATCH[1]}
      text=$(sed -E 's/[[:space:]]+#+[[:space:]]*$//; s/[[:space:]]+$//' <<<"$text")
    elif [[ $line =~ ^\ {0,3}(=+|-+)[[:space:]]*$ && -n $previous && ! $previous =~ ^\ {0,3}([#>*+|-]|[0-9]+\.) ]] &&
      ((previousN == n - 1)); then
      text=$previous
      n=$previousN
    fi
    if [[ -n $text ]]; then
      anchor=$(anchorOf "$text")
      if [[ -n ${seen[$anchor]:-} ]]; then
        printf '%s\t%s\n' "$n" "$anchor-${seen[$anchor]}"
        seen[$anchor]=$((${seen[$anchor]} + 1))
      else
        printf '%s\t%s\n' "$n" "$anchor"
        seen[$anchor]=1
      fi
    fi
    while [[ $line =~ \<a[[:space:]][^\>]*(id|name)=\"([^\"]+)\" ]]; do
      printf '%s\t%s\n' "$n" "${BASH_REMATCH[2]}"
      line=${line#*"${BASH_REMATCH[0]}"}
    done
    [[ -n $text ]] && previous="" || previous=$line
    previousN=$n
  done < <(markdownLines "$1")
}

# linksOf FILE: "LINE<TAB>TEXT<TAB>TARGET" for each link of FILE outside
# code: inline links and images, and reference definitions.
linksOf() {
  local LC_ALL=C.UTF-8 n line rest before passed ticks
  local re='!?\[([^]]*)\]\(<?([^)> ]*)>?( +"[^"]*")?\)'
  while IFS=$'\t' read -r n line; do
    if [[ $line =~ ^\ {0,3}\[([^]]+)\]:[[:space:]]*\<?([^[:space:]\>]+) ]]; then
      printf '%s\t%s\t%s\n' "$n" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
      continue
    fi
    rest=$line
    passed=""
    while [[ $rest =~ $re ]]; do
      before=${rest%%"${BASH_REMATCH[0]}"*}
      rest=${rest#*"${BASH_REMATCH[0]}"}
      passed+=$before
      # Inside a code span when an odd number of backticks comes before it.
      ticks=${passed//[^\`]/}
      ((${#ticks} % 2 == 1)) || printf '%s\t%s\t%s\n' "$n" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
      passed+=${BASH_REMATCH[0]}
    done
  done < <(markdownLines "$1")
}

# checkLinks ROOT: every link in every Markdown file under ROOT, the
# unpacked package, leads inside it: a relative link names a file that is
# there, an anchor (#...) one of the target's headings, and a link within
# its file that says its section lies below (above) leads down (up). Links
# with a scheme (https:) lead out of the package on purpose and are
# counted, not followed. Prints what it checked.
checkLinks() {
  local root files=() file dir n text target path anchor resolved heading where
  root=$(realpath "$1")
  local -A anchors=()
  local bad=() links=0 outside=0
  mapfile -t files < <(find "$root" -type f \( -name '*.md' -o -name '*.markdown' \) | LC_ALL=C sort)
  ((${#files[@]} > 0)) || fail "no Markdown file in $1"
  for file in "${files[@]}"; do
    dir=$(dirname "$file")
    while IFS=$'\t' read -r n text target; do
      ((++links))
      where="${file#"$root"/}:$n: [$text]($target)"
      if [[ $target =~ ^[A-Za-z][A-Za-z0-9+.-]*: ]]; then
        ((++outside))
        continue
      fi
      path=${target%%#*}
      anchor=""
      [[ $target != *'#'* ]] || anchor=${target#*#}
      # Percent escapes, as in %20 or an escaped Japanese anchor.
      path=$(printf '%b' "${path//%/\\x}")
      anchor=$(printf '%b' "${anchor//%/\\x}")
      if [[ -z $path ]]; then
        resolved=$file
      elif [[ $path == /* ]]; then
        bad+=("$where: an absolute path")
        continue
      else
        resolved=$(realpath -m "$dir/$path")
        if [[ $resolved != "$root"/* ]]; then
          bad+=("$where: leads out of the package")
          continue
        elif [[ ! -e $resolved ]]; then
          bad+=("$where: the package holds no ${resolved#"$root"/}")
          continue
        fi
      fi
      [[ -n $anchor ]] || continue
      if [[ $resolved != *.md && $resolved != *.markdown ]]; then
        bad+=("$where: an anchor into ${resolved#"$root"/}, which is not Markdown")
        continue
      fi
      [[ -n ${anchors[$resolved]:-} ]] || anchors[$resolved]=$(headingsOf "$resolved")$'\n'
      heading=$(awk -F'\t' -v a="$anchor" '$2 == a { print $1; exit }' <<<"${anchors[$resolved]}")
      if [[ -z $heading ]]; then
        bad+=("$where: ${resolved#"$root"/} has no heading with the anchor #$anchor")
      elif [[ $resolved == "$file" ]]; then
        if [[ ${text,,} =~ below|下記|後述 ]] && ((heading < n)); then
          bad+=("$where: says below, but its heading is on line $heading, above")
        elif [[ ${text,,} =~ above|上記|前述 ]] && ((heading > n)); then
          bad+=("$where: says above, but its heading is on line $heading, below")
        fi
      fi
    done < <(linksOf "$file")
  done
  if ((${#bad[@]} > 0)); then
    printf '  %s\n' "${bad[@]}" >&2
    fail "links that lead nowhere in $1 (above)"
  fi
  echo "  links: ${#files[@]} Markdown files, $links links, each leads inside the package$( ((outside == 0)) || echo " ($outside with a scheme, not followed)")"
}

#!/usr/bin/env bash
# Regenerates every sample the docs show from real runs of the built
# program: the sessions (a batch run, the menu, the help text, a disk that
# fills up), the bytes a file receives of the progress lines, and the sample
# log with each record's file:line. A sample sits in README.md, README.ja.md,
# doc/guide.md or doc/ja/guide.md between two markers,
#   <!-- sample: NAME -->
#   ```
#   ...
#   ```
#   <!-- /sample -->
# and only the lines between the markers are rewritten:
#   scripts/update_docs.sh              rewrites the samples that differ
#   scripts/update_docs.sh --check      writes nothing; shows a diff and exits
#                                       with status 1 when a sample differs
#                                       but for its records' line numbers
#   scripts/update_docs.sh --root DIR   the docs of the tree DIR (with either)
# A marker with a name the script does not make, or one left open, is an
# error (status 2). The program is BRIMFOLD_BIN, or else ./run's build
# (build/release/brimfold, built first when out of date); with BRIMFOLD_QEMU
# (an arm64 build: qemu-user and its options) it runs under qemu-user. Every run happens in a scratch
# folder laid out as the root, whose path the samples leave out (/home/me,
# /tmp/out); the times in the log show as YYYY/MM/DD HH:MM:SS.uuuuuu. So a
# second run on an unchanged tree changes nothing. A record's file:line is
# written as the program logs it, and --check leaves its line number out,
# which any edit above the log statement moves.
#
# The full disk is a tmpfs of 25 MiB, which the sample's own commands mount
# and unmount, as the README gives them, in a mount namespace of the
# script's own (as root, or in a user namespace). Where neither is allowed,
# that sample is left as it is, and the script says so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
args=("$@")
docsRoot=$root
check=0
while (($# > 0)); do
  case $1 in
    --check) check=1 ;;
    --root)
      (($# > 1)) || { echo "update_docs: --root needs a folder" >&2; exit 2; }
      docsRoot=$(cd "$2" && pwd)
      shift
      ;;
    *)
      echo "usage: scripts/update_docs.sh [--check] [--root DIR]" >&2
      exit 2
      ;;
  esac
  shift
done
docs=(README.md README.ja.md doc/guide.md doc/ja/guide.md)

# The program, built by ./run when none is given. That build is the
# README's own ./run command, as typed but for its /tmp, which is a
# throwaway folder's (the log goes into a throwaway home too); it must
# write its three files.
readmeRun="mkdir -p /tmp/out && ./run -d /tmp/out -n 3 -s 15000000"
if [[ -z ${BRIMFOLD_BIN:-} ]]; then
  buildHome=$(mktemp -d)
  if ! (cd "$root" && HOME=$buildHome bash -c "${readmeRun//\/tmp/$buildHome/tmp}") \
    >/dev/null 2>"$buildHome/err" ||
    [[ $(wc -c <"$buildHome/tmp/out/sample_3") != 15000000 ]]; then
    cat "$buildHome/err" >&2
    rm -rf "$buildHome"
    echo "update_docs: the README's \"$readmeRun\" failed" >&2
    exit 2
  fi
  rm -rf "$buildHome"
  BRIMFOLD_BIN=$root/build/release/brimfold
fi
BRIMFOLD_BIN=$(realpath "$BRIMFOLD_BIN")
export BRIMFOLD_BIN BRIMFOLD_QEMU="${BRIMFOLD_QEMU:-}"

# Into a mount namespace of its own, where the small tmpfs goes; it and all
# it holds vanish with the script.
if [[ -z ${_BRIMFOLD_DOCS_NS:-} ]]; then
  namespace=(unshare --mount --propagation private)
  [[ $(id -u) -eq 0 ]] || namespace=(unshare --map-root-user --mount --propagation private)
  if "${namespace[@]}" true 2>/dev/null; then
    _BRIMFOLD_DOCS_NS=private exec "${namespace[@]}" "$0" "${args[@]}"
  fi
  _BRIMFOLD_DOCS_NS=none
fi

work=$(mktemp -d)
scratch=$work/root
trap 'umount "$scratch/mnt/usb" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/samples" "$work/new"

# documents MODE: reads the documents. MODE "check-markers" only checks the
# markers: a marker with a name the script does not make, one that opens
# inside another or is left open, or a sample that no document shows, is an
# error (status 2). MODE "put-in" writes each document with the samples of
# $work/samples put in to $work/new (the skipped ones left as they are).
names=(batch batch-log menu help progress-bytes full-disk)
skipped=()
documents() {
  (cd "$docsRoot" && perl -CSD - "$1" "$work" "${names[*]}" "${skipped[*]}" "${docs[@]}") <<'PERL' || exit 2
use strict;
use warnings;
my ($mode, $work, $names, $skipped, @docs) = @ARGV;
my %known = map { $_ => 1 } split ' ', $names;
my %skip = map { $_ => 1 } split ' ', $skipped;
my %used;
for my $doc (@docs) {
  open(my $in, "<", $doc) or die "update_docs: $doc: $!\n";
  my ($out, $open, $kept, $line) = ("", undef, "", 0);
  while (<$in>) {
    ++$line;
    if (m{^<!-- sample: (\S+) -->$}) {
      die "update_docs: $doc:$line: a sample begins inside the sample $open\n" if defined $open;
      die "update_docs: $doc:$line: no sample is named $1\n" unless $known{$1};
      ($open, $kept) = ($1, "");
      $used{$1} = 1;
      $out .= $_;
    } elsif (defined $open && m{^<!-- /sample -->$}) {
      if ($mode eq "put-in" && !$skip{$open}) {
        open(my $sample, "<", "$work/samples/$open") or die "update_docs: $open: $!\n";
        local $/;
        $kept = "```\n" . <$sample> . "```\n";
      }
      $out .= $kept . $_;
      $open = undef;
    } elsif (defined $open) {
      $kept .= $_;
    } else {
      $out .= $_;
    }
  }
  die "update_docs: $doc: the sample $open has no end marker\n" if defined $open;
  next unless $mode eq "put-in";
  my $new = "$work/new/" . ($doc =~ s{/}{_}gr);
  open(my $o, ">", $new) or die "update_docs: $new: $!\n";
  print $o $out;
  close($o) or die "update_docs: $new: $!\n";
}
for my $name (sort keys %known) {
  die "update_docs: no document shows the sample $name\n" unless $used{$name};
}
PERL
}
documents check-markers

# A fresh scratch root: /home/me (the home folder) with the empty folder
# /home/me/work, where the sessions start, and /tmp.
fresh() {
  rm -rf "$scratch"
  mkdir -p "$scratch/home/me/work" "$scratch/tmp" "$scratch/mnt"
}

# What a terminal shows of the bytes read: a carriage return takes the
# cursor back to the start of the line and later text covers earlier text;
# blanks at a line's end are not seen. Paths lose the scratch root, log
# records their times.
shown() {
  SCRATCH=$scratch perl -CSD -Mutf8 -e '
    my $scratch = $ENV{SCRATCH};
    local $/;
    my $text = <STDIN>;
    $text =~ s/\Q$scratch\E//g;
    my @out;
    for my $line (split /\n/, $text, -1) {
      my @cells;
      for my $part (split /\r/, $line, -1) {
        my @chars = split //, $part;
        @cells[0 .. $#chars] = @chars;
      }
      (my $seen = join "", map { $_ // " " } @cells) =~ s/ +$//;
      push @out, $seen;
    }
    pop @out if @out && $out[-1] eq "";
    s{^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{6} }{YYYY/MM/DD HH:MM:SS.uuuuuu } for @out;
    print map { "$_\n" } @out;'
}

# A terminal echoes each answer typed at a prompt; piped input is not
# echoed, so each answer goes in after the prompt that asked for it.
# withAnswers ANSWER...: standard input to standard output.
withAnswers() {
  perl -CSDA -Mutf8 -e '
    my @answers = @ARGV;
    my @prompts = ("番号を入力してください:", "作成先ディレクトリのパスを入力してください:",
                   "容量単位を入力してください [B/KB/MB/GB/TB]:", "サイズを入力してください:",
                   "作成個数を入力してください:", "Debug:");
    my $alternatives = join "|", map { quotemeta } @prompts;
    local $/;
    my $text = <STDIN>;
    $text =~ s/($alternatives)/@answers ? "$1" . shift(@answers) . "\n" : $1/ge;
    die "update_docs: answers left over: @answers\n" if @answers;
    print $text;' "$@"
}

# The shell of the session, before each command, which is its last line:
# brimfold is the program, run under the emulator and its options (word by
# word) when there is one; ls lists in columns as on a terminal; and $? is
# the status of the step before, "$1".
session='brimfold() {
  if [[ -n $BRIMFOLD_QEMU ]]; then
    $BRIMFOLD_QEMU -0 brimfold "$BRIMFOLD_BIN" "$@"
  else
    (exec -a brimfold "$BRIMFOLD_BIN" "$@")
  fi
}
ls() { command ls -C "$@"; }
(exit "$1")
'

# step COMMAND [ANSWER...]: runs COMMAND as a shell would in the session,
# in /home/me/work of the scratch root, with the answers as its standard
# input, and adds "$ COMMAND" and what the terminal then shows to the
# sample being made. In COMMAND, /tmp, /home and /mnt name the scratch
# root's.
step() {
  local command=$1 real dir
  shift
  real=$command
  for dir in /tmp /home /mnt; do
    real=${real//" $dir"/" $scratch$dir"}
    real=${real//">$dir"/">$scratch$dir"}
  done
  if (($# > 0)); then printf '%s\n' "$@" >"$work/in"; else : >"$work/in"; fi
  local status=0
  (cd "$scratch/home/me/work" &&
    env -i HOME="$scratch/home/me" PATH=/usr/bin:/bin COLUMNS=80 BRIMFOLD_BIN="$BRIMFOLD_BIN" \
      BRIMFOLD_QEMU="$BRIMFOLD_QEMU" bash -c "$session$real" bash "$lastStatus" \
      <"$work/in" >"$work/out" 2>&1) || status=$?
  lastStatus=$status
  printf '$ %s\n' "$command" >>"$work/sample"
  withAnswers "$@" <"$work/out" | shown >>"$work/sample"
}
lastStatus=0

# save NAME: the sample made so far is NAME's; the next one starts empty.
save() {
  mv "$work/sample" "$work/samples/$1"
  lastStatus=0
}

# The batch run of three files, then the log it leaves.
fresh
step "mkdir -p /tmp/out"
step "brimfold -d /tmp/out -n 3 -s 15000000"
save batch
step "cat ~/.logs/brimfold_last.log"
save batch-log

# The menu: a size of 3 MiB, two files, generate, quit.
fresh
step "brimfold" 2 MB 3 3 2 0 q
step "ls"
save menu

fresh
step "brimfold -h"
save help

# What a file receives of the progress lines: a file of a block and a
# part, and one of a whole block, whose empty last block shows too.
fresh
step "mkdir -p /tmp/out"
step "brimfold -d /tmp/out -n 1 -s 15000000 >/tmp/out.txt"
step "tail -n 1 /tmp/out.txt | cat -A"
step "brimfold -d /tmp/out -n 1 -s 10485760 >/tmp/out.txt"
step "tail -n 1 /tmp/out.txt | cat -A"
save progress-bytes

# A disk of 25 MiB, more files than it holds, what is left, and the way
# back.
if [[ $_BRIMFOLD_DOCS_NS == private ]]; then
  fresh
  step "mkdir -p /mnt/usb && mount -t tmpfs -o size=25m tmpfs /mnt/usb"
  step "mkdir /mnt/usb/fill"
  step "brimfold -d /mnt/usb/fill -n 4 -s 10485760"
  step "wc -c /mnt/usb/fill/*"
  step "grep Errer ~/.logs/brimfold_last.log"
  step "rm -r /mnt/usb/fill"
  step "umount /mnt/usb"
  save full-disk
  mountpoint -q "$scratch/mnt/usb" && { echo "update_docs: the sample left /mnt/usb mounted" >&2; exit 2; }
else
  skipped+=(full-disk)
  echo "update_docs: full-disk left as it is: mounting a small tmpfs needs root or user namespaces" >&2
fi

# withoutLines FILE: FILE with each record's line number as LINE.
withoutLines() {
  sed -E 's/^(YYYY\/MM\/DD HH:MM:SS\.uuuuuu [^ :]+\.cpp:)[0-9]+:/\1LINE:/' "$1"
}

documents put-in
status=0
for doc in "${docs[@]}"; do
  new=$work/new/${doc//\//_}
  cmp -s "$docsRoot/$doc" "$new" && continue
  if ((check)); then
    if cmp -s <(withoutLines "$docsRoot/$doc") <(withoutLines "$new"); then
      echo "update_docs: $doc: only records' line numbers differ (scripts/update_docs.sh writes them anew)"
      continue
    fi
    diff -u --label "$doc" --label "$doc (as the program now makes it)" \
      <(withoutLines "$docsRoot/$doc") <(withoutLines "$new") || true
    status=1
  else
    cat "$new" >"$docsRoot/$doc"
    echo "updated $doc"
  fi
done
if ((check && status)); then
  echo "update_docs: the samples above differ from what the program makes; scripts/update_docs.sh rewrites them" >&2
fi
exit "$status"

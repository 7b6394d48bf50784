#!/usr/bin/env bash
# The static programs of the x86-64 and the arm64 .tar.gz, each in a folder
# that holds nothing but the program (and qemu-aarch64-static, itself
# static, for arm64): no C library, no loader, no /etc. Once with HOME=/,
# when the log goes to /.logs; then without HOME, when the home folder
# comes from the /etc/passwd put there, also when nsswitch.conf names a
# module a static glibc cannot load:
#   scripts/package_empty_root.sh
# It needs root or user namespaces (chroot), and says so when it has
# neither. It checks the packages scripts/package_build.sh made, and makes
# them first when they are missing or older than their sources.
. "$(dirname "$0")/packages.sh"
packagesReady

# emptyRoot NAME PROGRAM [QEMU]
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

top=$(unpackTarball x86-64)
emptyRoot x86-64 "$top/bin/brimfold"
top=$(unpackTarball arm64)
emptyRoot arm64 "$top/bin/brimfold" "$(command -v qemu-aarch64-static)"

# Sourced by ./run, ./test and the scripts: installs the Debian packages that
# are missing, all in one apt step.
#   ensurePackages PKG...
# apt's and dpkg's output goes to build/apt.log, shown only when the step
# fails; meanwhile the step shows how far apt has come as every step does
# (scripts/quiet.sh). Recommended packages stay out: most of them are the
# ones Wine recommends for sound, video and graphics, which a console
# program never loads, and the Wine tests pass in a Wine prefix made
# without them.
#   missingPackages PKG...
# prints those of them that are not installed, one a line.

missingPackages() {
  local pkg status
  local -A installed=()
  # One dpkg-query for all of them; it names only the packages it knows.
  while read -r pkg status; do
    [[ $status != installed ]] || installed[$pkg]=1
  done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "$@" 2>/dev/null || true)
  for pkg in "$@"; do
    [[ -n ${installed[$pkg]:-} ]] || echo "$pkg"
  done
}

ensurePackages() {
  local missing=()
  mapfile -t missing < <(missingPackages "$@")
  ((${#missing[@]} == 0)) && return 0
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "need root (or sudo) to install: ${missing[*]}" >&2; return 1; }
    sudo=(sudo)
  fi
  declare -F quietly >/dev/null || . "$(dirname "${BASH_SOURCE[0]}")/quiet.sh"
  local log=$_quietRoot/build/apt.log
  echo "installing: ${missing[*]} (apt's output: ${log})" >&2
  _aptInstall() {
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
      "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
        --no-install-recommends "${missing[@]}"
  }
  quietly "$log" _aptInstall >&2 ||
    { echo "installing ${missing[*]} failed; apt's output is above and in $log" >&2; return 1; }
}

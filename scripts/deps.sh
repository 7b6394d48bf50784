# Sourced by ./run, ./test and the scripts: installs the Debian packages that
# are missing, all in one apt step.
# Usage: ensurePackages pkg...
# apt's and dpkg's output goes to build/apt.log, shown only when the step
# fails; meanwhile the step shows how far apt has come as every step does
# (scripts/quiet.sh). Recommended packages come along: Wine is tried and
# tested with its own.
ensurePackages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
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
      "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
  }
  quietly "$log" _aptInstall >&2 ||
    { echo "installing ${missing[*]} failed; apt's output is above and in $log" >&2; return 1; }
}

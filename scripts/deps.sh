# Installs the Debian packages the build and the tests need, when missing.
# Sourced by ./test and ./play.
SB_PACKAGES="build-essential cmake ninja-build pkg-config git libgtest-dev libgmock-dev \
libbenchmark-dev zlib1g-dev libsdl2-dev libfreetype-dev fonts-ipafont-gothic xvfb xauth \
xdotool imagemagick xdg-utils clang libclang-rt-14-dev"

sb_install_deps() {
  local missing=""
  for p in $SB_PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing="$missing $p"
    fi
  done
  [ -z "$missing" ] && return 0
  echo "Installing:$missing"
  local SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then SUDO="sudo"; else
      echo "error: packages missing ($missing) and neither root nor sudo" >&2; return 1
    fi
  fi
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq || return 1
  # shellcheck disable=SC2086
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing || return 1
}

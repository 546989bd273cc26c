# Installs the Debian packages that are missing. Sourced by ./play and ./test.
#
#   sb_install_deps game   what building and running the game needs (./play)
#   sb_install_deps        that and the test tools as well (./test)

# Compiler, build tools, the libraries the game links, the font of its texts,
# and xdg-open for the launcher's help button.
SB_GAME_PACKAGES="build-essential cmake ninja-build pkg-config zlib1g-dev libsdl2-dev libfreetype-dev \
fonts-ipafont-gothic xdg-utils"

# GoogleTest, Google Benchmark, clang for the fuzz targets, a virtual X server
# and the tools that drive and capture windows under it. The sanitizer runtime
# of clang is added once clang is there (its package carries clang's version).
SB_TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev clang xvfb xauth xdotool imagemagick"

# Prints the names among "$@" that are not installed.
sb_missing_packages() {
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      printf ' %s' "$p"
    fi
  done
}

# Installs the named packages when any is missing.
sb_apt_install() {
  local missing
  missing=$(sb_missing_packages "$@")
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

# Name of the sanitizer and libFuzzer runtime package of the installed clang,
# e.g. libclang-rt-14-dev for clang 14.
sb_clang_runtime_package() {
  local version
  version=$(clang -dumpversion 2>/dev/null) || return 1
  [ -n "$version" ] || return 1
  echo "libclang-rt-${version%%.*}-dev"
}

sb_install_deps() {
  # shellcheck disable=SC2086
  sb_apt_install $SB_GAME_PACKAGES || return 1
  [ "${1:-}" = "game" ] && return 0
  # shellcheck disable=SC2086
  sb_apt_install $SB_TEST_PACKAGES || return 1
  local rt
  rt=$(sb_clang_runtime_package) || { echo "error: clang is not usable after its install" >&2; return 1; }
  sb_apt_install "$rt"
}

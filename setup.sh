#!/bin/sh
# Installs what kelvo needs on a Debian machine: ./setup.sh for building and running the lab,
# ./setup.sh --test for the tests and benchmarks as well, ./setup.sh --web for the lab on a web
# page (Emscripten, and Chromium and node for its tests); --test and --web go together. Run as
# root (or through sudo).
set -e
pkgs="cmake make g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev console-data"
test_kit=""
for arg in "$@"; do
  case "$arg" in
    --test)
      test_kit=1
      pkgs="$pkgs googletest libgtest-dev libbenchmark-dev libglpk-dev glpk-utils libqhull-dev qhull-bin \
            clang xvfb xauth xdotool x11-utils libx11-dev dpkg-dev file" ;;
    --web) pkgs="$pkgs emscripten nodejs chromium" ;;
    *) echo "setup.sh: unknown option $arg (use --test, --web)" >&2; exit 2 ;;
  esac
done
as_root=""
[ "$(id -u)" = 0 ] || as_root="sudo"
updated=""

# Installs those of the named packages that are not installed yet. sudo drops the environment,
# so the non-interactive front end is passed on the command line (console-data would otherwise
# stop at its keymap question).
install() {
  missing=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  if [ -z "$updated" ]; then
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    updated=1
  fi
  $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
}

install $pkgs
if [ -n "$test_kit" ]; then
  # The sanitizer and fuzzer runtimes belong to the clang release installed above; their package
  # carries its major version in the name.
  major=$(clang -dumpversion | cut -d. -f1)
  case "$major" in
    ''|*[!0-9]*) echo "setup.sh: cannot tell clang's version ('$major')" >&2; exit 1 ;;
  esac
  install "libclang-rt-$major-dev"
fi

#!/bin/sh
# Installs what kelvo needs on a Debian machine: ./setup.sh for building and running the lab,
# ./setup.sh --test for the tests and benchmarks as well. Run as root (or through sudo).
set -e
pkgs="cmake make g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev console-data"
if [ "$1" = "--test" ]; then
  pkgs="$pkgs googletest libgtest-dev libbenchmark-dev libglpk-dev glpk-utils libqhull-dev qhull-bin \
        clang libclang-rt-14-dev xvfb xauth xdotool x11-utils libx11-dev"
fi
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
as_root=""
[ "$(id -u)" = 0 ] || as_root="sudo"
export DEBIAN_FRONTEND=noninteractive
$as_root apt-get update -q
$as_root apt-get install -y -q --no-install-recommends $missing

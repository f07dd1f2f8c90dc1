#!/usr/bin/env bash
# Installs the Debian 12 packages that StepView needs to build, run and test.
# Only missing packages are installed; when everything is present this returns at once.
#
#   bash scripts/setup.sh            everything (build, run, tests)
#   bash scripts/setup.sh build run  only the named groups
#   bash scripts/setup.sh bench      what only the benchmarks use, which the other groups
#                                    leave out (gst-launch-1.0 and its X window sink, a video
#                                    player to compare against, a window manager for full
#                                    screen on a virtual display)
set -euo pipefail

declare -A GROUPS_OF=(
  [build]="cmake ninja-build g++ pkg-config qt6-base-dev libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libfontconfig-dev libgtest-dev libbenchmark-dev clang-format dpkg-dev espeak-ng sox"
  [run]="gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
         libgl1-mesa-dri fonts-liberation fontconfig xdg-utils ffmpeg imagemagick"
  [test]="xvfb xauth xdotool x11-utils python3 ffmpeg imagemagick desktop-file-utils appstream clang libclang-rt-14-dev pulseaudio pulseaudio-utils"
  [bench]="gstreamer1.0-tools gstreamer1.0-x mpv openbox"
)

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(build run test)

wanted=()
for group in "${groups[@]}"; do
  if [ -z "${GROUPS_OF[$group]+set}" ]; then
    echo "setup.sh: unknown package group '$group' (known: build run test bench)" >&2
    exit 2
  fi
  # shellcheck disable=SC2206
  wanted+=(${GROUPS_OF[$group]})
done

missing=()
for pkg in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$pkg")
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup.sh: installing ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup.sh: these packages are missing and sudo is not available; install them as root:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo -n)
  # Ask for the password (if any) up front, when there is a terminal to ask on.
  if ! sudo -n true 2>/dev/null; then
    if [ -t 0 ]; then as_root=(sudo); else
      echo "setup.sh: sudo needs a password but there is no terminal; run: sudo apt-get install ${missing[*]}" >&2
      exit 1
    fi
  fi
fi

log=$(mktemp "${TMPDIR:-/tmp}/stepview-setup.XXXXXX")
trap 'rm -f "$log"' EXIT
export DEBIAN_FRONTEND=noninteractive
run_quietly() {
  if ! "$@" >>"$log" 2>&1; then
    cat "$log" >&2
    echo "setup.sh: failed: $*" >&2
    exit 1
  fi
}
run_quietly "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
# Recommended packages are wanted: they bring the Mesa GL drivers and Qt's platform plugins.
run_quietly "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
  -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold \
  "${missing[@]}"
echo "setup.sh: done"

#!/usr/bin/env bash
# Builds StepView, installs stepview1 and stepview2 into c:\cvglim (the folder that stands
# for drive C:, see below), makes a demo lesson library when there is none, and starts
# stepview1 on the current display. stepview1 hands over to stepview2 by itself on a
# 1280 x 1024 screen.
#
#   bash scripts/run.sh [--no-start]
#
# Environment:
#   STEPVIEW_DRIVE_C     folder that stands for drive C: (default
#                        ${XDG_DATA_HOME:-~/.local/share}/stepview/drive_c)
#   STEPVIEW_BUILD_DIR   build folder (default build-release in the source tree)
#   STEPVIEW_JOBS        parallel compile jobs (default: the number of CPUs)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)

start=1
for arg in "$@"; do
  case $arg in
    --no-start) start=0 ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown argument '$arg'" >&2; exit 2 ;;
  esac
done

build=${STEPVIEW_BUILD_DIR:-$repo/build-release}
jobs=${STEPVIEW_JOBS:-$(nproc)}
drive_c=${STEPVIEW_DRIVE_C:-${XDG_DATA_HOME:-$HOME/.local/share}/stepview/drive_c}
mkdir -p "$drive_c"
drive_c=$(cd "$drive_c" && pwd)
export STEPVIEW_DRIVE_C=$drive_c
install_root=$drive_c/cvglim

bash "$here/setup.sh" build run

echo "run.sh: building in $build"
mkdir -p "$build"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSTEPVIEW_BUILD_TESTS=OFF -DSTEPVIEW_BUILD_BENCHMARKS=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; echo "run.sh: configuring failed" >&2; exit 1; }
cmake --build "$build" -j "$jobs" --target stepview1 stepview2 stepview-library

echo "run.sh: installing into $install_root"
cmake --install "$build" --prefix "$install_root" >/dev/null
bash "$here/make-demo-library.sh" --tool "$build/tools/stepview-library" --drive-c "$drive_c"

if [ $start -eq 0 ]; then
  echo "run.sh: installed; start it with: STEPVIEW_DRIVE_C=$drive_c $install_root/stepview1"
  exit 0
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<EOF
run.sh: StepView is built and installed, but there is no display to show it on
(neither DISPLAY nor WAYLAND_DISPLAY is set). Start it from a desktop session with

  STEPVIEW_DRIVE_C=$drive_c $install_root/stepview1

or on a virtual screen, for example

  STEPVIEW_DRIVE_C=$drive_c xvfb-run -a -s "-screen 0 1024x768x24" $install_root/stepview1

or point DISPLAY at a running X server (export DISPLAY=:0) and run bash scripts/run.sh again.
EOF
  exit 3
fi

echo "run.sh: starting stepview1 (library under $install_root)"
exec "$install_root/stepview1"

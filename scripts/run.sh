#!/usr/bin/env bash
# Builds StepView and installs it like a desktop program into ~/.local: the programs
# (stepview1 and stepview2 in libexec/stepview, the launcher stepview and the tools
# stepview-library and stepview-demo-library in bin), the menu entry "StepView" and its
# icon. Makes the demo lesson library under the default drive root when there is none,
# and starts StepView on the current display. stepview1 hands over to stepview2 by itself
# on a 1280 x 1024 screen. The lesson library is data and stays apart from the programs.
#
#   bash scripts/run.sh [--no-start]
#
# Environment:
#   STEPVIEW_PREFIX      install prefix (default ~/.local)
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
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown argument '$arg'" >&2; exit 2 ;;
  esac
done

build=${STEPVIEW_BUILD_DIR:-$repo/build-release}
jobs=${STEPVIEW_JOBS:-$(nproc)}
prefix=${STEPVIEW_PREFIX:-$HOME/.local}
own_drive_c=${STEPVIEW_DRIVE_C:+1}
drive_c=${STEPVIEW_DRIVE_C:-${XDG_DATA_HOME:-$HOME/.local/share}/stepview/drive_c}
mkdir -p "$drive_c" "$prefix"
drive_c=$(cd "$drive_c" && pwd)
prefix=$(cd "$prefix" && pwd)
export STEPVIEW_DRIVE_C=$drive_c

bash "$here/setup.sh" build run

echo "run.sh: building in $build"
mkdir -p "$build"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSTEPVIEW_BUILD_TESTS=OFF -DSTEPVIEW_BUILD_BENCHMARKS=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; echo "run.sh: configuring failed" >&2; exit 1; }
cmake --build "$build" -j "$jobs"

echo "run.sh: installing into $prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
# The desktop finds the new menu entry and icon sooner with these, where present.
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$prefix/share/applications" || true
fi
touch "$prefix/share/icons/hicolor" 2>/dev/null || true

# Earlier installs put the programs into the library folder; they are no longer used there.
for old in stepview1 stepview2 stepview1.desktop stepview2.desktop; do
  if [ -f "$drive_c/cvglim/$old" ]; then
    rm -f "$drive_c/cvglim/$old"
    echo "run.sh: removed the old program file $drive_c/cvglim/$old"
  fi
done

bash "$prefix/bin/stepview-demo-library" --drive-c "$drive_c"

# The commands are found by name only where their folder is on PATH.
bin_dir=$prefix/bin
case ":$PATH:" in
  *":$bin_dir:"* | *":$bin_dir/:"*) ;;
  *)
    shown_bin=$bin_dir
    [ "${bin_dir#"$HOME"/}" != "$bin_dir" ] && shown_bin="\$HOME/${bin_dir#"$HOME"/}"
    cat <<EOF
run.sh: $bin_dir is not on your PATH, so the commands stepview and stepview-library
are not found by name. To add it for your next logins, run

  echo 'export PATH="$shown_bin:\$PATH"' >> ~/.profile

and for this terminal: export PATH="$bin_dir:\$PATH"
EOF
    ;;
esac

launcher=$prefix/bin/stepview
how_to_start="StepView in the application menu, or $launcher"
if [ -n "$own_drive_c" ]; then
  # The menu entry knows nothing of STEPVIEW_DRIVE_C.
  how_to_start="STEPVIEW_DRIVE_C=$drive_c $launcher"
fi

if [ $start -eq 0 ]; then
  echo "run.sh: installed; start it with: $how_to_start"
  exit 0
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<EOF
run.sh: StepView is built and installed, but there is no display to show it on
(neither DISPLAY nor WAYLAND_DISPLAY is set). In a desktop session start

  $how_to_start

or on a virtual screen, for example

  STEPVIEW_DRIVE_C=$drive_c xvfb-run -a -s "-screen 0 1024x768x24" $launcher

or point DISPLAY at a running X server (export DISPLAY=:0) and run bash scripts/run.sh again.
EOF
  exit 3
fi

echo "run.sh: starting StepView (lesson library under $drive_c/cvglim)"
exec "$launcher"

#!/usr/bin/env bash
# Builds the Debian package of StepView with CPack: a Release build in build-package/,
# installing into /usr. The package stepview_<version>_<arch>.deb is written to the source
# tree's top folder (or the folder given with --output). Install it with
#
#   sudo apt install ./stepview_*.deb
#
#   bash scripts/package.sh [--output DIR]
#
# Environment:
#   STEPVIEW_PACKAGE_BUILD_DIR   build folder (default build-package in the source tree)
#   STEPVIEW_JOBS                parallel compile jobs (default: the number of CPUs)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)

output=$repo
while [ $# -gt 0 ]; do
  case $1 in
    --output) output=$2; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "package.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done

build=${STEPVIEW_PACKAGE_BUILD_DIR:-$repo/build-package}
jobs=${STEPVIEW_JOBS:-$(nproc)}

# The build group brings dpkg-dev, whose dpkg-shlibdeps finds the library dependencies.
bash "$here/setup.sh" build

echo "package.sh: building in $build"
mkdir -p "$build" "$output"
output=$(cd "$output" && pwd)
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DSTEPVIEW_BUILD_TESTS=OFF -DSTEPVIEW_BUILD_BENCHMARKS=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; echo "package.sh: configuring failed" >&2; exit 1; }
cmake --build "$build" -j "$jobs"

echo "package.sh: packaging"
rm -f "$build"/package/stepview_*.deb
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/package" >"$build/cpack.log" 2>&1; then
  cat "$build/cpack.log" >&2
  echo "package.sh: cpack failed" >&2
  exit 1
fi
debs=("$build"/package/stepview_*.deb)
if [ ! -f "${debs[0]}" ]; then
  echo "package.sh: cpack made no stepview_*.deb (see $build/cpack.log)" >&2
  exit 1
fi
cp "${debs[@]}" "$output/"
deb=$output/$(basename "${debs[0]}")
echo "package.sh: $deb"
echo "package.sh: install it with: sudo apt install $deb"

#!/usr/bin/env bash
# The Debian package, end to end: builds it with CPack from a built build folder, checks its
# file list and its dependencies with dpkg-deb, unpacks it into a temporary root, starts the
# unpacked launcher without a library (it must show the first-start window) and then
# the unpacked stepview1 on a virtual 1280 x 1024 screen against the demo library: it hands
# over to the unpacked stepview2, whose main menu shows.
#
#   package_test.sh --build DIR --cpack PATH --xvfb-run PATH --startup-test PATH
#                   --drive DIR --artifacts DIR
set -euo pipefail

while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2 ;;
    --cpack) cpack=$2 ;;
    --xvfb-run) xvfb_run=$2 ;;
    --startup-test) startup_test=$2 ;;
    --drive) drive=$2 ;;
    --artifacts) artifacts=$2 ;;
    *) echo "package_test.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift 2
done

problems=0
fail() { echo "FAIL: $*"; problems=$((problems + 1)); }

work=$(mktemp -d "${TMPDIR:-/tmp}/stepview-package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "=== building the package"
if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not build the package"
  exit 1
fi
debs=("$work"/out/stepview_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  ls -l "$work/out"
  echo "FAIL: expected one stepview_*.deb"
  exit 1
fi
deb=${debs[0]}
echo "package: $(basename "$deb")"

echo "=== file list"
dpkg-deb -c "$deb" | tee "$work/contents.txt"
# "-rwxr-xr-x root/root 1234 2024-01-01 00:00 ./usr/bin/stepview": mode and path.
awk '$1 !~ /^d/ { print $1, $6 }' "$work/contents.txt" | sed 's| \./| /|' >"$work/files.txt"
expected=(
  "-rwxr-xr-x /usr/bin/stepview"
  "-rwxr-xr-x /usr/bin/stepview-library"
  "-rwxr-xr-x /usr/bin/stepview-demo-library"
  "-rwxr-xr-x /usr/libexec/stepview/stepview1"
  "-rwxr-xr-x /usr/libexec/stepview/stepview2"
  "-rw-r--r-- /usr/libexec/stepview/libstepview-media.so"
  "-rw-r--r-- /usr/share/applications/stepview.desktop"
  "-rw-r--r-- /usr/share/man/man1/stepview-library.1"
  "-rw-r--r-- /usr/share/metainfo/com.corvanta.stepview.metainfo.xml"
)
for side in 16 24 32 48 64 128 256; do
  expected+=("-rw-r--r-- /usr/share/icons/hicolor/${side}x${side}/apps/stepview.png")
done
for entry in "${expected[@]}"; do
  grep -qxF -- "$entry" "$work/files.txt" || fail "the package lacks '$entry'"
done
# Nothing outside /usr, and only one menu entry.
grep -v ' /usr/' "$work/files.txt" && fail "files outside /usr"
entries=$(grep -c ' /usr/share/applications/' "$work/files.txt" || true)
[ "$entries" -eq 1 ] || fail "$entries menu entries, expected one"

echo "=== control fields"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends | tee "$work/control.txt"
[ "$(dpkg-deb -f "$deb" Package)" = stepview ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
for pkg in libqt6core6 libqt6gui6 libqt6widgets6 libgstreamer1.0-0 libgstreamer-plugins-base1.0-0 \
           gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad \
           gstreamer1.0-libav fonts-liberation; do
  # A name in the list: at its start or after ", ", followed by a version, "," or the end.
  grep -Eq "(^|, )$pkg( \(|,|$)" <<<"$depends" || fail "Depends lacks $pkg"
done

echo "=== unpacked"
root=$work/root
dpkg-deb -x "$deb" "$root"
desktop=$root/usr/share/applications/stepview.desktop
cat "$desktop"
for line in 'Name=StepView' 'Exec="/usr/bin/stepview" %F' 'Icon=stepview'; do
  grep -qxF "$line" "$desktop" || fail "the menu entry lacks '$line'"
done
grep -qE '^Categories=.*Education;' "$desktop" || fail "the menu entry is not in Education"
grep -qE '^Categories=.*Video;' "$desktop" || fail "the menu entry is not in Video"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the menu entry"
fi

# The launcher, unpacked, starts the unpacked stepview1 in its own folder layout. Without a
# library it shows the first-start window (and says so on its error stream), where it waits
# for the user; it is ended once it has said so.
echo "=== first start without a library"
QT_QPA_PLATFORM=offscreen STEPVIEW_DRIVE_C=$work/no-library \
  "$root/usr/bin/stepview" >"$work/first.out" 2>"$work/first.err" </dev/null &
first=$!
for _ in $(seq 1200); do
  grep -q 'first-start window' "$work/first.err" && break
  kill -0 "$first" 2>/dev/null || break
  sleep 0.1
done
kill "$first" 2>/dev/null || true
wait "$first" 2>/dev/null || true
cat "$work/first.err"
grep -q "^stepview1: no lesson library in $work/no-library/cvglim/" "$work/first.err" ||
  fail "the unpacked stepview1 did not show the first-start window"

echo "=== the unpacked programs on a virtual screen"
"$xvfb_run" -a -n 210 -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" \
  python3 "$startup_test" --screen 1280x1024 --programs "$root/usr/libexec/stepview" \
    --builds stepview1 --drive "$drive" --artifacts "$artifacts" ||
  fail "the unpacked stepview1 did not end up showing the main menu"

if [ $problems -ne 0 ]; then
  echo "package_test.sh: $problems problem(s)"
  exit 1
fi
echo "package_test.sh: the package is as expected"

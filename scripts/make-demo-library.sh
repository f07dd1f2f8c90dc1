#!/usr/bin/env bash
# Makes a demo lesson library for StepView: an index with the home lesson A-0 and a dozen
# salsa footwork lessons, a picture and a short video for each, and the user documentation
# c:\cvglim\readme.txt. The media are drawn here with ImageMagick and ffmpeg.
#
#   bash scripts/make-demo-library.sh [--tool PATH] [--drive-c DIR] [--force-readme]
#
#   --tool PATH    the stepview-library executable (default: $STEPVIEW_LIBRARY_TOOL, then
#                  the one beside this script where it is installed as
#                  stepview-demo-library, then stepview-library on PATH, then
#                  build/tools/stepview-library)
#   --drive-c DIR  the folder that stands for drive C: (default: $STEPVIEW_DRIVE_C, then
#                  ${XDG_DATA_HOME:-~/.local/share}/stepview/drive_c, as the program does)
#
# When the library already has an index nothing is changed (the readme is written if missing).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)

tool=${STEPVIEW_LIBRARY_TOOL:-}
drive_c=${STEPVIEW_DRIVE_C:-}
while [ $# -gt 0 ]; do
  case $1 in
    --tool) tool=$2; shift 2 ;;
    --drive-c) drive_c=$2; shift 2 ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "make-demo-library.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
if [ -z "$tool" ]; then
  if [ -x "$here/stepview-library" ]; then tool=$here/stepview-library
  elif command -v stepview-library >/dev/null 2>&1; then tool=$(command -v stepview-library)
  else tool=$repo/build/tools/stepview-library; fi
fi
if [ ! -x "$tool" ]; then
  echo "make-demo-library.sh: stepview-library not found at '$tool'; build it first" \
       "(cmake --build build --target stepview-library) or pass --tool PATH" >&2
  exit 2
fi
[ -n "$drive_c" ] || drive_c=${XDG_DATA_HOME:-$HOME/.local/share}/stepview/drive_c
mkdir -p "$drive_c"
export STEPVIEW_DRIVE_C
STEPVIEW_DRIVE_C=$(cd "$drive_c" && pwd)
install_root=$STEPVIEW_DRIVE_C/cvglim

font=/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf
font_regular=/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf
for f in "$font" "$font_regular"; do
  [ -r "$f" ] || { echo "make-demo-library.sh: font $f missing (package fonts-liberation)" >&2; exit 2; }
done
for cmd in ffmpeg convert; do
  command -v $cmd >/dev/null 2>&1 || {
    echo "make-demo-library.sh: $cmd missing; install the packages ffmpeg and imagemagick" \
         "(sudo apt install ffmpeg imagemagick, or bash scripts/setup.sh in the source tree)" >&2
    exit 2; }
done

# ---------------------------------------------------------------------------------------
# The user documentation, opened from the information screen's Read Docs button.
write_readme() {
  mkdir -p "$install_root"
  cat >"$install_root/readme.txt" <<'EOF'
Corvanta Dezod Glimmet v2.01 - StepView
Salsa footwork lessons on your own computer
===========================================

StepView plays short video lessons of salsa footwork. Every lesson has a code (the
home lesson is A-0), a one-line description, a picture and a video.

Two programs are installed side by side: stepview1 for screens of 1024 x 768 pixels
and stepview2 for 1280 x 1024. Start StepView from your application menu (or start
either one): it measures your screen and hands over to the other when that one suits
your screen better. Screens smaller than
1024 x 768 are not supported; the main menu then shows a message, and a click on the
message closes the program.

MAIN MENU
---------
  View Lessons  (key V)   opens the lesson viewer
  Get Lessons   (key G)   opens the information screen
  Quit          (key Q)   closes the program

Click a line of the menu or press its key.

LESSON VIEWER
-------------
On the right you see the picture, code and description of the selected lesson and
the list of all lessons. Click a lesson code in the list (or move through the list
with the arrow keys and press Enter) to choose a lesson. The large area on the left
shows the lesson's picture and, when you play it, its video.

The buttons along the bottom, from left to right:
  Main Menu       back to the main menu
  Last Lesson     the previous lesson in the list
  Next Lesson     the next lesson in the list
  Play Lesson     play the video of the selected lesson
  Pause Lesson    pause the video; Pause Off continues it
  Stop Lesson     stop the video and show the lesson's picture again
  Sound Off       switch the sound off; Sound On switches it on again
  Rotate One      repeat the current lesson until you stop it (Exit Rotate ends it)
  Rotate All      play every lesson in turn, one after the other (Exit Rotate ends it)
  Sort Lesson     sort the lesson list by lesson code
  Delete Lesson   delete the selected lesson with its picture and video; you are
                  asked first (YES / NO; Esc answers NO). The home lesson A-0
                  cannot be deleted.

The library holds up to 999 lessons. When it is full a message asks you to delete
some lessons; click the message to continue.

INFORMATION SCREEN
------------------
  Download Free Lessons, Download Members Lessons, View Lessons for Members and
  Corvanta Internet Site open pages of our web site in your web browser (an
  internet connection is needed).
  Read Docs       opens this text.
  Main Menu       starts the program afresh with its main menu.
  Esc             back to the main menu.

FILES
-----
  c:\cvglim\wd\wd.ddt     the lesson index
  c:\cvglim\av\           lesson pictures (.jpg) and videos (.mpg)
  c:\cvglim\readme.txt    this text

Enjoy your dancing!
Corvanta
EOF
}

# Code|Description. The home lesson first, the others deliberately out of code order so
# that the viewer's Sort button visibly reorders the list.
lessons=(
  "A-0|Welcome: stance, posture and counting the music 1-2-3, 5-6-7"
  "B-12|Cross body lead footwork"
  "A-3|Basic step forward and back on 1"
  "C-7|Suzie Q"
  "CB-2|Cross body lead with inside turn for the follower"
  "A-10|Side basic, left and right"
  "D-5|Mambo kicks and flares"
  "A-1|Basic step in place, weight changes on every beat"
  "C-11|Spot turn to the left on 5-6-7"
  "B-4|Back rock and cumbia step"
  "SH-3|Shine: Suzie Q with hand styling"
  "B-2|Right turn preparation: the check step"
  "E-8|Pachanga shine with knee bounce"
)

if [ -e "$install_root/wd/wd.ddt" ] || [ -e "$install_root/WD/WD.DDT" ]; then
  echo "make-demo-library.sh: a lesson index already exists under $install_root; left as it is"
  [ -e "$install_root/readme.txt" ] || write_readme
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/stepview-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A picture card: a colour gradient, the code large, the description wrapped below it.
make_picture() {  # index code description out.jpg
  local hues=(1e3a8a 7c2d12 14532d 581c87 0f766e 9a3412 1e40af 831843 3f6212 155e75 92400e 4c1d95 065f46)
  local colour=${hues[$(( $1 % ${#hues[@]} ))]}
  convert -size 640x480 "gradient:#${colour}-#0b1020" \
    -fill '#ffffff20' -draw 'circle 520,90 520,250' -draw 'circle 90,420 90,520' \
    -font "$font" -fill '#ffd54a' -pointsize 120 -gravity north -annotate +0+60 "$2" \
    \( -size 560x150 -background none -fill white -font "$font_regular" -gravity center \
       -pointsize 36 caption:"$3" \) -gravity south -geometry +0+70 -composite \
    -font "$font" -fill '#ffffffb0' -pointsize 18 -gravity southeast -annotate +16+12 'StepView salsa footwork' \
    -quality 88 "$4"
}

# A short MPEG-1 video: moving pattern, the code and a count of the beat, a tone.
make_video() {  # index code out.mpg
  local sources=(testsrc2 mandelbrot life)
  local src=${sources[$(( $1 % 3 ))]} video
  case $src in
    testsrc2) video="testsrc2=size=320x240:rate=25" ;;
    mandelbrot) video="mandelbrot=size=320x240:rate=25" ;;
    life) video="life=size=320x240:rate=25:mold=10:r=25:ratio=0.3:death_color=#1a1040:life_color=#ff9040" ;;
  esac
  printf '%s' "$2" >"$work/code-$1.txt"
  local tone=$(( 330 + 55 * ($1 % 8) ))
  ffmpeg -nostdin -loglevel error -y \
    -f lavfi -i "$video" -f lavfi -i "sine=frequency=$tone:sample_rate=44100" -t 3.5 \
    -vf "drawbox=x=0:y=170:w=iw:h=70:color=black@0.6:t=fill,\
drawtext=fontfile=$font:textfile=$work/code-$1.txt:fontsize=44:fontcolor=yellow:x=(w-tw)/2:y=180,\
drawtext=fontfile=$font:text='%{eif\\:mod(floor(t*2)\\,8)+1\\:d}':fontsize=28:fontcolor=white:x=w-tw-12:y=12" \
    -c:v mpeg1video -q:v 4 -c:a mp2 -b:a 128k -ac 2 -f mpeg "$3"
}

"$tool" init
mkdir -p "$work/media"
# Two at a time: one picture and one video per lesson.
pids=()
for i in "${!lessons[@]}"; do
  code=${lessons[$i]%%|*}
  description=${lessons[$i]#*|}
  ( make_picture "$i" "$code" "$description" "$work/media/$code.jpg" &&
    make_video "$i" "$code" "$work/media/$code.mpg" ) &
  pids+=($!)
  if [ ${#pids[@]} -ge 2 ]; then
    wait "${pids[0]}" || { echo "make-demo-library.sh: making media failed" >&2; exit 1; }
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || { echo "make-demo-library.sh: making media failed" >&2; exit 1; }
done

for entry in "${lessons[@]}"; do
  code=${entry%%|*}
  description=${entry#*|}
  "$tool" add "$code" "$description" "$work/media/$code.jpg" "$work/media/$code.mpg" >/dev/null
done
"$tool" settings --start-in-viewer off >/dev/null
write_readme
"$tool" check >/dev/null
echo "make-demo-library.sh: made ${#lessons[@]} lessons under $install_root"

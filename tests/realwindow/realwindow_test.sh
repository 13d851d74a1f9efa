#!/bin/bash
# Drives the real program in a real X server as a person would: watches the
# splash, clicks the buttons where the layout puts them, types, presses Esc,
# reads a field through the clipboard and checks the files it saves.
# Usage: realwindow_test.sh <orinote executable> <screenshot folder>
set -euo pipefail

EXE=$1
SHOTS=$2
mkdir -p "$SHOTS"
WORK=$(mktemp -d)
LOG="$WORK/orinote.log"
XVFB_PID=""
APP_PID=""

cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -f "$LOG" ] && sed 's/^/  program: /' "$LOG" >&2
    for window in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        echo "  visible window: $(xdotool getwindowname "$window" 2>/dev/null)" >&2
    done
    exit 1
}

now() { date +%s.%N; }
# Floating-point arithmetic and comparison through awk.
calc() { awk "BEGIN { printf \"%.3f\", $* }"; }
holds() { awk "BEGIN { exit !($*) }"; }

# Xvfb picks a free display itself and writes its number once it accepts
# connections, so neither a busy display nor a slow start can race the test.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 200); do [ -s "$WORK/display" ] && break; sleep 0.05; done
[ -s "$WORK/display" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=":$(head -n1 "$WORK/display")"
xdotool getmouselocation >/dev/null 2>&1 || fail "cannot reach Xvfb at $DISPLAY"

# Waits until a visible window whose title matches appears; prints its id.
wait_window() {
    local pattern=$1 limit=$2 id
    local deadline
    deadline=$(calc "$(now) + $limit")
    while holds "$(now) < $deadline"; do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    return 1
}

is_visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

# Clicks at a point of a window's client area, given in twips.
click_twips() {
    local window=$1 x=$(($2 / 15)) y=$(($3 / 15))
    xdotool mousemove --window "$window" "$x" "$y" click 1
    sleep 0.3
}

shot() { import -window "$1" "$SHOTS/$2.png"; }

# Reads a text box by selecting all of it and copying it to the clipboard.
read_field() {
    local window=$1
    click_twips "$window" "$2" "$3"
    xdotool key --window "$window" ctrl+a ctrl+c
    sleep 0.2
    xclip -o -selection clipboard 2>/dev/null || true
}

cd "$WORK"
START=$(now)
QT_QPA_PLATFORM=xcb "$EXE" >"$LOG" 2>&1 &
APP_PID=$!

# The splash comes first, and the main window only after it is gone.
# A cold start (fonts, the first X connection) can take a few seconds.
SPLASH=$(wait_window '^Form4$' 10) || fail "no splash window"
is_visible '^Orinote Vre3.01$' && fail "main window visible while the splash shows"
sleep 0.5
shot "$SPLASH" splash
MAIN=$(wait_window '^Orinote Vre3.01$' 10) || fail "no main window"
SHOWN=$(now)
ELAPSED=$(calc "$SHOWN - $START")
holds "$ELAPSED > 4.0" || fail "main window after ${ELAPSED}s, not after more than 4 s"
is_visible '^Form4$' && fail "splash still visible with the main window"
echo "main window after ${ELAPSED}s"
sleep 0.5

# Text1 (left 8040, top 120, 3255 x 270) holds the placeholder.
[ "$(read_field "$MAIN" 9600 255)" = "NotData" ] || fail "Text1 does not hold NotData"

# Esc before Load registers nothing; after Load it registers.
xdotool key --window "$MAIN" Escape
click_twips "$MAIN" 360 420          # Command2 Load
click_twips "$MAIN" 9600 255         # Text1
xdotool key --window "$MAIN" ctrl+a
xdotool type --window "$MAIN" --delay 20 "Taro Yamada"
xdotool key --window "$MAIN" Escape
sleep 0.3
click_twips "$MAIN" 1800 420         # Command1 Save
sleep 0.5
[ -f net.data ] || fail "Save wrote no net.data"
printf '"Taro Yamada"\r\n' | cmp -s - net.data || fail "net.data holds $(od -c net.data | head -3)"
printf '"NotData"\r\n' | cmp -s - net7.data || fail "net7.data holds $(od -c net7.data | head -3)"
click_twips "$MAIN" 360 420          # Load again: the lists show the book
click_twips "$MAIN" 780 1400         # select the first entry of List1
click_twips "$MAIN" 9187 5227        # Command7 Convert
sleep 0.3
shot "$MAIN" main-window
SAVED=$(md5sum net*.data)

# Help opens modal: the main window's buttons do nothing while it is open.
click_twips "$MAIN" 4267 420         # Command6 Help
HELP=$(wait_window '^ヘルプ$' 3) || fail "no help window"
click_twips "$MAIN" 5947 420         # Command10 Second, blocked
is_visible 'SecondStage$' && fail "SecondStage opened while the help window was open"
sleep 0.3
shot "$HELP" help-window
click_twips "$HELP" 6667 307         # Command1 Close
sleep 0.5
is_visible '^ヘルプ$' && fail "help window did not close"

# SecondStage opens modal too.
click_twips "$MAIN" 5947 420         # Command10 Second
SECOND=$(wait_window 'SecondStage$' 3) || fail "no SecondStage window"
click_twips "$MAIN" 4267 420         # Help, blocked
is_visible '^ヘルプ$' && fail "help opened while SecondStage was open"
sleep 0.5
shot "$SECOND" secondstage-window
click_twips "$SECOND" 9067 1627      # Command7 Exit
sleep 0.5
is_visible 'SecondStage$' && fail "SecondStage window did not close"

# Exit: register one more row, leave without saving; files stay as they were.
xdotool key --window "$MAIN" Escape
click_twips "$MAIN" 5107 420         # Command4 Exit
for _ in $(seq 60); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.05; done
kill -0 "$APP_PID" 2>/dev/null && fail "Exit did not end the program"
wait "$APP_PID" || fail "the program ended with an error"
APP_PID=""
[ "$(md5sum net*.data)" = "$SAVED" ] || fail "files changed after Exit"
echo "PASS (screenshots in $SHOTS)"

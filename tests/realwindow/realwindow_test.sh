#!/bin/bash
# Drives the real program in a real X server as a person would:
# 1. bare Xvfb: watches the splash, clicks the buttons, types, presses Esc,
#    reads fields through the clipboard and checks the files it saves;
# 2. under the openbox window manager: every window centred with its frame,
#    maximise refused, the splash kept out of the taskbar;
# 3. the same at QT_SCALE_FACTOR=2, where the pictures must be drawn sharp
#    (the icons are compared with their drawing by the sharpness unit test);
# 4. IceWM with its panel at 1366x768 and scale 1.5: every frame inside the
#    work area;
# 5. fluxbox: full screen and maximise refused, asked for again and again;
# 6. the Wayland compositor weston: X chosen where both are offered; natively,
#    every box of Qt's own title bar clicked without ending the program, and
#    the splash on screen in every run;
# 7. through AT-SPI (tests/realwindow/atspi_check.py): Help and Second return
#    at once, the clock is quiet, the main window is blocked behind Help.
# It clicks where the windows themselves put their controls (the layout dump
# program prints that) and waits for what it can see (a window mapped, a file
# written, the clipboard filled) rather than for fixed times.
# Usage: realwindow_test.sh <orinote> <layout dump program> <screenshot folder>
set -euo pipefail

EXE=$(realpath "$1")
DUMP=$(realpath "$2")
SHOTS=$3
mkdir -p "$SHOTS"
WORK=$(mktemp -d)
mkdir -m 700 "$WORK/home" "$WORK/runtime"
LOG="$WORK/orinote.log"
BOOKS="$WORK/books"   # the program's working folder
XVFB_PID=""
WM_PID=""
APP_PID=""
SCALE=1
SCREEN_W=0
SCREEN_H=0
# Qt writes window titles in the locale's encoding; the titles are Japanese.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

stop_session() {
    for pid in "$APP_PID" "$WM_PID" "$XVFB_PID"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    APP_PID="" WM_PID="" XVFB_PID=""
}
cleanup() {
    stop_session
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($SESSION): $*" >&2
    import -window root "$SHOTS/failure.png" 2>/dev/null || true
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

# Polls a condition (any command) every 50 ms for at most limit seconds.
wait_until() {
    local limit=$1 deadline
    shift
    deadline=$(calc "$(now) + $limit")
    until "$@"; do
        holds "$(now) < $deadline" || return 1
        sleep 0.05
    done
}

# Where each control stands, from the windows themselves: PLACE[Form1/Text1].
declare -A PLACE
while read -r form control x y w h; do
    PLACE[$form/$control]="$x $y $w $h"
done < <(QT_QPA_PLATFORM=offscreen "$DUMP" 2>/dev/null)
[ -n "${PLACE[Form1/Command2]:-}" ] || { echo "FAIL: the layout dump printed nothing" >&2; exit 1; }

# Starts Xvfb at the given size (it picks a free display itself and writes its
# number once it accepts connections), optionally openbox, then the program.
# -noreset: by default Xvfb resets when its last client leaves, and a client
# connecting during that reset (openbox right after xdotool) is turned away.
start_session() {
    local size=$1 wm=$2
    SCREEN_W=${size%x*}
    SCREEN_H=${size#*x}
    rm -f "$WORK/display"
    Xvfb -displayfd 3 -noreset -screen 0 "${size}x24" -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    wait_until 10 test -s "$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    export DISPLAY=":$(head -n1 "$WORK/display")"
    wait_until 5 xdotool getmouselocation >/dev/null 2>&1 || fail "cannot reach Xvfb at $DISPLAY"
    case "$wm" in
    openbox) openbox --sm-disable >"$WORK/wm.log" 2>&1 & ;;
    # Both keep their settings under HOME: a fresh one in the temporary folder.
    icewm) HOME="$WORK/home" icewm >"$WORK/wm.log" 2>&1 & ;;
    fluxbox) HOME="$WORK/home" fluxbox >"$WORK/wm.log" 2>&1 & ;;
    esac
    if [ "$wm" != none ]; then
        WM_PID=$!
        wait_until 10 wm_running || fail "$wm did not start: $(cat "$WORK/wm.log")"
    fi
    rm -rf "$BOOKS"
    mkdir "$BOOKS"
    START=$(now)
    (cd "$BOOKS" && QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$SCALE exec "$EXE") >"$LOG" 2>&1 &
    APP_PID=$!
}
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Waits for a visible window whose title matches; prints its id.
wait_window() {
    local pattern=$1 limit=$2
    wait_until "$limit" is_visible "$pattern" || return 1
    xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1
}
is_visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
exists() { xdotool search --name "$1" >/dev/null 2>&1; }
is_gone() { ! is_visible "$1"; }

# Clicks a control of a window where its window puts it: in the middle, or
# at a given offset from its top-left corner (logical pixels).
click() {
    local window=$1 place
    read -r -a place <<<"${PLACE[$2/$3]}"
    local dx=${4:-$((place[2] / 2))} dy=${5:-$((place[3] / 2))}
    xdotool mousemove --window "$window" $(((place[0] + dx) * SCALE)) $(((place[1] + dy) * SCALE)) click 1
}

# Reads a text box by selecting all of it and copying it to the clipboard,
# which holds a marker until the program has copied.
read_text() {
    printf '<unread>' | xclip -selection clipboard
    click "$@"
    xdotool key --window "$1" ctrl+a ctrl+c
    wait_until 3 clipboard_filled || { echo '<nothing copied>'; return 0; }
    xclip -o -selection clipboard
}
clipboard_filled() { [ "$(xclip -o -selection clipboard 2>/dev/null)" != '<unread>' ]; }

file_holds() { [ -f "$1" ] && printf "$2" | cmp -s - "$1"; }
app_ended() { ! kill -0 "$APP_PID" 2>/dev/null; }

# The window with the frame the window manager put around it (none without
# one): "left top width height" in screen pixels.
frame_of() {
    local id=$1 x y w h l=0 r=0 t=0 b=0 extents
    eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print "x=" $4}
        /Absolute upper-left Y/ {print "y=" $4} /Width:/ {print "w=" $2} /Height:/ {print "h=" $2}')"
    extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
    [ -n "$extents" ] && IFS=, read -r l r t b <<<"$extents"
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# Centred together with its frame in the work area (the screen less any
# panel), to a logical pixel.
centred() {
    local fx fy fw fh dx dy ax=0 ay=0 aw=$SCREEN_W ah=$SCREEN_H area
    read -r fx fy fw fh <<<"$(frame_of "$1")"
    area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ' | cut -d, -f1-4)
    [ -n "$area" ] && IFS=, read -r ax ay aw ah <<<"$area"
    dx=$((2 * fx + fw - 2 * ax - aw))
    dy=$((2 * fy + fh - 2 * ay - ah))
    [ "${dx#-}" -le $((2 * SCALE)) ] && [ "${dy#-}" -le $((2 * SCALE)) ]
}

has_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q "$2"; }
shown_normally() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Normal'; }
unmaximised_at() { ! has_state "$1" MAXIMIZED && [ "$(frame_of "$1")" = "$2" ]; }

# openbox acts on requests in the order they come: once it has set "above",
# it has acted on whatever was asked before.
wm_caught_up() {
    wmctrl -i -r "$1" -b add,above
    wait_until 3 has_state "$1" _NET_WM_STATE_ABOVE || fail "openbox ignores $1"
    wmctrl -i -r "$1" -b remove,above
}

# Asks the window manager to maximise the window; it must end where it was.
refuses_maximise() {
    local id=$1 before
    before=$(frame_of "$id")
    wmctrl -i -r "$id" -b add,maximized_vert,maximized_horz
    wm_caught_up "$id"
    wait_until 3 unmaximised_at "$id" "$before" || fail "$2 stays maximised: $(frame_of "$id")"
}

# Keeps a screenshot of the window with its frame: the outermost window the
# window manager put it in.
shot() {
    local window=$1 parent root
    root=$(xwininfo -root | awk '/Window id:/ {print $4}')
    while parent=$(xwininfo -tree -id "$window" | awk '/Parent window id:/ {print $4}') &&
        [ "$parent" != "$root" ]; do
        window=$parent
    done
    import -window "$window" "$2"
}
# The splash is painted once it is mapped; until then it shows one colour.
painted() {
    import -window "$1" "$WORK/painted.png" 2>/dev/null &&
        [ "$(convert "$WORK/painted.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}

# At twice the scale a picture drawn for the screen differs from its own
# half-size copy doubled; a one-pixel drawing blown up does not.
sharp() {
    local file=$1 crop=$2 differing
    convert "$file" -crop "$crop" +repage "$WORK/part.png"
    convert "$WORK/part.png" -sample 50% -sample 200% "$WORK/doubled.png"
    differing=$(compare -metric AE "$WORK/part.png" "$WORK/doubled.png" null: 2>&1 || true)
    [ "${differing%%.*}" -gt 500 ]
}
# A control's part in a screenshot of its window's client area, at the scale.
crop_of() {
    local place top=${3:-0} height=$4
    read -r -a place <<<"${PLACE[$1/$2]}"
    echo "$((place[2] * SCALE))x$((height * SCALE))+$((place[0] * SCALE))+$(((place[1] + top) * SCALE))"
}

# ---------------------------------------------------------------------------
# 1. Bare X: what a person does with the program.
SESSION=bare
start_session 1280x1024 none

# The splash comes first, and the main window only after it is gone.
# A cold start (fonts, the first X connection) can take a few seconds.
SPLASH=$(wait_window '^Form4$' 10) || fail "no splash window"
is_visible '^Orinote Vre3.01$' && fail "main window visible while the splash shows"
wait_until 3 painted "$SPLASH" || fail "the splash shows no picture"
cp "$WORK/painted.png" "$SHOTS/splash.png"
MAIN=$(wait_window '^Orinote Vre3.01$' 10) || fail "no main window"
ELAPSED=$(calc "$(now) - $START")
holds "$ELAPSED > 4.0" || fail "main window after ${ELAPSED}s, not after more than 4 s"
is_visible '^Form4$' && fail "splash still visible with the main window"
echo "main window after ${ELAPSED}s"

[ "$(read_text "$MAIN" Form1 Text1)" = "NotData" ] || fail "Text1 does not hold NotData"

# Esc before Load registers nothing; after Load it registers.
xdotool key --window "$MAIN" Escape
click "$MAIN" Form1 Command2                 # Load
click "$MAIN" Form1 Text1
xdotool key --window "$MAIN" ctrl+a
xdotool type --window "$MAIN" --delay 20 "Taro Yamada"
xdotool key --window "$MAIN" Escape
click "$MAIN" Form1 Command1                 # Save
wait_until 5 file_holds "$BOOKS/net7.data" '"NotData"\r\n' ||
    fail "net7.data holds $(od -c "$BOOKS/net7.data" 2>&1 | head -3)"
file_holds "$BOOKS/net.data" '"Taro Yamada"\r\n' || fail "net.data holds $(od -c "$BOOKS/net.data" | head -3)"
click "$MAIN" Form1 Command2                 # Load again: the lists show the book
click "$MAIN" Form1 List1 50 6               # its first entry
click "$MAIN" Form1 Command7                 # Convert
CONVERTED=$(read_text "$MAIN" Form1 Text8)
[ "$(printf '%s' "$CONVERTED" | head -n1 | tr -d '\r')" = "名前:Taro Yamada" ] ||
    fail "Text8 holds $CONVERTED"
import -window "$MAIN" "$SHOTS/main-window.png"
SAVED=$(cd "$BOOKS" && md5sum net*.data)

# Help opens modal: the main window's buttons do nothing while it is open.
click "$MAIN" Form1 Command6                 # Help
HELP=$(wait_window '^ヘルプ$' 3) || fail "no help window"
click "$MAIN" Form1 Command10                # Second, blocked
import -window "$HELP" "$SHOTS/help-window.png"
click "$HELP" Form2 Command1                 # Close
wait_until 3 is_gone '^ヘルプ$' || fail "help window did not close"
exists 'SecondStage$' && fail "SecondStage opened while the help window was open"

# SecondStage opens modal too.
click "$MAIN" Form1 Command10                # Second
SECOND=$(wait_window 'SecondStage$' 3) || fail "no SecondStage window"
click "$MAIN" Form1 Command6                 # Help, blocked
import -window "$SECOND" "$SHOTS/secondstage-window.png"
click "$SECOND" Form3 Command7               # Exit
wait_until 3 is_gone 'SecondStage$' || fail "SecondStage window did not close"
exists '^ヘルプ$' && fail "help opened while SecondStage was open"

# Exit: register one more row, leave without saving; files stay as they were.
xdotool key --window "$MAIN" Escape
click "$MAIN" Form1 Command4                 # Exit
wait_until 3 app_ended || fail "Exit did not end the program"
wait "$APP_PID" || fail "the program ended with an error"
APP_PID=""
[ "$(cd "$BOOKS" && md5sum net*.data)" = "$SAVED" ] || fail "files changed after Exit"
stop_session
echo "$SESSION session: $(calc "$(now) - $START")s"

# ---------------------------------------------------------------------------
# 2 and 3. Under openbox, at scale 1 and 2: frames, placement, sharpness.
framed_session() {
    SCALE=$1
    SESSION="openbox ${SCALE}x"
    local out="$SHOTS/openbox-${SCALE}x" size=1280x1024
    [ "$SCALE" = 2 ] && size=2560x1600
    mkdir -p "$out"
    start_session "$size" openbox

    SPLASH=$(wait_window '^Form4$' 10) || fail "no splash window"
    has_state "$SPLASH" _NET_WM_STATE_SKIP_TASKBAR || fail "the splash would show in the taskbar"
    wait_until 3 painted "$SPLASH" || fail "the splash shows no picture"
    cp "$WORK/painted.png" "$out/splash.png"
    centred "$SPLASH" || fail "splash not centred: $(frame_of "$SPLASH")"

    # Centred again once openbox has framed it.
    MAIN=$(wait_window '^Orinote Vre3.01$' 10) || fail "no main window"
    wait_until 3 centred "$MAIN" || fail "main window not centred with its frame: $(frame_of "$MAIN")"
    refuses_maximise "$MAIN" "the main window"
    shot "$MAIN" "$out/main-window.png"
    import -window "$MAIN" "$WORK/main.png"

    click "$MAIN" Form1 Command6             # Help
    HELP=$(wait_window '^ヘルプ$' 3) || fail "no help window"
    wait_until 3 centred "$HELP" || fail "help window not centred with its frame: $(frame_of "$HELP")"
    xprop -id "$HELP" _NET_WM_ALLOWED_ACTIONS | grep -qE 'RESIZE|MAXIMIZE' &&
        fail "the help window can be resized or maximised"
    xdotool windowminimize "$HELP"
    wm_caught_up "$HELP"
    wait_until 3 shown_normally "$HELP" || fail "the help window stays minimised"
    shown_normally "$MAIN" || fail "the main window stays minimised with its help window"
    import -window "$HELP" "$WORK/help.png"
    shot "$HELP" "$out/help-window.png"
    click "$HELP" Form2 Command1             # Close
    wait_until 3 is_gone '^ヘルプ$' || fail "help window did not close"

    click "$MAIN" Form1 Command10            # Second
    SECOND=$(wait_window 'SecondStage$' 3) || fail "no SecondStage window"
    wait_until 3 centred "$SECOND" || fail "SecondStage not centred with its frame: $(frame_of "$SECOND")"
    refuses_maximise "$SECOND" "the SecondStage window"
    shot "$SECOND" "$out/secondstage-window.png"
    click "$SECOND" Form3 Command7           # Exit
    wait_until 3 is_gone 'SecondStage$' || fail "SecondStage window did not close"

    if [ "$SCALE" = 2 ]; then
        sharp "$out/splash.png" 640x600+0+0 || fail "the splash is its small drawing blown up"
        sharp "$WORK/main.png" "$(crop_of Form1 Image1 4 200)" || fail "Image1 is its small drawing blown up"
        sharp "$WORK/help.png" 458x476+0+0 || fail "the help picture is its small drawing blown up"
    fi

    click "$MAIN" Form1 Command4             # Exit
    wait_until 3 app_ended || fail "Exit did not end the program"
    wait "$APP_PID" || fail "the program ended with an error"
    APP_PID=""
    stop_session
    echo "$SESSION session: $(calc "$(now) - $START")s"
}
framed_session 1
framed_session 2

# ---------------------------------------------------------------------------
# 4. A small screen with a panel: IceWM at 1366x768 and scale 1.5. Every
# window's frame stays inside the work area the panel leaves, title bar
# included, even SecondStage, which is taller than that area.
workarea() { xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ' | cut -d, -f1-4; }
panel_reserved() { local a; IFS=, read -r -a a <<<"$(workarea)"; [ "${a[3]:-0}" -gt 0 ] && [ "${a[3]}" -lt "$SCREEN_H" ]; }
# A frame taller than the work area has its title bar at the top: IceWM then
# leaves only the frame's thin top border (as wide as its side border) above.
inside_workarea() {
    local fx fy fw fh ax ay aw ah extents l=0 r=0 t=0 b=0
    read -r fx fy fw fh <<<"$(frame_of "$1")"
    IFS=, read -r ax ay aw ah <<<"$(workarea)"
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
    [ -n "$extents" ] && IFS=, read -r l r t b <<<"$extents"
    [ "$fx" -ge "$ax" ] && [ $((fx + fw)) -le $((ax + aw)) ] || return 1
    if [ "$fh" -le "$ah" ]; then
        [ "$fy" -ge "$ay" ] && [ $((fy + fh)) -le $((ay + ah)) ]
    else
        [ $((fy + l)) -ge "$ay" ] && [ $((fy + l)) -le $((ay + l)) ]
    fi
}
SCALE=1.5
SESSION="icewm 1.5x"
start_session 1366x768 icewm
wait_until 10 panel_reserved || fail "IceWM's panel reserves no room: $(workarea)"
SPLASH=$(wait_window '^Form4$' 10) || fail "no splash window"
wait_until 3 inside_workarea "$SPLASH" || fail "splash outside the work area $(workarea): $(frame_of "$SPLASH")"
MAIN=$(wait_window '^Orinote Vre3.01$' 10) || fail "no main window"
wait_until 3 inside_workarea "$MAIN" || fail "main window outside the work area $(workarea): $(frame_of "$MAIN")"
place_of() { local p; read -r -a p <<<"${PLACE[$1/$2]}"; echo "$(calc "(${p[0]} + ${p[2]} / 2) * $SCALE") $(calc "(${p[1]} + ${p[3]} / 2) * $SCALE")"; }
click_scaled() { xdotool mousemove --window "$1" $(place_of "$2" "$3" | awk '{printf "%d %d", $1, $2}') click 1; }
click_scaled "$MAIN" Form1 Command6      # Help
HELP=$(wait_window '^ヘルプ$' 3) || fail "no help window"
wait_until 3 inside_workarea "$HELP" || fail "help window outside the work area $(workarea): $(frame_of "$HELP")"
wmctrl -i -c "$HELP"
wait_until 3 is_gone '^ヘルプ$' || fail "help window did not close"
click_scaled "$MAIN" Form1 Command10     # Second
SECOND=$(wait_window 'SecondStage$' 3) || fail "no SecondStage window"
wait_until 3 inside_workarea "$SECOND" ||
    fail "SecondStage outside the work area $(workarea): $(frame_of "$SECOND")"
mkdir -p "$SHOTS/icewm-1.5x"
import -window root "$SHOTS/icewm-1.5x/secondstage-window.png"
wmctrl -i -c "$SECOND"
wait_until 3 is_gone 'SecondStage$' || fail "SecondStage window did not close"
wmctrl -i -c "$MAIN"
wait_until 3 app_ended || fail "closing the main window did not end the program"
wait "$APP_PID" || fail "the program ended with an error"
APP_PID=""
stop_session
echo "$SESSION session: $(calc "$(now) - $START")s"

# ---------------------------------------------------------------------------
# 5. fluxbox: full screen and maximise refused however often they are asked
# for (fluxbox leaves full screen in a way Qt does not see).
SCALE=1
SESSION=fluxbox
start_session 1920x1200 fluxbox
refuses_full_screen() {
    local id=$1 before i
    before=$(frame_of "$id")
    for i in 1 2 3; do
        wmctrl -i -r "$id" -b add,fullscreen
        sleep 0.5
        wait_until 3 unrequested_state_gone "$id" "$before" ||
            fail "$2 stays full screen at request $i: $(frame_of "$id")"
        wmctrl -i -r "$id" -b add,maximized_vert,maximized_horz
        sleep 0.5
        wait_until 3 unrequested_state_gone "$id" "$before" ||
            fail "$2 stays maximised at request $i: $(frame_of "$id")"
    done
}
unrequested_state_gone() { ! has_state "$1" FULLSCREEN && ! has_state "$1" MAXIMIZED && [ "$(frame_of "$1")" = "$2" ]; }
MAIN=$(wait_window '^Orinote Vre3.01$' 15) || fail "no main window"
wait_until 3 centred "$MAIN" || fail "main window not centred with its frame: $(frame_of "$MAIN")"
refuses_full_screen "$MAIN" "the main window"
click "$MAIN" Form1 Command6             # Help
HELP=$(wait_window '^ヘルプ$' 3) || fail "no help window"
wait_until 3 centred "$HELP" || fail "help window not centred with its frame: $(frame_of "$HELP")"
refuses_full_screen "$HELP" "the help window"
click "$HELP" Form2 Command1             # Close
wait_until 3 is_gone '^ヘルプ$' || fail "help window did not close"
click "$MAIN" Form1 Command10            # Second
SECOND=$(wait_window 'SecondStage$' 3) || fail "no SecondStage window"
refuses_full_screen "$SECOND" "the SecondStage window"
click "$SECOND" Form3 Command7           # Exit
wait_until 3 is_gone 'SecondStage$' || fail "SecondStage window did not close"
click "$MAIN" Form1 Command4             # Exit
wait_until 3 app_ended || fail "Exit did not end the program"
wait "$APP_PID" || fail "the program ended with an error"
APP_PID=""
stop_session
echo "$SESSION session: $(calc "$(now) - $START")s"

# ---------------------------------------------------------------------------
# 6. Wayland: the weston compositor. Its headless back end takes no input, so
# weston runs in Xvfb through its X11 back end, where xdotool's clicks reach
# it as a seat's pointer. With both DISPLAY and WAYLAND_DISPLAY the program
# must choose X; with Wayland alone it runs natively, where Qt draws its own
# title bar (close, maximise, minimise at fixed places from the frame's right
# edge): no click on any of them may end the program, and the splash must
# reach the screen in every run.
SESSION=weston
WESTON_W=1200 WESTON_H=1000 WESTON_BG=204060 TITLE_BG=efefef
rm -f "$WORK/display"
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
wait_until 10 test -s "$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=":$(head -n1 "$WORK/display")"
wait_until 5 xdotool getmouselocation >/dev/null 2>&1 || fail "cannot reach Xvfb at $DISPLAY"
printf '[core]\nidle-time=0\n[shell]\nbackground-color=0xff%s\npanel-position=none\nlocking=false\n' \
    "$WESTON_BG" >"$WORK/weston.ini"
export XDG_RUNTIME_DIR="$WORK/runtime"
weston --backend=x11-backend.so --width=$WESTON_W --height=$WESTON_H --use-pixman \
    -c "$WORK/weston.ini" --socket=orinote-wl >"$WORK/weston.log" 2>&1 &
WM_PID=$!
wait_until 10 test -S "$XDG_RUNTIME_DIR/orinote-wl" || fail "weston did not start: $(cat "$WORK/weston.log")"

# weston's output, as it is on screen now, as an 8-bit picture.
weston_shot() {
    import -window root -crop ${WESTON_W}x${WESTON_H}+0+0 +repage "$WORK/weston.png" 2>/dev/null &&
        convert "$WORK/weston.png" -depth 8 "$WORK/weston.ppm"
}
# Pixels that are not weston's background.
drawn_pixels() {
    convert "$WORK/weston.png" -fuzz 2% -fill black -opaque "#$WESTON_BG" -fill white +opaque black \
        -format '%[fx:mean*w*h]' info: | awk '{ printf "%d", $1 + 0.5 }'
}
splash_on_screen() {
    local drawn
    weston_shot && drawn=$(drawn_pixels) && [ "$drawn" -gt 85000 ] && [ "$drawn" -lt 110000 ]
}
# The frame of the given width (client width + 6): "left top".
frame_at() { weston_shot && python3 "$(dirname "$0")/findframe.py" "$WORK/weston.ppm" "$1" "$TITLE_BG"; }
has_frame() { [ -n "$(frame_at "$1")" ]; }
no_frame() { ! has_frame "$1"; }
# The frame's place once it has stopped moving (weston moves a window back
# after a maximise is undone).
steady_frame() {
    local first second deadline
    deadline=$(calc "$(now) + 3")
    first=$(frame_at "$1")
    while holds "$(now) < $deadline"; do
        sleep 0.2
        second=$(frame_at "$1")
        [ -n "$second" ] && [ "$first" = "$second" ] && { echo "$second"; return; }
        first=$second
    done
}
# Clicks a box of Qt's title bar on the frame of the given width.
click_box() {
    local width=$1 box=$2 left top offset
    read -r left top <<<"$(steady_frame "$width")"
    [ -n "$left" ] || fail "no frame $width wide to click $box on"
    case "$box" in close) offset=17 ;; maximise) offset=40 ;; minimise) offset=63 ;; esac
    xdotool mousemove $((left + width - offset)) $((top + 15)) click 1
    park_pointer
}
# Clicks a control inside the frame of the given width.
click_in() {
    local width=$1 left top place
    read -r left top <<<"$(steady_frame "$width")"
    [ -n "$left" ] || fail "no frame $width wide to click $2/$3 in"
    read -r -a place <<<"${PLACE[$2/$3]}"
    xdotool mousemove $((left + 3 + place[0] + place[2] / 2)) $((top + 30 + place[1] + place[3] / 2)) click 1
    park_pointer
}
still_running() { kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after $1: $(cat "$LOG")"; }
# Qt's Wayland plugin leaves allocations of libwayland-client and of a
# plugin unloaded by then at exit; under the sanitizers the native runs
# leave leak checking to the X runs, which go through the same code of ours.
start_on_wayland() {
    rm -rf "$BOOKS"
    mkdir "$BOOKS"
    START=$(now)
    (cd "$BOOKS" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        env -u QT_QPA_PLATFORM WAYLAND_DISPLAY=orinote-wl "$@" "$EXE") >"$LOG" 2>&1 &
    APP_PID=$!
}
stop_app() { kill "$APP_PID" 2>/dev/null; wait "$APP_PID" 2>/dev/null || true; APP_PID=""; }
# weston keeps drawing its pointer where it last was: in its bottom-right
# corner it covers no title bar.
park_pointer() { xdotool mousemove $((WESTON_W - 1)) $((WESTON_H - 1)); }
# weston follows the pointer only once it has entered its window: from
# outside (Xvfb's screen is larger) into it.
xdotool mousemove 1270 1020
sleep 0.2
park_pointer

# Both offered: X is chosen, so the splash is an X window.
start_on_wayland
wait_window '^Form4$' 10 >/dev/null || fail "with DISPLAY and WAYLAND_DISPLAY the splash is no X window"
stop_app

# The frames' widths: each window's client width and Qt's two 3-px borders.
MAIN_F=759 HELP_F=493 SECOND_F=657
for run in 1 2 3; do
    start_on_wayland env -u DISPLAY
    wait_until 8 splash_on_screen || fail "run $run: the splash never reached the screen"
    ELAPSED=$(calc "$(now) - $START")
    holds "$ELAPSED < 4.0" || fail "run $run: the splash reached the screen only after ${ELAPSED}s"
    [ "$run" = 1 ] && cp "$WORK/weston.png" "$SHOTS/weston-splash.png"
    [ "$run" = 3 ] || stop_app
done
wait_until 10 has_frame $MAIN_F || fail "no main window on weston"

opened_by() {
    click_in "$1" "$2" "$3"
    wait_until 3 has_frame "$4"
}
opened_by $MAIN_F Form1 Command6 $HELP_F || fail "no help window on weston"
click_box $HELP_F maximise
sleep 1
still_running "maximise on the help window"
wait_until 3 has_frame $HELP_F || fail "the help window stays maximised"
click_in $HELP_F Form2 Command2                   # a page button: the window draws again
sleep 0.5
still_running "drawing the help window after maximise"
click_box $HELP_F minimise
sleep 1
still_running "minimise on the help window"
wait_until 3 has_frame $HELP_F || fail "the help window, which has no minimise box, stays minimised"
cp "$WORK/weston.png" "$SHOTS/weston-help.png"
click_box $HELP_F close
wait_until 3 no_frame $HELP_F || fail "the help window's close box did not close it"
still_running "close on the help window"

opened_by $MAIN_F Form1 Command10 $SECOND_F || fail "no SecondStage window on weston"
click_box $SECOND_F maximise
sleep 1
still_running "maximise on the SecondStage window"
wait_until 3 has_frame $SECOND_F || fail "the SecondStage window stays maximised"
cp "$WORK/weston.png" "$SHOTS/weston-secondstage.png"
click_box $SECOND_F close
wait_until 3 no_frame $SECOND_F || fail "the SecondStage window's close box did not close it"
still_running "close on the SecondStage window"

# The main window's own boxes last: maximise, then close.
click_box $MAIN_F maximise
sleep 1
still_running "maximise on the main window"
wait_until 3 has_frame $MAIN_F || fail "the main window stays maximised"
click_box $MAIN_F close
wait_until 3 app_ended || fail "the main window's close box did not end the program"
wait "$APP_PID" || fail "the program ended with an error: $(cat "$LOG")"
APP_PID=""
grep -qi 'protocol error' "$LOG" && fail "the connection to weston broke: $(cat "$LOG")"
unset XDG_RUNTIME_DIR
stop_session
echo "$SESSION session: $(calc "$(now) - $START")s"

# ---------------------------------------------------------------------------
# 7. Through AT-SPI, as a screen reader or a voice control: in a D-Bus session
# of its own with the accessibility bus, on a bare X server.
SESSION=at-spi
rm -f "$WORK/display"
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
wait_until 10 test -s "$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=":$(head -n1 "$WORK/display")"
rm -rf "$BOOKS"
mkdir "$BOOKS"
START=$(now)
dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/atspi_check.py" "$EXE" "$BOOKS" >"$LOG" 2>&1 ||
    fail "what assistive tools hear and do"
grep -E '^(ok|FAIL) ' "$LOG" | sed 's/^/  /'
stop_session
echo "$SESSION session: $(calc "$(now) - $START")s"

echo "PASS (screenshots in $SHOTS)"

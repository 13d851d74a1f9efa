#!/bin/sh
# Proves the two commands on a bare Debian 12: makes a minbase root with
# debootstrap from the Debian mirror this machine's apt uses, puts a clean
# clone of the committed HEAD in it, and in a chroot runs
#   1. the run command (offscreen): it must build and start the program, and
#      the program must still be running 8 s later (past the 4 s splash);
#      then the run command a second time;
#   2. the test command: every test must pass.
# Times each command and records the packages each tier installed.
# Needs root and debootstrap; takes a long while. Not part of CI.
#
# Usage: scripts/check-bare-debian.sh [WORK_DIR]
#   WORK_DIR (default: a new folder under /var/tmp) gets root/ and the logs.
set -eu

REPO=$(cd "$(dirname "$0")/.." && pwd)
WORK=${1:-$(mktemp -d /var/tmp/orinote-bare.XXXXXX)}
CHROOT="$WORK/root"
LOGS="$WORK/logs"

[ "$(id -u)" -eq 0 ] || { echo "run as root" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "install debootstrap first" >&2; exit 2; }
[ ! -e "$CHROOT" ] || { echo "$CHROOT exists already; give a new WORK_DIR" >&2; exit 2; }
mkdir -p "$WORK" "$LOGS"

# The first mirror that serves bookworm itself, from either apt source format.
mirror() {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /=/) break;
                           if ($(i + 1) == "bookworm") { print $i; exit } }'
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
        awk 'BEGIN { RS = ""; FS = "\n" }
             { uri = ""; suite = 0; deb = 0
               for (i = 1; i <= NF; i++) {
                   if ($i ~ /^Types:/ && ($i " ") ~ /[ \t]deb[ \t]/) deb = 1
                   if ($i ~ /^URIs:/) { split($i, f, /[ \t]+/); uri = f[2] }
                   if ($i ~ /^Suites:/ && $i ~ /[ \t]bookworm([ \t]|$)/) suite = 1
               }
               if (deb && suite && uri != "") { print uri; exit } }'
}
MIRROR=$(mirror | head -n1)
[ -n "$MIRROR" ] || { echo "no bookworm mirror in this machine's apt sources" >&2; exit 2; }
echo "Mirror: $MIRROR"
echo "Work folder: $WORK"

MOUNTED=""
cleanup() {
    for m in $MOUNTED; do umount -l "$m" 2>/dev/null || true; done
}
trap cleanup EXIT INT TERM

echo "== debootstrap --variant=minbase bookworm"
debootstrap --variant=minbase bookworm "$CHROOT" "$MIRROR" >"$LOGS/debootstrap.log" 2>&1 ||
    { tail -n 20 "$LOGS/debootstrap.log" >&2; exit 1; }

# A clean clone of what is committed, not the working tree.
git clone --quiet "$REPO" "$CHROOT/src/orinote"
git -C "$CHROOT/src/orinote" checkout --quiet "$(git -C "$REPO" rev-parse HEAD)"
echo "Commit: $(git -C "$CHROOT/src/orinote" rev-parse HEAD)"
mkdir -p "$CHROOT/books"
cp /etc/resolv.conf "$CHROOT/etc/resolv.conf"

# Mounted in this order, unmounted in the reverse one.
mount -t proc proc "$CHROOT/proc"; MOUNTED="$CHROOT/proc $MOUNTED"
mount --bind /sys "$CHROOT/sys"; MOUNTED="$CHROOT/sys $MOUNTED"
mount --bind /dev "$CHROOT/dev"; MOUNTED="$CHROOT/dev $MOUNTED"
mount --bind /dev/pts "$CHROOT/dev/pts"; MOUNTED="$CHROOT/dev/pts $MOUNTED"
mount --bind /dev/shm "$CHROOT/dev/shm"; MOUNTED="$CHROOT/dev/shm $MOUNTED"
# The chroot shares this machine's abstract socket names, where X servers
# listen; sharing /tmp too, where they keep their lock files, lets its Xvfb
# see which displays are taken instead of answering on another's.
mount --bind /tmp "$CHROOT/tmp"; MOUNTED="$CHROOT/tmp $MOUNTED"

in_root() { chroot "$CHROOT" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
installed() { in_root dpkg-query -W -f='${Package}\n' | LC_ALL=C sort; }
now() { date +%s; }

installed >"$LOGS/packages-bare.txt"

# Starts the run command in the books folder; the process keeps its id as
# run.sh execs the program, so its name tells when the build is over.
run_command() {
    log=$1
    chroot "$CHROOT" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        QT_QPA_PLATFORM=offscreen sh -c 'cd /books && exec /src/orinote/scripts/run.sh' >"$log" 2>&1 &
    pid=$!
    start=$(now)
    while kill -0 "$pid" 2>/dev/null && [ "$(cat /proc/$pid/comm 2>/dev/null)" != orinote ]; do
        sleep 1
    done
    started=$(now)
    sleep 8
    if [ "$(cat /proc/$pid/comm 2>/dev/null)" != orinote ]; then
        wait "$pid" || true
        echo "FAIL: the run command did not keep the program running; see $log" >&2
        tail -n 30 "$log" >&2
        exit 1
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$((started - start))"
}

echo "== The run command"
RUN1=$(run_command "$LOGS/run.log")
installed >"$LOGS/packages-after-run.txt"
LC_ALL=C comm -13 "$LOGS/packages-bare.txt" "$LOGS/packages-after-run.txt" >"$LOGS/run-tier.txt"
echo "Started the program after $RUN1 s; it was still running 8 s later."
echo "The run tier installed $(wc -l <"$LOGS/run-tier.txt") packages ($LOGS/run-tier.txt)."
RUN2=$(run_command "$LOGS/run-again.log")
echo "The second time: $RUN2 s to start."

echo "== The test command"
start=$(now)
status=0
in_root sh -c 'cd /src/orinote && exec ./scripts/test.sh' >"$LOGS/test.log" 2>&1 || status=$?
TEST_TIME=$(($(now) - start))
installed >"$LOGS/packages-after-test.txt"
LC_ALL=C comm -13 "$LOGS/packages-after-run.txt" "$LOGS/packages-after-test.txt" >"$LOGS/test-tier.txt"
grep -E "tests passed|tests failed|^Done [0-9]+ runs" "$LOGS/test.log" || true
echo "The test command took $TEST_TIME s and exited with $status."
echo "The test tier installed $(wc -l <"$LOGS/test-tier.txt") packages ($LOGS/test-tier.txt)."
grep '^Installing:' "$LOGS/run.log" "$LOGS/test.log" || true
exit "$status"

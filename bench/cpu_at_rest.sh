#!/usr/bin/env bash
# CPU time per wall-clock second of the real windowed program while nobody touches it: a still
# instrument screen and the home screen (whose play button pulses), each for 20 s under an Xvfb
# of our own, after 5 s to settle. The figure is the program's own threads (all of its process:
# the JVM, the frame loop, the render workers, SDL's audio thread on its dummy driver, which
# keeps real time), as a share of one core; the X server's is printed beside it.
#
#   bench/cpu_at_rest.sh [MUSIC_TOY] [SECONDS]     (default build/default/music-toy, 20)
# MT_SOFTWARE_PRESENT=1 makes SDL present without OpenGL (under Xvfb its OpenGL is Mesa's
# llvmpipe, whose threads otherwise dominate the figure).
set -euo pipefail
toy="${1:-build/default/music-toy}"
seconds="${2:-20}"
size=1136x640
hz=$(getconf CLK_TCK)

display=150
while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
Xvfb ":${display}" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
sleep 1

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure() {
    local scene="$1" pid
    env DISPLAY=":${display}" SDL_AUDIODRIVER=dummy ${MT_SOFTWARE_PRESENT:+SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0} "$toy" --size "$size" --scene "$scene" >/dev/null 2>&1 &
    pid=$!
    sleep 5
    local t0 x0 t1 x1 w0 w1
    t0=$(ticks "$pid"); x0=$(ticks "$xvfb"); w0=$(date +%s.%N)
    sleep "$seconds"
    t1=$(ticks "$pid"); x1=$(ticks "$xvfb"); w1=$(date +%s.%N)
    kill "$pid"; wait "$pid" 2>/dev/null || true
    awk -v s="$scene" -v t=$((t1 - t0)) -v x=$((x1 - x0)) -v hz="$hz" -v w0="$w0" -v w1="$w1" \
        'BEGIN { w = w1 - w0; printf "%-8s program %5.2f %% of a core   X server %5.2f %%   (%.1f s)\n", s, 100 * t / hz / w, 100 * x / hz / w, w }'
}

measure Xylo
measure Play

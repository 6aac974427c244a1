#!/usr/bin/env python3
"""The web build in headless Chromium, served by nginx on 127.0.0.1: the page loads and plays,
two fingers sound at their bars' pitches (read back from the sound worklet), the grown-ups gate
passes and fails, the catalogue comes through fetch and what the toy saved survives a reload, a
second visit plays with the server stopped (the service worker's copy), a scripted session
gives the native build's pictures and mix, and a page served without the isolation headers plays
on one thread.
usage: page_test.py SITE_DIR [--keep DIR]   (run inside tools/offline.sh)"""
import asyncio
import base64
import functools
import http.server
import json
import math
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
W, H = 1136, 640
# The view fills a 1136 x 640 window, the design space's 960 x 640 centred in it.
PLAY = (568, 350)
PARENTS = (1031, 45)
# Xylophone bars 2 (D5) and 6 (A5), low on the bars; all eight bars' pitches in Hz.
BARS_X = [355, 443, 531, 619, 707, 795, 883, 971]
BAR_HZ = [523.25, 587.33, 659.26, 698.46, 783.99, 880.00, 987.77, 1046.50]
TOUCH_Y = 450


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """The page's server, and the sample promotion server on another origin (so its catalogue
    reaches the page only by CORS)."""

    def __init__(self, site, state):
        self.site, self.state, self.port = site, os.path.join(state, "page"), free_port()
        self.promotion_state, self.promotion_port = os.path.join(state, "promotion"), free_port()
        self.url = None

    def start(self):
        promotion = subprocess.run(["bash", os.path.join(ROOT, "tools/serve-promotion.sh"), "start", "--port",
                                    str(self.promotion_port), "--root", os.path.join(ROOT, "build/default/promotion"),
                                    "--state", self.promotion_state], check=True, capture_output=True, text=True)
        out = subprocess.run(["bash", os.path.join(ROOT, "tools/web/serve.sh"), "start", "--port", str(self.port),
                              "--site", self.site, "--state", self.state, "--promotion", promotion.stdout.strip()],
                             check=True, capture_output=True, text=True)
        self.url = out.stdout.strip()

    def stop(self):
        subprocess.run(["bash", os.path.join(ROOT, "tools/web/serve.sh"), "stop", "--state", self.state], check=True)
        subprocess.run(["bash", os.path.join(ROOT, "tools/serve-promotion.sh"), "stop", "--state",
                        self.promotion_state], check=True)

    def log(self):
        with open(os.path.join(self.state, "access.log")) as f:
            return f.read()

    def promotion_log(self):
        with open(os.path.join(self.promotion_state, "access.log")) as f:
            return f.read()


def goertzel(samples, rate, hz):
    k = 2 * math.cos(2 * math.pi * hz / rate)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2


async def started(b, url, what="started"):
    # A new document, not the one before it that may still answer.
    before = await b.evaluate("performance.timeOrigin")
    await b.goto(url)
    await b.wait_for("performance.timeOrigin !== %r && window.musicToy && (window.musicToy.%s || window.musicToy.error)"
                     % (before, what), 60)
    error = await b.evaluate("window.musicToy.error")
    assert not error, error


async def host_log(b, text, seconds=10):
    await b.wait_for("Host.log.some((l) => l.includes(%r))" % text, seconds)


async def to_xylophone(b):
    await b.wait_for("Host.log.includes('screen Play')", 30)
    await asyncio.sleep(0.3)
    await b.tap(*PLAY)
    await host_log(b, "screen Xylo")
    await asyncio.sleep(1.0)  # the screen's entrance


async def test_loads_and_plays(b, server, keep):
    await started(b, server.url)
    await b.wait_for("window.musicToy.frames > 10")
    if keep:
        await b.screenshot(os.path.join(keep, "home.png"))
    # The program and the packs came precompressed, as the sample server sends them.
    log = server.log()
    assert re.search(r"GET /packs/home.pack 200 \d+ \"gzip\"", log), log
    # Served cross-origin isolated: the threaded program, its mixer on a thread of its own.
    assert await b.evaluate("[musicToy.threaded, musicToy.audio.thread]") == [True, True]
    await to_xylophone(b)
    assert await b.evaluate("musicToy.audio.context.state") == "running", "the tap did not start the sound"


async def heard(b, fingers, keep=None, shot=None):
    """What the worklet played while those fingers (bar numbers from 0) held their bars: the
    energy at each bar's pitch in the loudest 0.2 s."""
    rate = await b.evaluate("musicToy.audio.context.sampleRate")
    await b.evaluate("musicToy.audio.node.port.postMessage({probe: 'start', seconds: 1.5}), true")
    for n in range(1, len(fingers) + 1):
        await b.touch("touchStart", [(i + 1, BARS_X[bar], TOUCH_Y) for i, bar in enumerate(fingers[:n])])
    await asyncio.sleep(0.4)
    if keep:
        await b.screenshot(os.path.join(keep, shot))
    await b.touch("touchEnd", [])
    await asyncio.sleep(0.6)
    await b.evaluate("musicToy.audio.probeResult = null; musicToy.audio.node.port.postMessage({probe: 'take'}), true")
    await b.wait_for("musicToy.audio.probeResult")
    samples = await b.evaluate("Array.from(musicToy.audio.probeResult.probe)")
    assert len(samples) > rate * 0.5, "the worklet played %d frames" % len(samples)
    peak = max(abs(x) for x in samples)
    assert peak > 0.01, "silence from the worklet (peak %g)" % peak
    # The loudest stretch: 0.2 s from the first sounding sample.
    start = next(i for i, x in enumerate(samples) if abs(x) > peak * 0.05)
    window = samples[start:start + int(rate * 0.2)]
    energy = {hz: goertzel(window, rate, hz) for hz in BAR_HZ}
    wanted = {BAR_HZ[bar] for bar in fingers}
    others = max(e for hz, e in energy.items() if hz not in wanted)
    for hz in wanted:
        assert energy[hz] > 8 * others, "bar at %g Hz not heard: %r" % (hz, energy)


async def test_a_late_pack_shows_the_splash_then_plays(b, server, keep):
    """The xylophone's pack held back by the browser: a tap on play shows the splash (the home
    screen came without it), and once the pack is let through the xylophone opens and sounds."""
    held = []
    b.on("Fetch.requestPaused", held.append)
    await b.send("Fetch.enable", session=True, patterns=[{"urlPattern": "*/packs/xylophone.pack*"}])
    try:
        await started(b, server.url + "?sw=0")
        await b.wait_for("Host.log.includes('screen Play')", 30)
        for _ in range(100):
            if held:
                break
            await asyncio.sleep(0.1)
        assert held, "the page did not ask for the xylophone's pack"
        await asyncio.sleep(0.3)
        await b.tap(*PLAY)
        for _ in range(50):
            if any("Xylo waits for its content" in line for line in b.console):
                break
            await asyncio.sleep(0.1)
        assert any("Xylo waits for its content" in line for line in b.console), b.console[-20:]
        await asyncio.sleep(1.0)  # the splash slides in, and stays
        if keep:
            await b.screenshot(os.path.join(keep, "late-pack-splash.png"))
        assert not await b.evaluate("Host.log.includes('screen Xylo')"), "the xylophone opened without its pack"
        for request in held:
            await b.send("Fetch.continueRequest", session=True, requestId=request["requestId"])
    finally:
        await b.send("Fetch.disable", session=True)
        b.on("Fetch.requestPaused", None)
    await host_log(b, "screen Xylo")
    await asyncio.sleep(1.0)
    await heard(b, [2], keep, "late-pack-xylophone.png")
    # Nothing was looked for before it came.
    missing = [line for line in b.console if "unreadable" in line or "cannot be read" in line]
    assert not missing, missing


async def test_two_fingers_sound_at_their_pitches(b, server, keep):
    await heard(b, [1, 5], keep, "two-fingers.png")


async def test_hidden_page_stands_still_and_comes_back(b, server, keep):
    """Another tab in front: the toy goes to the background (sound suspended, no frames asked
    for); back in front it plays on. A resize keeps the launch ratio inside the new canvas."""
    state = "[document.visibilityState, musicToy.audio.context.state, musicToy.frames]"
    targets = (await b.send("Target.getTargets"))["targetInfos"]
    page = next(t for t in targets if t["type"] == "page" and t["url"].startswith(server.url))["targetId"]
    other = await b.send("Target.createTarget", url="about:blank", background=False)
    await b.send("Target.activateTarget", targetId=other["targetId"])
    await b.wait_for("document.visibilityState === 'hidden'", 10)
    await asyncio.sleep(0.5)
    hidden, sound, frames = await b.evaluate(state)
    assert sound == "suspended", sound
    await asyncio.sleep(1.0)
    assert (await b.evaluate(state))[2] <= frames + 1, "frames ran while hidden"
    await b.send("Target.activateTarget", targetId=page)
    await b.send("Target.closeTarget", targetId=other["targetId"])
    await b.wait_for("document.visibilityState === 'visible' && musicToy.audio.context.state === 'running'", 10)
    await b.wait_for("musicToy.frames > %d" % (frames + 5), 10)

    await b.send("Emulation.setDeviceMetricsOverride", session=True, width=1024, height=768, deviceScaleFactor=1,
                 mobile=False)
    await b.wait_for("document.getElementById('screen').width === 1024", 10)
    await asyncio.sleep(0.5)
    if keep:
        await b.screenshot(os.path.join(keep, "resized-1024x768.png"))
    await b.send("Emulation.setDeviceMetricsOverride", session=True, width=W, height=H, deviceScaleFactor=1,
                 mobile=False)
    await b.wait_for("document.getElementById('screen').width === %d" % W, 10)
    await asyncio.sleep(0.5)
    assert not await b.evaluate("musicToy.error")


def words_to_number(text):
    small = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven",
             "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"]
    tens = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"]
    total = 0
    for word in text.replace("-", " ").split():
        if word in small:
            total += small.index(word)
        elif word in tens:
            total += 10 * tens.index(word)
        elif word == "hundred":
            total = total // 1000 * 1000 + total % 1000 * 100
        elif word == "thousand":
            total *= 1000
    return total


async def open_gate(b):
    await b.tap(*PARENTS)
    await b.wait_for("!document.getElementById('gate').hidden", 10)
    question = await b.evaluate("document.getElementById('gate-question').textContent")
    assert question.startswith("Type "), question
    return words_to_number(question[len("Type "):])


async def press(b, keys):
    for k in keys:
        # A real click in the middle of the button.
        box = await b.evaluate("(() => { const r = document.querySelector('[data-key=\"%s\"]')"
                               ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()" % k)
        for kind in ("mousePressed", "mouseReleased"):
            await b.send("Input.dispatchMouseEvent", session=True, type=kind, x=box[0], y=box[1], button="left",
                         clickCount=1)


async def test_gate_passes_and_fails(b, server, keep):
    answer = await open_gate(b)
    if keep:
        await b.screenshot(os.path.join(keep, "gate.png"))
    assert 1000 <= answer <= 9999
    await press(b, list(str(answer)) + ["ok"])
    await host_log(b, "gate answer 1 Extras")
    await host_log(b, "screen Extras")
    assert await b.evaluate("document.getElementById('gate').hidden")
    # Back to an instrument, and a wrong answer: not passed, and the gate stays shut a while.
    await asyncio.sleep(1.0)  # the screen's entrance
    await b.send("Input.dispatchKeyEvent", session=True, type="keyDown", code="Escape", key="Escape",
                 windowsVirtualKeyCode=27)
    await b.send("Input.dispatchKeyEvent", session=True, type="keyUp", code="Escape", key="Escape",
                 windowsVirtualKeyCode=27)
    await b.wait_for("Host.log.lastIndexOf('screen Extras') < Host.log.length - 1", 10)
    await asyncio.sleep(1.0)
    answer = await open_gate(b)
    wrong = str(answer + 1 if answer < 9999 else answer - 1)
    await press(b, list(wrong) + ["ok"])
    await host_log(b, "gate answer 0 Extras")
    await b.tap(*PARENTS)
    await host_log(b, "gate Extras locked after a wrong answer")
    assert await b.evaluate("document.getElementById('gate').hidden")
    assert await b.evaluate("Host.log.filter((l) => l === 'screen Extras').length") == 1


async def test_catalogue_comes_through_fetch_and_survives_a_reload(b, server, keep):
    await b.wait_for("musicToy.FS.analyzePath('/persist/apps.plist').exists", 20)
    assert re.search(r"GET /apps/apps_android.plist 200", server.promotion_log()), server.promotion_log()
    await b.wait_for("musicToy.persisted > 0", 10)
    # A fresh start of the page sees what the last one saved, before it asks the server again.
    before = await b.evaluate("performance.timeOrigin")
    await b.evaluate("location.reload(), true")
    await b.wait_for("performance.timeOrigin !== %r && window.musicToy && window.musicToy.started" % before, 60)
    assert await b.evaluate("musicToy.savedAtStart.includes('apps.plist')"), \
        await b.evaluate("musicToy.savedAtStart")
    # And asks again with the validators it kept: the unchanged catalogue is a bodiless 304.
    await b.wait_for("Host.log.includes('screen Play')", 30)
    for _ in range(100):
        if re.search(r"GET /apps/apps_android.plist 304 0", server.promotion_log()):
            break
        await asyncio.sleep(0.1)
    assert re.search(r"GET /apps/apps_android.plist 304 0", server.promotion_log()), server.promotion_log()


async def test_second_visit_plays_with_the_server_stopped(b, server, keep):
    await b.wait_for("navigator.serviceWorker.controller !== null || "
                     "navigator.serviceWorker.ready.then(() => true)", 30)
    await b.wait_for("caches.keys().then((k) => Promise.all(k.map((n) => caches.open(n).then((c) => c.keys()))))"
                     ".then((l) => l.flat().some((r) => r.url.endsWith('xylophone.pack')))", 60)
    server.stop()
    try:
        await started(b, server.url)
        await to_xylophone(b)
        if keep:
            await b.screenshot(os.path.join(keep, "offline-xylophone.png"))
    finally:
        server.start()


# The session tools/test-arm64.sh compares across processors: home, play, a two-finger chord.
with open(os.path.join(ROOT, "tests/fixtures/cross-build-session.txt")) as f:
    SESSION = f.read()
SESSION_FILES = ["home.png", "xylophone.png", "particles.png", "mix.wav"]


class PlainServer:
    """The site from a server that sends none of the isolation headers (a plain static host)."""

    def __init__(self, site):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

        handler = functools.partial(Quiet, directory=site)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


async def test_a_page_not_isolated_plays_on_one_thread(b, server, keep):
    plain = PlainServer(server.site)
    try:
        await started(b, plain.url + "?sw=0")
        assert await b.evaluate("[crossOriginIsolated, musicToy.threaded]") == [False, False]
        await to_xylophone(b)
        assert await b.evaluate("[musicToy.audio.shared, musicToy.audio.context.state]") == [False, "running"]
        # The frames travel to the worklet in messages: a bar is heard.
        await b.evaluate("musicToy.audio.node.port.postMessage({probe: 'start', seconds: 0.5}), true")
        await b.tap(BARS_X[2], TOUCH_Y)
        await asyncio.sleep(0.6)
        await b.evaluate("musicToy.audio.probeResult = null; musicToy.audio.node.port.postMessage({probe: 'take'}), true")
        await b.wait_for("musicToy.audio.probeResult")
        peak = await b.evaluate("musicToy.audio.probeResult.probe.reduce((m, x) => Math.max(m, Math.abs(x)), 0)")
        assert peak > 0.01, "silence from the worklet (peak %g)" % peak
    finally:
        plain.stop()


async def test_a_scripted_session_is_the_native_builds(b, server, keep):
    """The same headless session in the page and in the native program: the same pictures, and
    mixes within the bound the arm64 build is held to."""
    out = tempfile.mkdtemp(prefix="mt-web-session-")
    try:
        script = os.path.join(out, "session.txt")
        with open(script, "w") as f:
            f.write(SESSION)
        native = os.path.join(out, "native")
        os.makedirs(os.path.join(native, "data"))
        subprocess.run([os.path.join(ROOT, "build/default/music-toy"), "--headless", "--script", script,
                        "--screenshots", native, "--audio-out", os.path.join(native, "mix.wav")],
                       check=True, capture_output=True, env=dict(os.environ, MT_WRITABLE_DIR=native + "/data"))
        await started(b, server.url + "?sw=0&session=1", "ready")
        code = await b.evaluate("""(() => {
            const FS = musicToy.FS;
            FS.writeFile('/tmp/session.txt', %s);
            return musicToy.run(['--headless', '--script', '/tmp/session.txt', '--screenshots', '/tmp/shots',
                                 '--audio-out', '/tmp/shots/mix.wav']);
        })()""" % json.dumps(SESSION))
        assert code == 0, "the page's session ended with %r" % code
        page = os.path.join(out, "page")
        os.makedirs(page)
        for name in SESSION_FILES:
            data = await b.evaluate("""(() => {
                const bytes = musicToy.FS.readFile('/tmp/shots/%s');
                let text = '';
                for (let i = 0; i < bytes.length; i += 0x8000)
                    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
                return btoa(text);
            })()""" % name)
            with open(os.path.join(page, name), "wb") as f:
                f.write(base64.b64decode(data))
        result = subprocess.run([sys.executable, os.path.join(ROOT, "tools/compare-runs.py"), native, page]
                                + SESSION_FILES, capture_output=True, text=True)
        assert result.returncode == 0, result.stdout + result.stderr
        if keep:
            for name in SESSION_FILES:
                shutil.copy(os.path.join(page, name), os.path.join(keep, "session-" + name))
    finally:
        shutil.rmtree(out, ignore_errors=True)


TESTS = [test_a_late_pack_shows_the_splash_then_plays, test_loads_and_plays, test_two_fingers_sound_at_their_pitches, test_hidden_page_stands_still_and_comes_back,
         test_gate_passes_and_fails,
         test_catalogue_comes_through_fetch_and_survives_a_reload, test_second_visit_plays_with_the_server_stopped,
         test_a_scripted_session_is_the_native_builds, test_a_page_not_isolated_plays_on_one_thread]


async def main():
    site = os.path.abspath(sys.argv[1])
    keep = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--keep" else None
    if keep:
        os.makedirs(keep, exist_ok=True)
    passed = failed = 0
    with tempfile.TemporaryDirectory(prefix="mt-web-") as state:
        os.chmod(state, 0o755)  # nginx's workers read the served settings in there
        server = Server(site, state)
        server.start()
        try:
            # One browser for the whole session, as a child's visit: each test goes on from the last.
            async with Browser(W, H) as b:
                for test in TESTS:
                    try:
                        await asyncio.wait_for(test(b, server, keep), 120)
                        print("PASS", test.__name__)
                        passed += 1
                    except Exception:
                        print("FAIL", test.__name__)
                        traceback.print_exc()
                        print("page console:\n  " + "\n  ".join(b.console[-25:]))
                        failed += 1
                        break  # the later ones build on this one
        finally:
            server.stop()
    skipped = len(TESTS) - passed - failed
    print("%d passed, %d failed" % (passed, failed) + (", %d skipped" % skipped if skipped else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(asyncio.run(main()))

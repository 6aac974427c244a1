#!/usr/bin/env python3
"""The web page's figures in headless Chromium beside the native build's, in one run
(docs/performance.md): the heaviest frame (xylophone, ten fingers sweeping the bars) with threads
(the page served cross-origin isolated) and on one thread (?threads=0), the same with the CPU
throttled 4x, touch to sound inside the page, a still instrument's frames and CPU, and the loading
at 50 Mbit/s (at one and twice the density). Run inside tools/offline.sh after tools/web/build.sh
and the default build:
  bash tools/offline.sh /usr/bin/python3 bench/web/page_bench.py [heaviest] [touch] [still] [loading] [loading2x]
  (all, or those)"""
import asyncio
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from cdp import Browser  # noqa: E402
from page_test import BARS_X, Server  # noqa: E402

SITE = os.path.join(ROOT, "build", "web", "site")


def summary(values):
    values = sorted(values)
    p95 = values[min(len(values) - 1, int(len(values) * 0.95))]
    return {"median": round(statistics.median(values), 2), "p95": round(p95, 2), "max": round(values[-1], 2),
            "n": len(values)}


async def xylophone(b, url, threads=True):
    await b.goto(url + "?sw=0&measure=1&scene=Xylo" + ("" if threads else "&threads=0"))
    await b.wait_for("window.musicToy && window.musicToy.started", 60)
    assert await b.evaluate("musicToy.threaded") == threads, "the page did not run the program asked for"
    await asyncio.sleep(2)


async def sweep(b, seconds):
    """Ten fingers back and forth across the bars, each at its own pace, one event per 16 ms."""
    await b.evaluate("musicToy.measure.frames.length = 0, true")
    loop = asyncio.get_running_loop()
    start = loop.time()
    kind = "touchStart"
    while loop.time() - start < seconds:
        t = loop.time() - start
        points = []
        for f in range(10):
            period = 0.9 + 0.13 * f
            phase = (t / period + 0.1 * f) % 1.0
            x = phase * 2 if phase < 0.5 else 2 - phase * 2
            points.append((f + 1, BARS_X[0] + x * (BARS_X[-1] - BARS_X[0]), 420 + (f % 3 - 1) * 8))
        await b.touch(kind, points)
        kind = "touchMove"
        await asyncio.sleep(0.016)
    await b.touch("touchEnd", [])
    return await b.evaluate("musicToy.measure.frames.slice()")


async def heaviest(url, throttle=1, threads=True):
    async with Browser() as b:
        await xylophone(b, url, threads)
        if throttle > 1:
            await b.send("Emulation.setCPUThrottlingRate", session=True, rate=throttle)
        await sweep(b, 2)  # the emitters reach their steady state
        return summary(await sweep(b, 5))


async def touch_to_sound(url, threads=True):
    async with Browser() as b:
        await xylophone(b, url, threads)
        await b.tap(BARS_X[0], 420)  # the first tap starts the sound
        await asyncio.sleep(1.5)
        await b.evaluate("musicToy.measure.touches.length = 0, musicToy.measure.handled.length = 0,"
                         " musicToy.measure.sounds.length = 0, true")
        for i in range(10):  # each note dies away before the next
            await b.touch("touchStart", [(1, BARS_X[(i * 3) % 8], 420)])
            await asyncio.sleep(0.1)
            await b.touch("touchEnd", [])
            await asyncio.sleep(1.9)
        m = await b.evaluate("musicToy.measure")
        # With threads: when the worklet sent each sound's first sample out (the mixer's thread,
        # woken right after, notes it); on one thread: when the page mixed it plus what was queued.
        sounds = await b.evaluate("musicToy.soundsLeft()")
        latencies = []
        for t in m["touches"]:
            after = [s for s in sounds if s >= t - 1]
            if after and after[0] - t < 200:
                latencies.append(after[0] - t)
        audio = await b.evaluate("({base: musicToy.audio.context.baseLatency, out: musicToy.audio.context.outputLatency,"
                                 " shared: musicToy.audio.shared, target: musicToy.audio.target})")
        # The browser's own part: the event's time stamp to the page's handler.
        delivery = [h - t for t, h in zip(m["touches"], m["handled"])]
        return {"ms": summary(latencies), "delivery_ms": summary(delivery), "taps": len(m["touches"]), "baseLatency_ms": round(audio["base"] * 1000, 2),
                "outputLatency_ms": round(audio["out"] * 1000, 2), "shared_ring": audio["shared"],
                "queued_frames": audio["target"]}


def cpu_seconds(pid):
    """CPU time of a process and all its descendants (the browser's renderer, audio and other
    processes), from /proc."""
    tick = os.sysconf("SC_CLK_TCK")
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append((int(entry), int(fields[11]) + int(fields[12])))
            except OSError:
                continue
    total, todo = 0, [pid]
    while todo:
        p = todo.pop()
        for child, ticks in children.get(p, []):
            total += ticks
            todo.append(child)
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (total + int(fields[11]) + int(fields[12])) / tick


async def still(url, threads=True):
    """The main thread's busy time, and the whole browser's CPU (every process and thread: the
    mixer's thread, the worklet, the compositor), then the same browser on a blank page."""
    async with Browser() as b:
        await b.send("Performance.enable", session=True)
        await xylophone(b, url, threads)
        await asyncio.sleep(3)
        frames0 = await b.evaluate("musicToy.frames")
        m0 = {x["name"]: x["value"] for x in (await b.send("Performance.getMetrics", session=True))["metrics"]}
        c0 = cpu_seconds(b.process.pid)
        await asyncio.sleep(10)
        c1 = cpu_seconds(b.process.pid)
        frames1 = await b.evaluate("musicToy.frames")
        m1 = {x["name"]: x["value"] for x in (await b.send("Performance.getMetrics", session=True))["metrics"]}
        busy = m1["TaskDuration"] - m0["TaskDuration"]
        await b.goto("about:blank")
        await asyncio.sleep(3)
        c2 = cpu_seconds(b.process.pid)
        await asyncio.sleep(10)
        blank = cpu_seconds(b.process.pid) - c2
        return {"frames_per_10s": frames1 - frames0, "main_thread_percent": round(busy / 10 * 100, 2),
                "browser_cpu_percent": round((c1 - c0) / 10 * 100, 2),
                "blank_page_browser_cpu_percent": round(blank / 10 * 100, 2)}


async def loading(url, scale=1):
    """The splash, the home screen and each later pack's arrival (its screen ready), at 50 Mbit/s;
    scale: device pixels per CSS pixel (2: the pictures of twice the density come too)."""
    async with Browser() as b:
        await b.send("Emulation.setDeviceMetricsOverride", session=True, width=b.width, height=b.height,
                     deviceScaleFactor=scale, mobile=False)
        await b.send("Network.enable", session=True)
        await b.send("Network.emulateNetworkConditions", session=True, offline=False, latency=20,
                     downloadThroughput=50e6 / 8, uploadThroughput=10e6 / 8)
        await b.send("Network.setCacheDisabled", session=True, cacheDisabled=True)
        await b.goto(url + "?sw=0")
        await b.wait_for("Host.log.includes('screen Play')", 60, step=0.02)
        later = len(json.loads(open(os.path.join(SITE, "packs", "index.json")).read())["packs"]) - 1
        await b.wait_for("musicToy.packsArrived === %d" % later, 60)
        return await b.evaluate("""(() => {
            const img = performance.getEntriesByName(new URL('splash.jpg', location).href)[0];
            const paint = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
            const ready = {};
            for (const [name, at] of Object.entries(musicToy.packReadyAt)) ready[name] = Math.round(at);
            // The last byte of what the home screen waits for: the program and the home's packs.
            const needed = performance.getEntriesByType('resource')
                .filter((e) => /music-toy\.wasm$|packs\/home[^/]*\.pack$/.test(e.name));
            return {splash_ms: Math.round(img ? img.responseEnd : -1),
                    home_bytes_in_ms: Math.round(Math.max(...needed.map((e) => e.responseEnd))),
                    first_paint_ms: Math.round(paint ? paint.startTime : -1),
                    home_ms: Math.round(Host.homeAt || -1), ready_ms: ready};
        })()""")


async def loadings(url, scale=1, runs=3):
    """Several loads; each figure's median and range."""
    all_runs = [await loading(url, scale) for _ in range(runs)]
    def spread(values):
        return {"median": statistics.median(values), "min": min(values), "max": max(values)}
    out = {k: spread([r[k] for r in all_runs]) for k in ("splash_ms", "first_paint_ms", "home_bytes_in_ms", "home_ms")}
    out["ready_ms"] = {name: spread([r["ready_ms"][name] for r in all_runs]) for name in all_runs[0]["ready_ms"]}
    return out


def native_heaviest():
    exe = os.path.join(ROOT, "build", "default", "bench", "bench_heaviest_frame")
    out = subprocess.run([exe, "--benchmark_filter=BM_HeaviestFrame/Xylo/1136x640/threads:1/", "--benchmark_repetitions=3",
                          "--benchmark_format=json"], capture_output=True, text=True, check=True).stdout
    runs = [r["real_time"] for r in json.loads(out)["benchmarks"] if r.get("run_type") == "iteration"]
    unit = json.loads(out)["benchmarks"][0]["time_unit"]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1}[unit]
    return {"median_ms": round(statistics.median(runs) * scale, 2)}


async def main():
    with tempfile.TemporaryDirectory(prefix="mt-web-bench-") as state:
        os.chmod(state, 0o755)
        server = Server(SITE, state)
        server.start()
        try:
            url = server.url
            only = sys.argv[1:] or ["heaviest", "touch", "still", "loading", "loading2x"]
            results = {}
            if "heaviest" in only:
                results["native_heaviest_one_thread"] = native_heaviest()
                results["web_heaviest_threads"] = await heaviest(url)
                results["web_heaviest_one_thread"] = await heaviest(url, threads=False)
                results["web_heaviest_throttled_4x_threads"] = await heaviest(url, 4)
                results["web_heaviest_throttled_4x_one_thread"] = await heaviest(url, 4, threads=False)
            if "touch" in only:
                results["web_touch_to_sound_threads"] = await touch_to_sound(url)
                results["web_touch_to_sound_one_thread"] = await touch_to_sound(url, threads=False)
            if "still" in only:
                results["web_still_xylophone_threads"] = await still(url)
                results["web_still_xylophone_one_thread"] = await still(url, threads=False)
            if "loading" in only:
                results["web_loading_50mbit"] = await loadings(url)
            if "loading2x" in only:
                results["web_loading_50mbit_2x"] = await loadings(url, 2)
        finally:
            server.stop()
    print(json.dumps(results, indent=1))


if __name__ == "__main__":
    asyncio.run(main())

"""A small DevTools-protocol client for the page tests: starts headless Chromium on a fresh
profile, opens one tab, and sends it commands (evaluate, touches, screenshots)."""
import asyncio
import base64
import itertools
import json
import os
import re
import shutil
import subprocess
import tempfile

import websockets

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"


class Browser:
    def __init__(self, width=1136, height=640, profile=None):
        self.width, self.height = width, height
        self.profile = profile or tempfile.mkdtemp(prefix="mt-chromium-")
        self.own_profile = profile is None
        self.ids = itertools.count(1)
        self.waiting = {}
        self.console = []
        self.exceptions = []
        self.listeners = {}  # event method -> function of its params

    async def __aenter__(self):
        args = [CHROMIUM, "--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-default-apps", "--disable-extensions", "--no-default-browser-check",
                "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                "--window-size=%d,%d" % (self.width, self.height), "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium refuses to run as root inside its sandbox
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
        url = await asyncio.get_running_loop().run_in_executor(None, self._devtools_url)
        self.ws = await websockets.connect(url, max_size=256 * 1024 * 1024)
        self.reader = asyncio.create_task(self._read())
        target = await self.send("Target.createTarget", url="about:blank")
        attached = await self.send("Target.attachToTarget", targetId=target["targetId"], flatten=True)
        self.session = attached["sessionId"]
        for domain in ("Page", "Runtime"):
            await self.send(domain + ".enable", session=True)
        await self.send("Emulation.setDeviceMetricsOverride", session=True, width=self.width,
                        height=self.height, deviceScaleFactor=1, mobile=False)
        return self

    async def __aexit__(self, *exc):
        self.reader.cancel()
        await self.ws.close()
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def _devtools_url(self):
        for line in self.process.stderr:
            m = re.search(r"DevTools listening on (ws://\S+)", line)
            if m:
                # Keep draining Chromium's chatter so it never blocks on a full pipe.
                threading_drain(self.process.stderr)
                return m.group(1)
        raise RuntimeError("Chromium did not start")

    async def _read(self):
        async for text in self.ws:
            msg = json.loads(text)
            if "id" in msg:
                fut = self.waiting.pop(msg["id"], None)
                if fut and not fut.done():
                    fut.set_result(msg)
            elif msg.get("method") == "Runtime.consoleAPICalled":
                args = msg["params"]["args"]
                self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
            elif msg.get("method") == "Runtime.exceptionThrown":
                self.exceptions.append(msg["params"]["exceptionDetails"].get("exception", {}).get("description"))
            elif msg.get("method") in self.listeners:
                self.listeners[msg["method"]](msg["params"])

    async def send(self, method, session=False, **params):
        i = next(self.ids)
        msg = {"id": i, "method": method, "params": params}
        if session:
            msg["sessionId"] = self.session
        fut = asyncio.get_running_loop().create_future()
        self.waiting[i] = fut
        await self.ws.send(json.dumps(msg))
        reply = await asyncio.wait_for(fut, 60)
        if "error" in reply:
            raise RuntimeError("%s: %s" % (method, reply["error"]))
        return reply.get("result", {})

    def on(self, method, listener):
        """Calls listener(params) for each event of that method (None: no more)."""
        if listener:
            self.listeners[method] = listener
        else:
            self.listeners.pop(method, None)

    async def goto(self, url):
        await self.send("Page.navigate", session=True, url=url)

    async def evaluate(self, expression, await_promise=True):
        r = await self.send("Runtime.evaluate", session=True, expression=expression, returnByValue=True,
                            awaitPromise=await_promise)
        if "exceptionDetails" in r:
            raise RuntimeError("page: " + json.dumps(r["exceptionDetails"])[:800])
        return r["result"].get("value")

    async def wait_for(self, expression, seconds=30, step=0.1):
        loop = asyncio.get_running_loop()
        end = loop.time() + seconds
        while True:
            try:
                value = await self.evaluate(expression)
            except RuntimeError:
                value = None
            if value:
                return value
            if loop.time() > end:
                raise AssertionError("timed out waiting for " + expression + "\nconsole:\n" +
                                     "\n".join(self.console[-30:]))
            await asyncio.sleep(step)

    async def touch(self, kind, points):
        """kind: touchStart, touchMove, touchEnd; points: [(id, x, y)] in CSS pixels."""
        await self.send("Input.dispatchTouchEvent", session=True, type=kind,
                        touchPoints=[{"x": x, "y": y, "id": i} for i, x, y in points])

    async def tap(self, x, y):
        await self.touch("touchStart", [(1, x, y)])
        await self.touch("touchEnd", [])

    async def screenshot(self, path):
        r = await self.send("Page.captureScreenshot", session=True, format="png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(r["data"]))


def threading_drain(stream):
    import threading

    threading.Thread(target=lambda: [None for _ in stream], daemon=True).start()

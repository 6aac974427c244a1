// The page: loads the resource packs and the program, hands it the canvas's events, and runs
// one frame per animation frame while anything moves; a still toy gets no callbacks until an
// event comes or its next timer is due.
'use strict';

(async () => {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const splash = document.getElementById('splash');
  const ctx = canvas.getContext('2d', {alpha: false});
  const state = {started: false, frames: 0, error: null, audio: null};
  window.musicToy = state; // what the page's tests read

  // The offline copy is made once the packs this visit needs are in: its download of every pack
  // would otherwise share the network with the home screen's.
  function keepOffline() {
    if ('serviceWorker' in navigator && params.get('sw') !== '0')
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn('no offline copy: ' + e));
  }

  async function fetchJson(path) {
    const r = await fetch(path);
    if (!r.ok) throw new Error(path + ' could not be read (HTTP ' + r.status + ')');
    return r.json();
  }

  // ---- the program: threaded where the page is cross-origin isolated (shared memory), else one
  // thread (?threads=0 asks for that anywhere)
  let M;
  const page = {};
  // Shared memory: the page is cross-origin isolated.
  const isolated = window.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';
  const threaded = isolated && params.get('threads') !== '0';
  state.threaded = threaded;
  const loadProgram = (file) => new Promise((loaded, failed) => {
    const script = document.createElement('script');
    script.src = file;
    script.onload = loaded;
    script.onerror = () => failed(new Error(file + ' could not be read'));
    document.head.appendChild(script);
  }).then(() => MusicToy({
    page,
    locateFile: (path) => path,
    mainScriptUrlOrBlob: file, // the threads' workers load it too
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
  }));
  // A browser that cannot reserve the threaded program's shared memory (2 GB at most) gets the
  // one-thread program.
  const programLoaded = threaded ? loadProgram('music-toy-threads.js').catch((e) => {
    console.warn('on one thread: ' + e);
    state.threaded = false;
    return loadProgram('music-toy.js');
  }) : loadProgram('music-toy.js');
  const [config, packIndex] = await Promise.all([fetchJson('config.json'), fetchJson('packs/index.json')]);
  // The home screen's packs first (the toy starts once they are in); every other screen's after
  // them, one screen at a time in the menu's order, while the toy already runs. Pictures come at
  // one density, chosen here as the toy would choose it (device pixels per design unit) and told
  // to the toy; a scripted session gets both.
  const session = params.has('session');
  const [deviceWidth, deviceHeight] = canvasSize();
  const density = Math.min(deviceWidth / 960, deviceHeight / 640) > 1.01 ? 2 : 1;
  // A screen waits behind the splash for its packs: one that fails is asked for again a few
  // times (a tablet's network comes and goes), each after a longer pause.
  const fetchPack = async (p, tries = 1) => {
    for (let attempt = 1; ; ++attempt) {
      try {
        const r = await fetch('packs/' + p.file);
        if (!r.ok) throw new Error('pack ' + p.file + ': HTTP ' + r.status);
        return {index: p, bytes: new Uint8Array(await r.arrayBuffer())};
      } catch (e) {
        if (attempt >= tries) throw e;
        await new Promise((done) => setTimeout(done, 1000 * 2 ** (attempt - 1)));
      }
    }
  };
  const wanted = (p) => [p, ...(p.pictures ? (session ? Object.values(p.pictures) : [p.pictures[density]]) : [])];
  const [homeIndex, ...laterIndexes] = packIndex.packs;
  const homeLoaded = Promise.all(wanted(homeIndex).map((q) => fetchPack(q)));
  let previous = homeLoaded;
  const laterLoaded = laterIndexes.map((p) => (previous = previous.then(() => Promise.all(wanted(p).map((q) => fetchPack(q, 6))))));
  M = await programLoaded;
  const FS = M.FS;
  const fullPath = (path) => (path.startsWith('/') ? path : '/resources/' + path);
  function unpack(packs) {
    for (const {index, bytes} of packs) {
      for (const f of index.files) {
        const path = fullPath(f.path);
        FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
        FS.writeFile(path, bytes.subarray(f.offset, f.offset + f.size));
      }
    }
  }
  unpack(await homeLoaded);
  // Each later screen's packs, in order; the toy loads what it waited for, between frames.
  function unpackLater() {
    let before = Promise.resolve();
    state.packsArrived = 0;
    state.packReadyAt = {};
    return Promise.all(laterIndexes.map((p, i) => (before = before.then(async () => {
      unpack(await laterLoaded[i]);
      if (state.started) { M._mt_files_arrived(); wake(); }
      state.packsArrived += 1;
      state.packReadyAt[p.name] = performance.now();
    }))));
  }

  // ---- settings and downloaded icons: /persist lives in IndexedDB, written after each save
  FS.mkdir('/persist');
  FS.mount(M.IDBFS, {}, '/persist');
  await new Promise((done) => FS.syncfs(true, (e) => { if (e) console.warn('settings: ' + e); done(); }));
  state.FS = FS;
  state.savedAtStart = FS.readdir('/persist').filter((n) => n !== '.' && n !== '..');
  let syncing = false, syncAgain = false;
  function persist() {
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    FS.syncfs(false, (e) => {
      if (e) console.warn('settings not kept: ' + e);
      syncing = false;
      state.persisted = (state.persisted || 0) + 1;
      if (syncAgain) { syncAgain = false; persist(); }
    });
  }
  const inPersist = (p) => typeof p === 'string' && p.startsWith('/persist/');
  // A saved file is closed (or renamed into place, or removed): the copy in IndexedDB follows
  // once the frame is over.
  for (const [name, pathOf] of [['close', (s) => s && s.path], ['rename', (a, b) => b], ['unlink', (p) => p]]) {
    const real = FS[name];
    FS[name] = (...args) => {
      const path = pathOf(...args);
      const r = real.apply(FS, args);
      if (inPersist(path)) setTimeout(persist, 0);
      return r;
    };
  }

  // ---- the canvas: device pixels, the whole window
  function canvasSize() {
    const dpr = window.devicePixelRatio || 1;
    return [Math.max(1, Math.round(window.innerWidth * dpr)), Math.max(1, Math.round(window.innerHeight * dpr))];
  }
  function fitCanvas() {
    const [w, h] = canvasSize();
    if (canvas.width === w && canvas.height === h) return false;
    canvas.width = w;
    canvas.height = h;
    ctx.imageSmoothingEnabled = false;
    return true;
  }
  fitCanvas();

  // The heap's current bytes: with threads, another thread may have grown the shared memory
  // since the program's own views were made.
  let u8 = null, f32 = null;
  function heapU8() {
    const buffer = M.wasmMemory ? M.wasmMemory.buffer : M.HEAPU8.buffer;
    if (!u8 || u8.buffer !== buffer) { u8 = new Uint8Array(buffer); f32 = new Float32Array(buffer); }
    return u8;
  }
  function heapF32() { heapU8(); return f32; }

  page.putFrame = (ptr, pitch, fw, fh, atX, atY, x0, y0, x1, y1) => {
    const w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return;
    // Copied out: the heap may grow (and move) under a view of it, and ImageData takes no view
    // of shared memory.
    const image = ctx.createImageData(w, h);
    const heap = heapU8();
    for (let y = 0; y < h; ++y) {
      const row = ptr + (y0 + y) * pitch + x0 * 4;
      image.data.set(heap.subarray(row, row + w * 4), y * w * 4);
    }
    ctx.putImageData(image, atX + x0, atY + y0);
  };
  const strip = document.createElement('canvas');
  const stripCtx = strip.getContext('2d');
  page.putBar = (ptr, length, sides, x, y, w, h) => {
    if (w <= 0 || h <= 0 || length <= 0) return;
    strip.width = sides ? 1 : length;
    strip.height = sides ? length : 1;
    const image = stripCtx.createImageData(strip.width, strip.height);
    image.data.set(heapU8().subarray(ptr, ptr + length * 4));
    stripCtx.putImageData(image, 0, 0);
    ctx.drawImage(strip, 0, 0, strip.width, strip.height, x, y, w, h);
  };

  // ---- the loop
  let rafId = 0, timerId = 0;
  // ?measure: each frame's time inside the program, and touch to sound (bench/web/).
  const measure = params.has('measure') ? {frames: [], touches: [], handled: [], sounds: []} : null;
  state.measure = measure;
  // With threads the mixer's thread notes when each sound's first sample left the worklet.
  state.soundsLeft = () => {
    if (!audio.thread) return measure.sounds;
    const ptr = M._malloc(64 * 8);
    const n = M._mt_audio_onsets(ptr, 64);
    const times = Array.from(new Float64Array(heapU8().buffer, ptr, n), (t) => t - performance.timeOrigin);
    M._free(ptr);
    return times;
  };
  function frame(now) {
    rafId = 0;
    topUp();
    const t0 = measure ? performance.now() : 0;
    const next = M._mt_frame(now);
    if (measure) measure.frames.push(performance.now() - t0);
    ++state.frames;
    if (next < 0) { state.ended = true; return; }
    if (next === 0) rafId = requestAnimationFrame(frame);
    else timerId = setTimeout(() => { timerId = 0; wake(); }, next);
  }
  function wake() {
    if (rafId || !state.started) return;
    if (timerId) { clearTimeout(timerId); timerId = 0; }
    rafId = requestAnimationFrame(frame);
  }
  page.wake = wake;
  // Touches and keys reach the toy as they come, between frames (their sound starts now); the
  // frame then shows what they did.
  function handOver() {
    if (state.started) M._mt_input(performance.now());
    topUp();
    wake();
  }

  // ---- sound
  const audio = {context: null, node: null, block: 0, blockFrames: 0};
  state.audio = audio;
  function openWorklet(rate, opts) {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return false;
    audio.context = new Context({sampleRate: rate, latencyHint: 'interactive'});
    audio.ready = audio.context.audioWorklet.addModule('worklet.js').then(() => {
      audio.node = new AudioWorkletNode(audio.context, 'toy-output',
                                        {numberOfInputs: 0, outputChannelCount: [2], processorOptions: opts});
      audio.node.port.onmessage = (e) => onWorklet(e.data);
      audio.node.connect(audio.context.destination);
    }).catch((e) => console.warn('no sound: ' + e));
    return true;
  }
  // One thread: the page mixes between frames, into a shared ring where the page is isolated,
  // else into messages; 768 frames kept queued (?audioTarget=N).
  page.openSound = (rate) => {
    const capacity = 4096;
    const target = Number(params.get('audioTarget')) || 768;
    const opts = {capacity, target, lowWater: Math.max(target - 256, 128)};
    audio.target = target;
    if (isolated) {
      opts.samples = new SharedArrayBuffer(capacity * 2 * 4);
      opts.indices = new SharedArrayBuffer(16);
      audio.ring = new Float32Array(opts.samples);
      audio.indices = new Int32Array(opts.indices);
      audio.capacity = capacity;
    }
    audio.shared = isolated;
    return openWorklet(rate, opts);
  };
  // Threads: the program's mixer thread writes the ring in its own memory and the worklet wakes
  // it after each quantum. The queue is the output's own burst (it takes baseLatency's worth of
  // quanta at once: 480 frames headless), rounded up to whole quanta, at least 256 frames
  // (?audioTarget=N). The frames to keep, 0 for no sound.
  page.openSharedSound = (rate, ring, ringFrames, control) => {
    const memory = M.wasmMemory.buffer;
    const opts = {capacity: ringFrames, samples: memory, samplesAt: ring, indices: memory, indicesAt: control,
                  wakesMixer: true, measure: !!measure};
    if (!openWorklet(rate, opts)) return 0;
    const burst = Math.round((audio.context.baseLatency || 0) * rate);
    // The worklet is made once its module has loaded, with the target known by then.
    opts.target = audio.target = Number(params.get('audioTarget')) || Math.max(256, Math.ceil((burst + 16) / 128) * 128);
    audio.shared = audio.thread = true;
    return audio.target;
  };
  function mix(frames) {
    if (audio.blockFrames < frames) {
      if (audio.block) M._free(audio.block);
      audio.block = M._malloc(frames * 8);
      audio.blockFrames = frames;
    }
    M._mt_audio_render(audio.block, frames);
    return heapF32().subarray(audio.block / 4, audio.block / 4 + frames * 2);
  }
  let quiet = 0;
  // The mixer's next frames into the ring (shared) or to the worklet in a message; asked: the
  // worklet asked for them (otherwise they come ahead of its asking). queued: what plays first.
  function feed(frames, queued, asked) {
    const samples = mix(frames);
    if (measure) {
      // A note's first sounding sample after a quiet stretch (the bench lets each note die away);
      // it leaves the worklet after what is queued before it.
      const rate = audio.context.sampleRate;
      for (let i = 0; i < frames; ++i) {
        const x = Math.max(Math.abs(samples[2 * i]), Math.abs(samples[2 * i + 1]));
        if (x < 0.002) {
          ++quiet;
          continue;
        }
        if (quiet > rate / 20) measure.sounds.push(performance.now() + (queued + i) / rate * 1000);
        quiet = 0;
      }
    }
    audio.queuedAt = performance.now();
    audio.queued = queued + frames;
    if (audio.shared) {
      // Straight into the ring; the worklet reads up to the write index.
      let w = Atomics.load(audio.indices, 1);
      for (let i = 0; i < frames; ++i, ++w) {
        const at = (w & (audio.capacity - 1)) * 2;
        audio.ring[at] = samples[2 * i];
        audio.ring[at + 1] = samples[2 * i + 1];
      }
      Atomics.store(audio.indices, 1, w);
      audio.node.port.postMessage({frames: true, count: frames, asked});
    } else {
      const copy = Float32Array.from(samples);
      audio.node.port.postMessage({frames: copy, count: frames, asked}, [copy.buffer]);
    }
  }
  // Frames queued in the worklet now: exact with the shared ring, else estimated from its last
  // report.
  function queuedNow() {
    if (audio.shared) return (Atomics.load(audio.indices, 1) - Atomics.load(audio.indices, 0)) | 0;
    const played = (performance.now() - (audio.queuedAt || 0)) * audio.context.sampleRate / 1000;
    return Math.max((audio.queued || 0) - played, 0);
  }
  // The main thread is about to be busy (a frame), or a touch just started a note: the queue is
  // filled to its target now instead of when the worklet next asks, which may be a frame later.
  function topUp() {
    if (audio.thread || !audio.node || audio.context.state !== 'running') return;
    const queued = Math.floor(queuedNow());
    const frames = Math.ceil((audio.target - queued) / 128) * 128;
    if (frames > 0) feed(frames, queued, false);
  }
  function onWorklet(m) {
    if (m.need) feed(m.need, m.queued, true);
    else if (m.probe) audio.probeResult = m;
  }
  // Browsers let sound start only from a gesture's end (touchend, not touchstart): the first
  // tap's note waits in the mixer until then and sounds from its start.
  function unlock() {
    if (audio.context && audio.context.state !== 'running') audio.context.resume();
  }
  for (const type of ['touchend', 'pointerup', 'mousedown', 'keydown', 'click'])
    window.addEventListener(type, unlock, {capture: true, passive: true});

  // ---- network, links, MIDI, the host
  const transfers = new Map(); // token -> Set of AbortControllers
  function toHeap(text) { return text === null || text === undefined ? 0 : M.allocateUTF8(text); }
  page.fetch = (token, id, urlPtr, post, headersPtr, bodyPtr, bodySize, timeoutMs, maxBytes, maxRedirects) => {
    const url = M.UTF8ToString(urlPtr);
    const headers = new Headers();
    for (const l of M.UTF8ToString(headersPtr).split('\n')) {
      const c = l.indexOf(':');
      if (c > 0) try { headers.append(l.slice(0, c).trim(), l.slice(c + 1).trim()); } catch (e) {}
    }
    const body = post ? heapU8().slice(bodyPtr, bodyPtr + bodySize) : undefined;
    const abort = new AbortController();
    if (!transfers.has(token)) transfers.set(token, new Set());
    transfers.get(token).add(abort);
    const timer = setTimeout(() => abort.abort(), timeoutMs);
    const finish = (code, bytes, headerText, error) => {
      clearTimeout(timer);
      const set = transfers.get(token);
      if (!set || !set.delete(abort)) return; // aborted by a shutdown
      let ptr = 0;
      if (bytes && bytes.length) { ptr = M._malloc(bytes.length); heapU8().set(bytes, ptr); }
      const h = toHeap(headerText), e = toHeap(error);
      M._mt_fetch_done(token, id, code, ptr, bytes ? bytes.length : 0, h, e);
      M._free(h); M._free(e);
      wake();
    };
    // Past the browser's own cache: the client keeps its validators and wants the server's 304.
    // A redirect is followed as the browser allows (its count is not told) or, with none
    // allowed, fails.
    fetch(url, {method: post ? 'POST' : 'GET', headers, body, signal: abort.signal,
                redirect: maxRedirects > 0 ? 'follow' : 'error', cache: 'no-store'})
      .then(async (r) => {
        const declared = Number(r.headers.get('content-length'));
        const lines = [...r.headers].map(([k, v]) => k + ': ' + v).join('\n');
        if (declared > maxBytes) return finish(-1, null, '', 'response body larger than ' + maxBytes + ' bytes');
        const bytes = new Uint8Array(await r.arrayBuffer());
        if (bytes.length > maxBytes) return finish(-1, null, '', 'response body larger than ' + maxBytes + ' bytes');
        finish(r.status, bytes, lines, '');
      })
      .catch((e) => finish(-1, null, '', String(e && e.message || e)));
  };
  page.fetchAbort = (token) => {
    const set = transfers.get(token);
    transfers.delete(token);
    if (set) for (const a of set) a.abort();
  };
  page.openLink = (url) => {
    if (Host.openHook) { Host.openHook(url); return true; }
    window.open(url, '_blank', 'noopener');
    return true;
  };
  let midiAccess = null, midiOn = false;
  page.midi = (on) => {
    midiOn = on;
    if (!on || midiAccess || !navigator.requestMIDIAccess) return;
    navigator.requestMIDIAccess().then((access) => {
      midiAccess = access;
      const listen = () => {
        for (const input of access.inputs.values()) input.onmidimessage = onMidi;
      };
      access.onstatechange = listen; // keyboards plugged in later
      listen();
    }).catch(() => console.log('no MIDI keyboards'));
  };
  function onMidi(e) {
    if (!midiOn || !e.data || !e.data.length) return;
    const ptr = M._malloc(e.data.length);
    heapU8().set(e.data, ptr);
    M._mt_midi(ptr, e.data.length);
    M._free(ptr);
  }
  page.hostCall = (method, a, b, c) => toHeap(Host.call(method, a, b, c));
  Host.init(config, (passed, tag) => {
    const t = toHeap(tag);
    M._mt_parental_gate_answer(passed ? 1 : 0, t);
    M._free(t);
    wake();
  });

  // ---- input
  const KIND = {pointerdown: 0, pointermove: 1, pointerup: 2, pointercancel: 3};
  function onPointer(e) {
    const kind = KIND[e.type];
    if (kind === undefined) return;
    if (e.pointerType === 'mouse' && e.button !== 0 && kind !== 1) return;
    e.preventDefault();
    if (kind === 0) canvas.setPointerCapture(e.pointerId);
    const rect = canvas.getBoundingClientRect();
    const sx = canvas.width / rect.width, sy = canvas.height / rect.height;
    if (measure && kind === 0) measure.touches.push(e.timeStamp), measure.handled.push(performance.now());
    M._mt_pointer(kind, e.pointerType === 'mouse' ? 1 : 0, e.pointerId, (e.clientX - rect.left) * sx,
                  (e.clientY - rect.top) * sy);
    handOver();
  }
  for (const type of Object.keys(KIND)) canvas.addEventListener(type, onPointer, {passive: false});
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('touchstart', (e) => e.preventDefault(), {passive: false});
  function onKey(e) {
    if (e.repeat || e.ctrlKey || e.metaKey || e.altKey) return;
    const code = scancodeOf(e.code);
    if (!code) return;
    e.preventDefault();
    M._mt_key(e.type === 'keydown' ? 1 : 0, code);
    handOver();
  }
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);
  function onResize() {
    if (!fitCanvas()) return;
    M._mt_resize(canvas.width, canvas.height);
    wake();
  }
  window.addEventListener('resize', onResize);
  document.addEventListener('visibilitychange', () => {
    M._mt_visibility(document.hidden ? 1 : 0);
    if (audio.context) document.hidden ? audio.context.suspend() : unlock();
    wake();
  });

  // ---- start: the toy; or, for the tests, nothing until a headless session is asked for
  if (params.has('session')) {
    // A scripted session finds every file at its start, as the native one does.
    await unpackLater();
    state.run = (args) => {
      const text = toHeap(args.join('\n'));
      const code = M._mt_run(text);
      M._free(text);
      return code;
    };
    state.ready = true;
    return;
  }
  const args = [];
  if (params.get('scene')) args.push('--scene', params.get('scene'));
  // What the later packs bring: the toy waits for those files instead of going on without them.
  const coming = laterIndexes.flatMap((p) => wanted(p).flatMap((q) => q.files.map((f) => fullPath(f.path))));
  const comingText = toHeap(coming.join('\n'));
  M._mt_files_coming(comingText);
  M._free(comingText);
  args.push('--density', String(density));
  const argText = toHeap(args.join('\n'));
  const failed = M._mt_start(canvas.width, canvas.height, argText);
  M._free(argText);
  if (failed) throw new Error('the toy did not start');
  unpackLater().catch((e) => console.warn('a screen will wait for a pack that did not come: ' + e))
    .finally(keepOffline);
  state.started = true;
  splash.hidden = true;
  canvas.hidden = false;
  wake();
})().catch((e) => {
  console.error(e);
  window.musicToy = window.musicToy || {};
  window.musicToy.error = String(e && e.stack || e);
  // Rather than a splash that never ends: a browser without WebAssembly SIMD, or a site that
  // could not be read.
  const note = document.getElementById('failed');
  note.textContent = 'The toy cannot start in this browser: ' + (e && e.message || e);
  note.hidden = false;
});

// Physical keys as USB numbers them (the engine's scancodes).
function scancodeOf(code) {
  let m;
  if ((m = /^Key([A-Z])$/.exec(code))) return 4 + m[1].charCodeAt(0) - 65;
  if ((m = /^Digit([1-9])$/.exec(code))) return 30 + Number(m[1]) - 1;
  const named = {Digit0: 39, Enter: 40, NumpadEnter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44,
                 Minus: 45, Equal: 46, BracketLeft: 47, BracketRight: 48, Backslash: 49, Semicolon: 51,
                 Quote: 52, Backquote: 53, Comma: 54, Period: 55, Slash: 56};
  return named[code] || 0;
}

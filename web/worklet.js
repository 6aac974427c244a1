// The sound output: plays the mixer's frames from a ring, asking the page for more as it runs
// low. With a SharedArrayBuffer (a cross-origin isolated page) the page writes into the ring
// itself and the messages only wake it; otherwise the frames come in the messages.
'use strict';

class ToyOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.capacity = o.capacity;   // frames the ring holds
    this.target = o.target;       // frames kept queued
    this.lowWater = o.lowWater;   // below this, more is asked for
    if (o.samples) {
      this.ring = new Float32Array(o.samples);
      this.indices = new Int32Array(o.indices); // [read, write], in frames, counting up
    } else {
      this.ring = new Float32Array(this.capacity * 2);
      this.indices = new Int32Array(2);
    }
    this.shared = !!o.samples;
    this.asked = 0;     // frames asked for and not yet arrived
    this.played = 0;    // frames played since the start (silence included)
    this.underruns = 0;
    this.probe = null;  // tests: a copy of what was played, with when it started
    this.port.onmessage = (e) => this.onMessage(e.data);
  }

  onMessage(m) {
    if (m.frames) {
      if (!this.shared) this.write(m.frames);
      if (m.asked) this.asked = Math.max(this.asked - m.count, 0);
    } else if (m.probe === 'start') {
      this.probe = {chunks: [], frames: 0, limit: m.seconds * sampleRate, from: this.played};
    } else if (m.probe === 'take') {
      const p = this.probe;
      this.probe = null;
      const all = new Float32Array(p ? p.frames : 0);
      let at = 0;
      if (p) for (const c of p.chunks) { all.set(c, at); at += c.length; }
      this.port.postMessage({probe: all, from: p ? p.from : 0, underruns: this.underruns}, [all.buffer]);
    }
  }

  write(block) {
    let w = Atomics.load(this.indices, 1);
    const n = block.length / 2;
    for (let i = 0; i < n; ++i, ++w) {
      const at = (w % this.capacity) * 2;
      this.ring[at] = block[2 * i];
      this.ring[at + 1] = block[2 * i + 1];
    }
    Atomics.store(this.indices, 1, w);
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
    const n = left.length;
    let r = Atomics.load(this.indices, 0);
    const available = Atomics.load(this.indices, 1) - r;
    const take = Math.min(available, n);
    for (let i = 0; i < take; ++i, ++r) {
      const at = (r % this.capacity) * 2;
      left[i] = this.ring[at];
      right[i] = this.ring[at + 1];
    }
    for (let i = take; i < n; ++i) left[i] = right[i] = 0;
    if (take < n && this.asked === 0 && this.played > 0) ++this.underruns;
    Atomics.store(this.indices, 0, r);
    const queued = available - take + this.asked;
    if (queued < this.lowWater) {
      const count = Math.ceil((this.target - queued) / n) * n;
      this.asked += count;
      // queued: what plays before the frames asked for.
      this.port.postMessage({need: count, queued: available - take + this.asked - count});
    }
    if (this.probe && this.probe.frames < this.probe.limit) {
      this.probe.chunks.push(Float32Array.from(left, (x, i) => (x + right[i]) / 2)); // mono
      this.probe.frames += n;
    }
    this.played += n;
    return true;
  }
}

registerProcessor('toy-output', ToyOutput);

// The sound output: plays the mixer's frames from a ring. Where the program has threads its mixer
// writes the ring in the program's shared memory and the worklet wakes it after each quantum it
// takes; otherwise the worklet asks the page for more as it runs low, and the page writes into
// the ring itself (a SharedArrayBuffer, in a cross-origin isolated page) or sends the frames in
// the messages.
'use strict';

class ToyOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.capacity = o.capacity;   // frames the ring holds, a power of two
    this.target = o.target;       // frames kept queued
    this.lowWater = o.lowWater;   // below this, more is asked for
    if (o.samples) {
      this.ring = new Float32Array(o.samples, o.samplesAt || 0, this.capacity * 2);
      // [read, write, sounds begun], in frames, counting up (wrapping at 2^32)
      this.indices = new Int32Array(o.indices, o.indicesAt || 0, 3);
    } else {
      this.ring = new Float32Array(this.capacity * 2);
      this.indices = new Int32Array(3);
    }
    this.shared = !!o.samples;
    this.wakesMixer = !!o.wakesMixer; // the mixer's thread waits on the read index
    this.measure = !!o.measure;       // counts each sound's first sample as it leaves (bench/web/)
    this.quiet = 0;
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
      const at = (w & (this.capacity - 1)) * 2;
      this.ring[at] = block[2 * i];
      this.ring[at + 1] = block[2 * i + 1];
    }
    Atomics.store(this.indices, 1, w);
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
    const n = left.length;
    let r = Atomics.load(this.indices, 0);
    const available = (Atomics.load(this.indices, 1) - r) | 0;
    const take = Math.max(Math.min(available, n), 0);
    for (let i = 0; i < take; ++i, ++r) {
      const at = (r & (this.capacity - 1)) * 2;
      left[i] = this.ring[at];
      right[i] = this.ring[at + 1];
    }
    for (let i = take; i < n; ++i) left[i] = right[i] = 0;
    if (take < n && this.asked === 0 && this.played > 0) ++this.underruns;
    if (this.measure) this.countOnsets(left, right);
    Atomics.store(this.indices, 0, r);
    if (this.wakesMixer) {
      // After every quantum: waking it only once half the queue had played let quanta come short.
      Atomics.notify(this.indices, 0);
    } else {
      const queued = available - take + this.asked;
      if (queued < this.lowWater) {
        const count = Math.ceil((this.target - queued) / n) * n;
        this.asked += count;
        // queued: what plays before the frames asked for.
        this.port.postMessage({need: count, queued: available - take + this.asked - count});
      }
    }
    if (this.probe && this.probe.frames < this.probe.limit) {
      this.probe.chunks.push(Float32Array.from(left, (x, i) => (x + right[i]) / 2)); // mono
      this.probe.frames += n;
    }
    this.played += n;
    return true;
  }

  // A sound's first sample after a quiet stretch: the mixer's thread, woken next, notes the time.
  countOnsets(left, right) {
    for (let i = 0; i < left.length; ++i) {
      if (Math.max(Math.abs(left[i]), Math.abs(right[i])) < 0.002) {
        ++this.quiet;
        continue;
      }
      if (this.quiet > sampleRate / 20) Atomics.add(this.indices, 2, 1);
      this.quiet = 0;
    }
  }
}

registerProcessor('toy-output', ToyOutput);

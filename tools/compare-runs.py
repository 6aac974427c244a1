#!/usr/bin/env python3
"""Compares the screenshots (PNG) and mixes (WAV) of two headless runs of the same script.

Usage: compare-runs.py DIR_A DIR_B FILE...
Identical files pass. Screenshots must have the same pixels. Mixes may differ a little: the
sounds are decoded by Debian's libvorbis and resampled by its libsoxr (SIMD code of its own per
architecture), then stored as 16-bit, so a last-bit difference there can round a stored sample
one 16-bit step the other way (seen: 6 of 531 200 samples, one step each); the mixer itself
draws alike. Bound: no sample off by more than MIX_MAX_STEPS 16-bit steps, and at most
MIX_MAX_SHARE of the samples off at all.
"""
import array
import struct
import sys
import zlib

MIX_MAX_STEPS = 2  # one per voice of the two-finger chord
MIX_MAX_SHARE = 1e-3


def png_pixels(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: not a PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        size, tag = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + size]
        if tag == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0 and colour in (2, 6), f"{path}: unsupported PNG"
            bpp = 4 if colour == 6 else 3
        elif tag == b"IDAT":
            idat += body
        pos += 12 + size
    raw, stride = zlib.decompress(idat), width * bpp
    out, prev = bytearray(), bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):  # the five PNG row filters
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1: line[i] = (line[i] + a) & 255
            elif kind == 2: line[i] = (line[i] + b) & 255
            elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line
        prev = line
    return width, height, bpp, bytes(out)


def wav_samples(path):
    data = open(path, "rb").read()
    pos, fmt = 12, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack_from("<H", body)[0]
        elif tag == b"data":
            return array.array("f" if fmt == 3 else "h", body)
        pos += 8 + size + (size & 1)
    raise ValueError(f"{path}: no data chunk")


def main():
    a_dir, b_dir, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    failures = []
    for name in names:
        a, b = f"{a_dir}/{name}", f"{b_dir}/{name}"
        if open(a, "rb").read() == open(b, "rb").read():
            print(f"{name}: identical")
            continue
        if name.endswith(".png"):
            wa, ha, bpp, pa = png_pixels(a)
            wb, hb, _, pb = png_pixels(b)
            if (wa, ha) != (wb, hb):
                print(f"{name}: sizes differ, {wa}x{ha} and {wb}x{hb}")
                failures.append(name)
                continue
            diffs = [abs(x - y) for x, y in zip(pa, pb)]
            pixels = sum(1 for i in range(0, len(diffs), bpp) if any(diffs[i:i + bpp]))
            if pixels == 0:
                print(f"{name}: same pixels, different file bytes")
                continue
            failures.append(name)
            print(f"{name}: {pixels} of {wa * ha} pixels differ, by at most {max(diffs)} of 255")
        else:
            sa, sb = wav_samples(a), wav_samples(b)
            diffs = [abs(x - y) for x, y in zip(sa, sb)]
            worst = max(diffs, default=0.0)
            off = sum(1 for d in diffs if d > 0)
            steps = worst * 32768
            within = len(sa) == len(sb) and steps <= MIX_MAX_STEPS + 1e-6 and off <= MIX_MAX_SHARE * len(sa)
            print(f"{name}: {off} of {len(sa)} samples differ, by at most {steps:.3g} 16-bit steps "
                  f"({worst:.3g} of full scale; {'within' if within else 'over'} the bound of "
                  f"{MIX_MAX_STEPS} steps on at most {MIX_MAX_SHARE:.1%} of the samples)")
            if not within:
                failures.append(name)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes textures/clouds.png: a seamless tile of soft summer cumulus for the painted sky.

Red is the cloud cover (0 clear sky, 1 full cloud), green the thickness of the cloud's core
(the shader darkens thick parts toward cloud_dark). Both are stored sRGB-encoded, because the
renderer samples every picture as sRGB: the shader then reads the cover itself.
The tile is periodic noise on a lattice that wraps, so it repeats without a seam, and the
picture depends on nothing but the seed below: the same bytes on every machine.
Usage: clouds.py OUTPUT.png [SIZE]
"""
import math
import struct
import sys
import zlib

SEED = 1985


def hash_unit(*values):
    """A fraction in [0, 1) from integers (a 32-bit mixing hash, stable everywhere)."""
    h = 2166136261
    for v in values:
        v &= 0xFFFFFFFF
        for shift in (0, 8, 16, 24):
            h ^= (v >> shift) & 0xFF
            h = (h * 16777619) & 0xFFFFFFFF
    h ^= h >> 15
    h = (h * 0x2C1B3C6D) & 0xFFFFFFFF
    h ^= h >> 12
    return h / 4294967296.0


def gradient_grid(period, octave):
    grid = []
    for j in range(period):
        row = []
        for i in range(period):
            a = hash_unit(SEED, octave, i, j) * 2.0 * math.pi
            row.append((math.cos(a), math.sin(a)))
        grid.append(row)
    return grid


def fade(t):
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0)


def periodic_noise(size, period, octave):
    """Gradient noise over a size × size tile with `period` cells each way, about -0.7..0.7."""
    grid = gradient_grid(period, octave)
    cell = size / period
    out = [[0.0] * size for _ in range(size)]
    xs = []
    for x in range(size):
        fx = (x + 0.5) / cell
        i0 = int(fx)
        tx = fx - i0
        xs.append((i0 % period, (i0 + 1) % period, tx, fade(tx)))
    for y in range(size):
        fy = (y + 0.5) / cell
        j0 = int(fy)
        ty = fy - j0
        uy = fade(ty)
        row0 = grid[j0 % period]
        row1 = grid[(j0 + 1) % period]
        line = out[y]
        for x in range(size):
            i0, i1, tx, ux = xs[x]
            g00 = row0[i0]
            g10 = row0[i1]
            g01 = row1[i0]
            g11 = row1[i1]
            n00 = g00[0] * tx + g00[1] * ty
            n10 = g10[0] * (tx - 1.0) + g10[1] * ty
            n01 = g01[0] * tx + g01[1] * (ty - 1.0)
            n11 = g11[0] * (tx - 1.0) + g11[1] * (ty - 1.0)
            a = n00 + (n10 - n00) * ux
            b = n01 + (n11 - n01) * ux
            line[x] = a + (b - a) * uy
    return out


def smoothstep(a, b, x):
    t = min(max((x - a) / (b - a), 0.0), 1.0)
    return t * t * (3.0 - 2.0 * t)


def to_srgb(c):
    c = min(max(c, 0.0), 1.0)
    return c * 12.92 if c <= 0.0031308 else 1.055 * c ** (1.0 / 2.4) - 0.055


def write_png(path, size, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


def main():
    if len(sys.argv) < 2:
        sys.stderr.write("usage: clouds.py OUTPUT.png [SIZE]\n")
        return 2
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 512
    # Clusters of cloud and wide clear gaps, then the heaps themselves, then their fringes.
    macro = periodic_noise(size, 2, 0)
    heaps = [(periodic_noise(size, p, k + 1), amp) for k, (p, amp) in
             enumerate([(4, 1.0), (8, 0.5), (16, 0.24), (32, 0.1), (64, 0.045)])]
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            n = 0.0
            for field, amp in heaps:
                n += field[y][x] * amp
            # Cumulus are heaps: the detail billows outward where the heap is already thick.
            v = n + 0.55 * macro[y][x]
            cover = smoothstep(0.08, 0.46, v)
            core = smoothstep(0.35, 0.85, v)
            row += bytes((round(to_srgb(cover) * 255), round(to_srgb(core) * 255), 0, 255))
        rows.append(row)
    write_png(sys.argv[1], size, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())

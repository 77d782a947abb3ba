#!/usr/bin/env python3
"""PSNR of an avatar animation's picture area against the photo averaged down to 142 x 142.

Usage: quality-psnr.py REFERENCE.rgb FRAMES.rgb FRAME_COUNT

REFERENCE.rgb: 142 x 142 raw RGB (the photo, area-averaged). FRAMES.rgb: the animation's
frames composed (coalesced), each 144 x 144 raw RGB, one after the other. The area is
pixels (1, 1) to (142, 142) of every frame, without the badge's box (111, 9, 27 x 15).
Prints the PSNR in dB over all frames together.
"""
import math
import sys

reference = open(sys.argv[1], "rb").read()
frames = open(sys.argv[2], "rb").read()
count = int(sys.argv[3])
squared = 0
samples = 0
for f in range(count):
    base = f * 144 * 144 * 3
    for y in range(142):
        for x in range(142):
            fx, fy = x + 1, y + 1
            if 111 <= fx < 138 and 9 <= fy < 24:
                continue
            a = (y * 142 + x) * 3
            b = base + (fy * 144 + fx) * 3
            for c in range(3):
                d = reference[a + c] - frames[b + c]
                squared += d * d
            samples += 3
mse = squared / samples
print("inf" if mse == 0 else "%.2f" % (10 * math.log10(255 * 255 / mse)))

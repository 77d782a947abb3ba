#!/usr/bin/python3
"""What an animation shows against the exact frames it was made from.

Usage: quality-metrics.py FRAMES_DIR GIF [BUTTERAUGLI_FRAMES]

FRAMES_DIR holds the exact frames 1.bmp ... N.bmp (vantrel-cli make --frames-dir). The GIF's
frames are composed as a viewer shows them (ImageMagick's -coalesce). Prints three numbers:
PSNR in dB over all frames' pixels together, the mean SSIM of the frames (scikit-image,
on the colour channels), and the largest butteraugli distance among the frames listed in
BUTTERAUGLI_FRAMES (comma separated, 1-based; default 1,8,15,22,29; 'none' leaves it out,
printing 0).
"""
import math
import os
import subprocess
import sys
import tempfile

import numpy
from PIL import Image
from skimage.metrics import structural_similarity

frames_dir, gif = sys.argv[1], sys.argv[2]
chosen = sys.argv[3] if len(sys.argv) > 3 else "1,8,15,22,29"
count = len([n for n in os.listdir(frames_dir) if n.endswith(".bmp") and n[:-4].isdigit()])
exact = [numpy.asarray(Image.open(os.path.join(frames_dir, f"{i}.bmp")).convert("RGB"), dtype=numpy.uint8)
         for i in range(1, count + 1)]
height, width = exact[0].shape[:2]
raw = subprocess.run(["convert", gif, "-coalesce", "-depth", "8", "rgb:-"], check=True,
                     capture_output=True).stdout
shown = numpy.frombuffer(raw, dtype=numpy.uint8).reshape(-1, height, width, 3)
if len(shown) != count:
    sys.exit(f"{gif}: {len(shown)} frames, the exact frames are {count}")

squared = sum(float(((e.astype(numpy.int32) - s.astype(numpy.int32)) ** 2).sum()) for e, s in zip(exact, shown))
mse = squared / (count * height * width * 3)
psnr = 99.0 if mse == 0 else 10 * math.log10(255 * 255 / mse)
ssim = sum(structural_similarity(e, s, channel_axis=2, data_range=255) for e, s in zip(exact, shown)) / count

worst = 0.0
if chosen != "none":
    with tempfile.TemporaryDirectory() as work:
        for i in (int(n) for n in chosen.split(",")):
            if i > count:
                continue
            a, b = os.path.join(work, "a.png"), os.path.join(work, "b.png")
            Image.fromarray(exact[i - 1]).save(a)
            Image.fromarray(numpy.ascontiguousarray(shown[i - 1])).save(b)
            out = subprocess.run(["butteraugli", a, b], check=True, capture_output=True, text=True).stdout
            worst = max(worst, float(out.split()[0]))
print(f"{psnr:.2f} {ssim:.4f} {worst:.2f}")

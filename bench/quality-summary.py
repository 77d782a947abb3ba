#!/usr/bin/python3
"""The summary of bench/quality.sh: tables of its points and the curve's gnuplot script.

Usage: quality-summary.py POINTS.tsv OUT_DIR

Prints, for the held-out and the tuning photos, each method's mean size and quality at each
setting; then the goals read on the held-out photos. Writes OUT_DIR/curve.gp (with its data
beside it), which draws OUT_DIR/curve.png: mean PSNR against mean size, a line per method.
"""
import collections
import csv
import os
import statistics
import sys

points_path, out = sys.argv[1], sys.argv[2]
rows = list(csv.DictReader(open(points_path), delimiter="\t"))
for row in rows:
    row["kb"] = int(row["bytes"]) / 1024
    for key in ("psnr", "ssim", "butteraugli"):
        row[key] = float(row[key])

LABELS = {
    "classic": "vantrel classic",
    "classic-compact": "vantrel --optimize",
    "high": "vantrel --quality high",
    "high-compact": "vantrel --quality high --optimize --lossy N",
    "high-compact-dither": "vantrel --quality high --optimize --dither",
    "max-size": "vantrel --quality high --optimize --max-size N K",
    "gifsicle": "gifsicle -O3 --lossy=N (over vantrel's compact file)",
    "gifski": "gifski --quality N",
    "ffmpeg": "ffmpeg palettegen, paletteuse",
    "libvips": "libvips gifsave",
}


def setting_key(value):
    return (0, float(value)) if value.replace(".", "").isdigit() else (1, 0)


def table(subset, title):
    print(f"\n{title} ({len({r['photo'] for r in subset})} photos): means\n")
    print("| method | setting | size KB | PSNR dB | SSIM | butteraugli | time ms |")
    print("|---|---|---|---|---|---|---|")
    groups = collections.OrderedDict()
    for row in subset:
        groups.setdefault((row["method"], row["setting"]), []).append(row)
    order = list(LABELS)
    for (method, setting), group in sorted(groups.items(), key=lambda g: (order.index(g[0][0]), setting_key(g[0][1]))):
        times = [float(r["ms"]) for r in group if r["ms"] != "-"]
        time = f"{statistics.median(times):.0f}" if times else "-"
        print(f"| {LABELS[method]} | {setting} | {statistics.mean(r['kb'] for r in group):.1f} | "
              f"{statistics.mean(r['psnr'] for r in group):.2f} | {statistics.mean(r['ssim'] for r in group):.4f} | "
              f"{statistics.mean(r['butteraugli'] for r in group):.2f} | {time} |")
    return groups


held = [r for r in rows if r["set"] == "held-out"]
groups = table(held, "Held-out photos")
table([r for r in rows if r["set"] == "tuning"], "Tuning photos")

by_photo = collections.defaultdict(dict)
for row in held:
    by_photo[row["photo"]][(row["method"], row["setting"])] = row
photos = sorted(by_photo)

print("\nGoals on the held-out photos\n")
compact = [by_photo[p][("high-compact", "0")] for p in photos]
print(f"- compact high quality: mean {statistics.mean(r['kb'] for r in compact):.1f} KB (goal at most 30), "
      f"mean {statistics.mean(r['psnr'] for r in compact):.2f} dB (goal at least 40)")
for size in ("24", "16"):
    fitted = [by_photo[p].get(("max-size", size)) for p in photos]
    fits = [r for r in fitted if r is not None and r["kb"] <= int(size)]
    mean = f"{statistics.mean(r['psnr'] for r in fits):.2f} dB" if fits else "-"
    print(f"- --max-size {size}K: fits {len(fits)} of {len(photos)} photos, mean PSNR {mean}")
print("\n| size KB | vantrel --max-size PSNR dB | best gifski of that size or less, dB | difference, mean (least) |")
print("|---|---|---|---|")
for size in ("20", "24", "28", "32", "48"):
    ours, theirs, differences = [], [], []
    for p in photos:
        mine = by_photo[p].get(("max-size", size))
        if mine is None:
            continue
        candidates = [r for (m, _), r in by_photo[p].items() if m == "gifski" and r["kb"] <= int(size)]
        ours.append(mine["psnr"])
        if candidates:
            best = max(r["psnr"] for r in candidates)
            theirs.append(best)
            differences.append(mine["psnr"] - best)
    if not ours:
        continue
    theirs_text = f"{statistics.mean(theirs):.2f} ({len(theirs)} photos)" if theirs else "none that small"
    diff_text = f"{statistics.mean(differences):+.2f} ({min(differences):+.2f})" if differences else "-"
    print(f"| {size} | {statistics.mean(ours):.2f} | {theirs_text} | {diff_text} |")

# Lossy LZW against gifsicle's over the same file: our curve, interpolated at each of its sizes.
print("\n| gifsicle --lossy | its size KB, PSNR dB | vantrel --lossy at that size, PSNR dB |")
print("|---|---|---|")
for setting in sorted({r["setting"] for r in held if r["method"] == "gifsicle"}, key=float):
    theirs, ours = [], []
    for p in photos:
        g = by_photo[p].get(("gifsicle", setting))
        curve = sorted((r["kb"], r["psnr"]) for (m, _), r in by_photo[p].items() if m == "high-compact")
        if g is None or len(curve) < 2 or not curve[0][0] <= g["kb"] <= curve[-1][0]:
            continue
        for (k0, q0), (k1, q1) in zip(curve, curve[1:]):
            if k0 <= g["kb"] <= k1:
                ours.append(q0 + (q1 - q0) * (g["kb"] - k0) / (k1 - k0) if k1 > k0 else q1)
                theirs.append((g["kb"], g["psnr"]))
                break
    if theirs:
        print(f"| {setting} | {statistics.mean(t[0] for t in theirs):.1f}, {statistics.mean(t[1] for t in theirs):.2f} "
              f"| {statistics.mean(ours):.2f} ({len(ours)} photos) |")

times = [(by_photo[p][("max-size", s)], by_photo[p][("high-compact", "0")]) for p in photos
         for s in ("16", "20", "24", "28", "32", "48") if ("max-size", s) in by_photo[p]]
ratios = [float(a["ms"]) / float(b["ms"]) for a, b in times if a["ms"] != "-" and float(b["ms"]) > 0]
if ratios:
    print(f"\n- --max-size's time over one compact make: median {statistics.median(ratios):.2f}x, "
          f"largest {max(ratios):.2f}x (goal at most 4x)")

# The curve: mean size and PSNR on the held-out photos, one line per method.
curves = ["high-compact", "max-size", "gifsicle", "gifski", "classic-compact", "ffmpeg", "libvips",
          "high-compact-dither"]
with open(os.path.join(out, "curve.gp"), "w") as gp:
    gp.write(f'set terminal pngcairo size 900,560 font ",11"\nset output "{os.path.join(out, "curve.png")}"\n')
    gp.write('set xlabel "mean file size, KB (held-out photos)"\nset ylabel "mean PSNR against the exact frames, dB"\n')
    gp.write('set key bottom right\nset grid\nset xrange [0:*]\n')
    plots = []
    for method in curves:
        points = []
        for (m, setting), group in groups.items():
            if m == method and len(group) == len(photos):
                points.append((statistics.mean(r["kb"] for r in group), statistics.mean(r["psnr"] for r in group)))
        if not points:
            continue
        data = os.path.join(out, f"curve-{method}.dat")
        with open(data, "w") as f:
            for kb, psnr in sorted(points):
                f.write(f"{kb:.2f} {psnr:.3f}\n")
        plots.append(f'"{data}" with linespoints title "{LABELS[method]}"')
    gp.write("plot " + ", \\\n     ".join(plots) + "\n")

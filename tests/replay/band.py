# The share, in percent, of the playfield's middle rows in a screenshot of the game's window that
# look like the band a playback draws at its end: dark, or the grey of its lines and their edges.
# The scale is the picture's width over the window's 357 pixels.
# Usage: python3 band.py SHOT.png   (PYTHONPATH holding tests/install, for pngread)
import sys
from pngread import read_png

w, h, ch, rows = read_png(sys.argv[1])
s = max(1, w // 357)
mid = (19 + 160) * s
hits = total = 0
for y in range(mid - 8 * s, mid + 8 * s):
    for x in range(255 * s):
        r, g, b = rows[y][ch * x:ch * x + 3]
        total += 1
        hits += max(r, g, b) <= 0x3F or max(r, g, b) - min(r, g, b) <= 0x20
print(round(100 * hits / total))

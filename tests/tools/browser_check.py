#!/usr/bin/env python3
"""Loads the pages qmview writes for a bulletin (alone, and with a year's chart) in headless
Chromium and checks the screenshots: the frame is drawn in light blue and the heading stands in
bright white on blue where the page's geometry puts them (8 px padding, 18 px lines, a 16 px
monospace font about 9.6 px a column), and the chart's bars show below the bulletin.
Exits 0 when the page looks right, 1 when it does not, 77 when there is no Chromium to ask."""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

SKIP = 77
PADDING, LINE_HEIGHT, COLUMN_WIDTH = 8, 18, 9.6

LIGHT_BLUE = (0x55, 0x55, 0xFF)   # WWIV colour 7, the frame
BLUE = (0x00, 0x00, 0xAA)         # the background of colour 4, the headings
WHITE = (0xFF, 0xFF, 0xFF)        # the foreground of colour 4
LIGHT_CYAN = (0x55, 0xFF, 0xFF)   # the chart's megabytes
LIGHT_GREEN = (0x55, 0xFF, 0x55)  # the chart's connections


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG, without interlacing."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace:
        raise ValueError("unsupported PNG: depth %d, colour type %d, interlace %d" % (depth, colour_type, interlace))
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def near(pixel, colour, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def cell_box(line, first_column, last_column):
    """Pixel bounds (x0, x1, y0, y1) of columns first..last of a bulletin line, a margin cut off."""
    x0 = int(PADDING + first_column * COLUMN_WIDTH) + 2
    x1 = int(PADDING + (last_column + 1) * COLUMN_WIDTH) - 2
    y0 = PADDING + line * LINE_HEIGHT
    return x0, x1, y0, y0 + LINE_HEIGHT


def top_of(box, pixels):
    x0, x1, y0, _ = box
    return x0, x1, y0, y0 + pixels


def share(rows, box, colour):
    x0, x1, y0, y1 = box
    pixels = [rows[y][x] for y in range(y0, y1) for x in range(x0, x1)]
    return sum(near(p, colour) for p in pixels) / len(pixels)


def screenshot(browser, page, width, height):
    """The rows of pixels of the page as headless Chromium draws it, or None when it draws nothing."""
    png = page[:-len(".html")] + ".png"
    if os.path.exists(png):
        os.remove(png)
    with tempfile.TemporaryDirectory() as profile:
        command = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--hide-scrollbars", "--force-device-scale-factor=1", "--user-data-dir=" + profile,
                   "--screenshot=" + png, "--window-size=%d,%d" % (width, height)]
        if os.geteuid() == 0:
            command.append("--no-sandbox")  # Chromium refuses to start its sandbox as root
        command.append("file://" + os.path.abspath(page))
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=150)
    if not os.path.exists(png):
        print("FAIL: chromium wrote no screenshot of %s (exit %d)\n%s"
              % (page, result.returncode, result.stdout.decode(errors="replace")))
        return None
    got_width, got_height, rows = read_png(png)
    print("screenshot %dx%d: %s" % (got_width, got_height, png))
    if (got_width, got_height) != (width, height):
        print("FAIL: expected a %dx%d screenshot" % (width, height))
        return None
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qmview", required=True)
    parser.add_argument("--bulletin", required=True)
    parser.add_argument("--chart", required=True, help="an NLYEAR.yy for the page's chart")
    parser.add_argument("--workdir", required=True)
    args = parser.parse_args()

    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        print("SKIP: no chromium on PATH (Debian package chromium)")
        return SKIP

    os.makedirs(args.workdir, exist_ok=True)
    page, chart_page = (os.path.join(args.workdir, name) for name in ("DAYSTAT.html", "DAYSTAT.chart.html"))
    with open(page, "wb") as f:
        subprocess.run([args.qmview, "--html", args.bulletin], stdout=f, check=True)
    with open(chart_page, "wb") as f:
        subprocess.run([args.qmview, "--html", "--chart", args.chart, args.bulletin], stdout=f, check=True)

    rows = screenshot(browser, page, 800, 300)
    chart_rows = screenshot(browser, chart_page, 800, 800)
    if rows is None or chart_rows is None:
        return 1
    # Line 2 is the heading, columns 20 to 51 in colour 4; line 3 the top rule, columns 3 to 71 in
    # colour 7; line 4 begins with the frame's bar in column 3; line 0 is empty. The chart stands
    # below the bulletin's 12 lines.
    below_bulletin = (0, 640, PADDING * 2 + 12 * LINE_HEIGHT, 800)
    checks = [
        ("heading background is blue", share(rows, cell_box(2, 21, 50), BLUE), 0.4, 1.0),
        ("heading text is bright white", share(rows, cell_box(2, 21, 50), WHITE), 0.03, 0.6),
        ("top rule is light blue", share(rows, cell_box(3, 4, 70), LIGHT_BLUE), 0.08, 0.8),
        ("frame bar is light blue", share(rows, cell_box(4, 3, 3), LIGHT_BLUE), 0.05, 0.6),
        ("blanks beside the frame stay black", share(rows, cell_box(4, 0, 1), (0, 0, 0)), 0.99, 1.0),
        # The banner's background may reach a pixel or two into the line above; its top stays black.
        ("the empty first line is black", share(rows, top_of(cell_box(0, 0, 70), 12), (0, 0, 0)), 0.99, 1.0),
        ("no frame colour in the heading", share(rows, cell_box(2, 21, 50), LIGHT_BLUE), 0.0, 0.01),
        ("the page with a chart shows the same bulletin", share(chart_rows, cell_box(2, 21, 50), BLUE), 0.4, 1.0),
        ("megabyte bars are light cyan", share(chart_rows, below_bulletin, LIGHT_CYAN), 0.01, 0.2),
        ("connection bars are light green", share(chart_rows, below_bulletin, LIGHT_GREEN), 0.01, 0.2),
    ]
    failed = 0
    for what, value, low, high in checks:
        good = low <= value <= high
        failed += not good
        print("%s: %s (%.3f of the pixels, expected %.2f to %.2f)" % ("ok" if good else "FAIL", what, value, low, high))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

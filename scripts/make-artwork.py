#!/usr/bin/env python3
"""Draws Lumiscribe's button glyphs, mouse cursors and icon into resources/.

Standard library only, and deterministic: running it twice writes the same bytes,
so the PNGs in the repository are always what this script draws.

    scripts/make-artwork.py [RESOURCES_DIR]

Glyphs are opaque RGB whose bottom-left pixel holds the colour the toolbar treats as
transparent; cursors and icons are RGBA.
"""
import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------- PNG output


def write_png(path, width, height, rows, alpha):
    """rows: height lists of width (r, g, b) or (r, g, b, a) tuples."""
    raw = bytearray()
    for row in rows:
        assert len(row) == width
        raw.append(0)  # filter: none
        for px in row:
            raw.extend(px if alpha else px[:3])

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    colour_type = 6 if alpha else 2
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
           + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


class Image:
    def __init__(self, width, height, fill):
        self.width, self.height = width, height
        self.px = [[fill] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height and colour is not None:
            self.px[y][x] = colour

    def get(self, x, y):
        return self.px[y][x]

    def paste(self, other, ox, oy):
        for y in range(other.height):
            for x in range(other.width):
                self.set(ox + x, oy + y, other.px[y][x])


def draw_map(img, ox, oy, art, palette):
    """Pixel art: one character per pixel; characters missing from palette are left alone."""
    for y, line in enumerate(art):
        for x, ch in enumerate(line):
            if ch in palette:
                img.set(ox + x, oy + y, palette[ch])


def strip(cells):
    """Cells of equal size side by side, left to right."""
    out = Image(cells[0].width * len(cells), cells[0].height, None)
    for i, cell in enumerate(cells):
        out.paste(cell, i * cell.width, 0)
    return out


# --------------------------------------------------------- shapes on pixels
# A shape is a predicate on a pixel centre. Outlines come from the shape itself:
# a pixel of the shape with a 4-neighbour outside it. On 45 degree edges this
# gives a clean one-pixel staircase.


def mask_of(width, height, inside):
    return [[inside(x + 0.5, y + 0.5) for x in range(width)] for y in range(height)]


def in_polygon(px, py, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def is_edge(mask, x, y):
    h, w = len(mask), len(mask[0])
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        nx, ny = x + dx, y + dy
        if not (0 <= nx < w and 0 <= ny < h) or not mask[ny][nx]:
            return True
    return False


class DiagonalPen:
    """A felt-tip pen lying at 45 degrees, tip at (tx, ty), body towards the bottom right.

    along: distance from the tip along the pen; across: signed distance from its axis,
    positive on the upper-right side.
    """

    def __init__(self, tx, ty, nib, collar, length, nib_tip, radius):
        self.tx, self.ty = tx, ty
        self.nib, self.collar, self.length = nib, collar, length
        self.nib_tip, self.radius = nib_tip, radius

    def coords(self, x, y):
        dx, dy = x - self.tx, y - self.ty
        return (dx + dy) / math.sqrt(2), (dx - dy) / math.sqrt(2)

    def part(self, x, y):
        """'nib', 'collar', 'body' or None for the pixel centre (x, y)."""
        along, across = self.coords(x, y)
        if along < 0 or along > self.length:
            return None
        if along < self.nib:
            reach = self.nib_tip + (self.radius * 0.8 - self.nib_tip) * along / self.nib
            return "nib" if abs(across) <= reach else None
        if abs(across) > self.radius:
            return None
        # The far end is rounded off a little so it does not look cut.
        end = self.length - along
        if end < 1.2 and abs(across) > self.radius - (1.2 - end) * 1.5:
            return None
        return "collar" if along < self.collar else "body"


def draw_pen(img, pen, colours):
    """colours: nib, nib_edge, collar, body, shade, light, edge (any may be None)."""
    mask = mask_of(img.width, img.height, lambda x, y: pen.part(x, y) is not None)
    for y in range(img.height):
        for x in range(img.width):
            if not mask[y][x]:
                continue
            part = pen.part(x + 0.5, y + 0.5)
            along, across = pen.coords(x + 0.5, y + 0.5)
            edge = is_edge(mask, x, y)
            if part == "nib":
                # The very point keeps the nib's own colour: it is what marks the hot spot.
                shaded = edge and along > 1.5 and colours.get("nib_edge")
                colour = colours["nib_edge"] if shaded else colours["nib"]
            elif edge:
                colour = colours["edge"]
            elif part == "collar":
                colour = colours["collar"]
            elif across < -pen.radius * 0.2:
                colour = colours["shade"]   # lower-left flank of the barrel
            elif across > pen.radius * 0.45 and colours.get("light"):
                colour = colours["light"]
            else:
                colour = colours["body"]
            img.set(x, y, colour)


# ------------------------------------------------------------------ glyphs

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def arrow_cell(outline, fill):
    cell = Image(19, 19, WHITE)
    art = [
        "o",
        "oo",
        "ofo",
        "offo",
        "offfo",
        "offffo",
        "offfffo",
        "offffffo",
        "offfffffo",
        "offffffffo",
        "offfffoooo",
        "offoffo",
        "ofo offo",
        "oo  offo",
        "o    offo",
        "     offo",
        "      oo",
    ]
    draw_map(cell, 5, 1, art, {"o": outline, "f": fill})
    return cell


def glyph_browse():
    # The pointer's inside is near-white, not white: white is the see-through colour.
    return strip([
        arrow_cell((112, 112, 112), (192, 192, 192)),
        arrow_cell((160, 160, 160), (216, 216, 216)),
        arrow_cell(BLACK, (248, 248, 248)),
        arrow_cell(BLACK, (248, 248, 248)),
    ])


def pen_cell(stroke, colours):
    cell = Image(19, 19, WHITE)
    for x in range(3, 18):
        cell.set(x, 2, stroke)
        cell.set(x, 3, stroke)
    draw_pen(cell, DiagonalPen(2.5, 2.5, nib=4.4, collar=6.6, length=19.0, nib_tip=0.3, radius=2.6), colours)
    return cell


def glyph_pen():
    grey = {"nib": (72, 72, 72), "collar": (150, 150, 150), "body": (200, 200, 200),
            "shade": (168, 168, 168), "light": (224, 224, 224), "edge": (96, 96, 96)}
    faint = {"nib": (128, 128, 128), "collar": (184, 184, 184), "body": (220, 220, 220),
             "shade": (200, 200, 200), "light": (236, 236, 236), "edge": (150, 150, 150)}
    blue = {"nib": (0, 0, 150), "collar": (180, 190, 210), "body": (40, 100, 235),
            "shade": (20, 60, 190), "light": (120, 170, 255), "edge": (0, 0, 110)}
    return strip([
        pen_cell((136, 136, 136), grey),
        pen_cell((184, 184, 184), faint),
        pen_cell((0, 168, 0), blue),
        pen_cell((0, 168, 0), blue),
    ])


LIGHT_GREY = (232, 232, 232)

def eraser_block(width, height, top_face, depth):
    """Map of a tilted block: 't' top face, 's' side face, 'o' outline, ' ' outside.

    top_face: the corners of the upper face; the block stands depth pixels below it.
    """
    def in_top(x, y):
        return in_polygon(x, y, top_face)

    def in_block(x, y):
        return any(in_top(x, y - d * 0.5) for d in range(2 * depth + 1))
    block = mask_of(width, height, in_block)
    top = mask_of(width, height, in_top)
    rows = []
    for y in range(height):
        row = ""
        for x in range(width):
            if not block[y][x]:
                row += " "
            elif is_edge(block, x, y) or (top[y][x] and is_edge(top, x, y)):
                row += "o"
            else:
                row += "t" if top[y][x] else "s"
        rows.append(row)
    return rows


def eraser_cell(outline, top, side, shadow):
    cell = Image(19, 19, LIGHT_GREY)
    art = eraser_block(19, 17, [(3.5, 5.0), (7.5, 1.0), (16.5, 10.0), (12.5, 14.0)], 3)
    draw_map(cell, 0, 0, art, {"o": outline, "t": top, "s": side})
    for x in range(2, 18):
        cell.set(x, 18, shadow)
    return cell


def glyph_eraser():
    return strip([
        eraser_cell((120, 120, 120), (250, 250, 250), (196, 196, 196), (176, 176, 176)),
        eraser_cell((168, 168, 168), (246, 246, 246), (214, 214, 214), (200, 200, 200)),
        eraser_cell(BLACK, (255, 255, 255), (96, 96, 96), (128, 128, 128)),
        eraser_cell(BLACK, (255, 255, 255), (96, 96, 96), (128, 128, 128)),
    ])


SILVER = (192, 192, 192)


def glyph_camera():
    img = Image(20, 18, SILVER)
    dark, body, shade = (40, 40, 40), (128, 128, 128), (100, 100, 100)
    # Body with rounded corners, and the hump that carries the viewfinder.
    draw_map(img, 0, 0, [
        "                    ",
        "                    ",
        "                    ",
        "           kkkkk    ",
        "  yy      khhhhhk   ",
        " kyykkkkkkkkkkkkkkk ",
        "kbbbbbbbbbbbbbbbbbbk",
    ] + ["kbbbbbbbbbbbbbbbbbdk"] * 7 + [
        "kddddddddddddddddddk",
        " kkkkkkkkkkkkkkkkkk ",
    ], {"k": dark, "b": body, "d": shade, "h": (160, 160, 160), "y": (255, 216, 0)})
    # The lens: a dark ring around blue glass with a glint.
    cx, cy = 10.0, 10.5
    for y in range(img.height):
        for x in range(img.width):
            r = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if r <= 2.6:
                img.set(x, y, (56, 88, 150))
            elif r <= 4.3:
                img.set(x, y, (24, 24, 24))
    img.set(9, 9, (210, 228, 255))
    img.set(8, 10, (150, 180, 230))
    return img


def glyph_quit():
    img = Image(19, 19, (204, 204, 204))
    frame = [" " + "f" * 17 + " "] * 2 + [" ff" + "w" * 13 + "ff "] * 14 + [" " + "f" * 17 + " ", " " * 19]
    draw_map(img, 0, 0, frame, {"f": (72, 72, 72), "w": WHITE})
    # A figure running to the right, leaning into the stride.
    draw_map(img, 4, 3, [
        "        kk ",
        "        kk ",
        "    kkkk   ",
        "   k kkkk  ",
        "  k  kkk kk",
        "    kkk    ",
        "   kkkkk   ",
        "  kk   k   ",
        " kk    k   ",
        "kk     kk  ",
    ], {"k": BLACK})
    return img


# ----------------------------------------------------------------- cursors

CLEAR = (0, 0, 0, 0)


def rgba(c):
    return c + (255,) if c is not None else None


def cursor_pen():
    """Hot spot (0, 0): the blue tip sits in the top-left corner."""
    img = Image(32, 32, CLEAR)
    pen = DiagonalPen(0.0, 0.0, nib=7.0, collar=11.0, length=39.0, nib_tip=0.8, radius=4.4)
    colours = {"nib": rgba((0, 0, 255)), "nib_edge": rgba((0, 0, 128)),
               "collar": rgba((192, 192, 192)), "body": rgba(WHITE),
               "shade": rgba((192, 192, 192)), "light": None, "edge": rgba((128, 0, 0))}
    draw_pen(img, pen, colours)
    return img


ERASER_CURSOR = [
    # w: top face, k: outline and side face, -: base line
    "             k                  ",
    "            kwk                 ",
    "           kwwwk                ",
    "          kwwwwwk               ",
    "         kwwwwwwwk              ",
    "        kwwwwwwwwwk             ",
    "       kwwwwwwwwwwwk            ",
    "      kwwwwwwwwwwwwwk           ",
    "      kkwwwwwwwwwwwwwk          ",
    "      kkkwwwwwwwwwwwwwk         ",
    "      kkkkwwwwwwwwwwwwwk        ",
    "       kkkkwwwwwwwwwwwwwk       ",
    "        kkkkwwwwwwwwwwwkk       ",
    "         kkkkwwwwwwwwwkkk       ",
    "          kkkkwwwwwwwkkk        ",
    "           kkkkwwwwwkkk         ",
    "            kkkkwwwkkk          ",
    "             kkkkwkkk           ",
    "              kkkkkk            ",
    "               kkkk             ",
    "                                ",
    "          ------------          ",
]


def cursor_eraser():
    """Monochrome; hot spot (16, 16) falls in the block's lower part."""
    img = Image(32, 32, CLEAR)
    draw_map(img, 0, 2, ERASER_CURSOR, {"w": rgba(WHITE), "k": rgba(BLACK), "-": rgba(BLACK)})
    return img


# -------------------------------------------------------------------- icon
# The icon is vector shapes in a 0..1 square, rendered with 4x4 samples per pixel
# and also written as SVG, so every size and the SVG show one picture.


def rounded_rect(x0, y0, x1, y1, r, steps=6):
    pts = []
    for cx, cy, a0 in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
        for i in range(steps + 1):
            a = math.radians(a0 + 90 * i / steps)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def near_polyline(px, py, pts, half):
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
        if (px - ax - t * vx) ** 2 + (py - ay - t * vy) ** 2 <= half * half:
            return True
    return False


def bbox(shape):
    kind = shape[0]
    if kind == "poly":
        pts, pad = shape[1], 0
    else:
        pts, pad = shape[1], shape[2] / 2
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad


def hex_colour(c):
    return "#%02x%02x%02x" % c


def along(p, q, t):
    return (p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t)


def pen_outline(tip, end, half, nib_len):
    """Polygon of a pen body from the nib's base to the end, and the nib as a triangle."""
    dx, dy = end[0] - tip[0], end[1] - tip[1]
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    vx, vy = -uy, ux
    base = (tip[0] + ux * nib_len, tip[1] + uy * nib_len)

    def side(p, s, w):
        return (p[0] + vx * w * s, p[1] + vy * w * s)
    body = [side(base, 1, half), side(end, 1, half), side(end, -1, half), side(base, -1, half)]
    collar_end = along(base, end, 0.22)
    collar = [side(base, 1, half), side(collar_end, 1, half), side(collar_end, -1, half), side(base, -1, half)]
    nib = [side(tip, 1, half * 0.25), side(base, 1, half * 0.7), side(base, -1, half * 0.7), side(tip, -1, half * 0.25)]
    shade = [side(collar_end, -1, half * 0.15), side(end, -1, half * 0.15), side(end, -1, half), side(collar_end, -1, half)]
    return body, collar, nib, shade


def icon_shapes(size):
    """Back to front: (kind, points, [line width,] colour). Thin parts thicken at small sizes."""
    px = 1.0 / size  # one pixel in icon units
    edge = max(0.03, 1.5 * px)
    stroke_w = max(0.075, 2.4 * px)
    frame = (46, 52, 64)
    shapes = [
        ("poly", rounded_rect(0.04, 0.10, 0.96, 0.76, 0.06), frame),
        ("poly", rounded_rect(0.04 + edge + 0.02, 0.10 + edge + 0.02, 0.96 - edge - 0.02, 0.76 - edge - 0.02, 0.02), (214, 232, 248)),
        ("poly", [(0.42, 0.76), (0.58, 0.76), (0.62, 0.87), (0.38, 0.87)], frame),
        ("poly", rounded_rect(0.26, 0.86, 0.74, 0.93, 0.025), frame),
    ]
    tip = (0.56, 0.50)
    wave = [(0.16, 0.56), (0.22, 0.44), (0.28, 0.36), (0.34, 0.40), (0.38, 0.52), (0.43, 0.60),
            (0.49, 0.58), (0.53, 0.53), tip]
    shapes.append(("line", wave, stroke_w, (220, 30, 40)))
    half = max(0.065, 2.2 * px)
    body, collar, nib, shade = pen_outline(tip, (0.90, 0.10), half, 0.10)
    outline_w = max(0.022, 1.2 * px)
    shapes += [
        ("line", body + [body[0]], outline_w * 2, (90, 20, 20)),
        ("line", nib + [nib[0]], outline_w * 2, (20, 20, 110)),
        ("poly", body, (250, 250, 250)),
        ("poly", shade, (190, 192, 198)),
        ("poly", collar, (160, 164, 172)),
        ("poly", nib, (30, 70, 230)),
    ]
    return shapes


def render_icon(size):
    shapes = icon_shapes(size)
    boxes = [bbox(s) for s in shapes]
    n = 4
    img = Image(size, size, CLEAR)
    for y in range(size):
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied colour and coverage
            for sy in range(n):
                for sx in range(n):
                    u = (x + (sx + 0.5) / n) / size
                    v = (y + (sy + 0.5) / n) / size
                    colour = None
                    for shape, (bx0, by0, bx1, by1) in zip(shapes, boxes):
                        if u < bx0 or u > bx1 or v < by0 or v > by1:
                            continue
                        if shape[0] == "poly":
                            hit = in_polygon(u, v, shape[1])
                        else:
                            hit = near_polyline(u, v, shape[1], shape[2] / 2)
                        if hit:
                            colour = shape[-1]
                    if colour:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            if acc[3]:
                a = acc[3] / (n * n)
                img.set(x, y, (round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(255 * a)))
    return img


def icon_svg():
    s = 128
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">']

    def pts(points):
        return " ".join("%.2f,%.2f" % (x * s, y * s) for x, y in points)
    for shape in icon_shapes(s):
        if shape[0] == "poly":
            out.append('  <polygon points="%s" fill="%s"/>' % (pts(shape[1]), hex_colour(shape[2])))
        else:
            out.append('  <polyline points="%s" fill="none" stroke="%s" stroke-width="%.2f" '
                       'stroke-linecap="round" stroke-linejoin="round"/>'
                       % (pts(shape[1]), hex_colour(shape[3]), shape[2] * s))
    out.append("</svg>")
    return "\n".join(out) + "\n"


# -------------------------------------------------------------------- main


def save(img, path, alpha=False):
    write_png(path, img.width, img.height, img.px, alpha)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    glyphs = os.path.join(root, "glyphs")
    save(glyph_browse(), os.path.join(glyphs, "bbtrans.png"))
    save(glyph_pen(), os.path.join(glyphs, "btnPen.png"))
    save(glyph_eraser(), os.path.join(glyphs, "btnclr.png"))
    save(glyph_camera(), os.path.join(glyphs, "btnsave.png"))
    save(glyph_quit(), os.path.join(glyphs, "btnquit.png"))
    cursors = os.path.join(root, "cursors")
    save(cursor_pen(), os.path.join(cursors, "CURSOR3.png"), alpha=True)
    save(cursor_eraser(), os.path.join(cursors, "CURSOR2.png"), alpha=True)
    icons = os.path.join(root, "icons")
    for size in (128, 48, 24):
        save(render_icon(size), os.path.join(icons, "lumiscribe-%d.png" % size), alpha=True)
    with open(os.path.join(icons, "lumiscribe.svg"), "w") as f:
        f.write(icon_svg())


if __name__ == "__main__":
    main()

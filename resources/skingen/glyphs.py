"""Icon glyphs of the default skin, drawn in unit coordinates (0..1) into a
square box so that one drawing serves 16, 24 and 32 pixel icons."""

from raster import mix, rgb, with_alpha

INK = rgb("#3B4656")
ACCENT = rgb("#2F6FDE")
GREEN = rgb("#2E9B58")
RED = rgb("#D64541")
AMBER = rgb("#E8A317")
PAPER = rgb("#FFFFFF")
FOLDER = rgb("#F2B84B")
FOLDER_DARK = rgb("#C98A1B")


class Pen:
    """Maps unit coordinates of a square box onto the raster."""

    def __init__(self, raster, x, y, size, ink, accent):
        self.r = raster
        self.x = x
        self.y = y
        self.s = size
        self.ink = ink
        self.accent = accent
        self.w = max(1.0, size / 12.0)  # stroke width

    def p(self, u, v):
        return (self.x + u * self.s, self.y + v * self.s)

    def line(self, u0, v0, u1, v1, c=None, width=None):
        a = self.p(u0, v0)
        b = self.p(u1, v1)
        self.r.line(a[0] - 0.5, a[1] - 0.5, b[0] - 0.5, b[1] - 0.5, c or self.ink, width or self.w)

    def lines(self, pts, c=None, width=None):
        for a, b in zip(pts, pts[1:]):
            self.line(a[0], a[1], b[0], b[1], c, width)

    def poly(self, pts, c=None):
        self.r.polygon([self.p(u, v) for u, v in pts], c or self.ink)

    def rect(self, u0, v0, u1, v1, c=None):
        self.poly([(u0, v0), (u1, v0), (u1, v1), (u0, v1)], c)

    def box(self, u0, v0, u1, v1, fill, border=None):
        self.rect(u0, v0, u1, v1, border or self.ink)
        d = self.w / self.s
        self.rect(u0 + d, v0 + d, u1 - d, v1 - d, fill)

    def disc(self, u, v, rad, c=None):
        cx, cy = self.p(u, v)
        self.r.disc(cx, cy, rad * self.s, c or self.ink)

    def ring(self, u, v, rad, c=None, width=None):
        cx, cy = self.p(u, v)
        self.r.ring(cx, cy, rad * self.s, width or self.w, c or self.ink)


# ---- shapes -----------------------------------------------------------------

def page(g, fill=PAPER):
    g.poly([(0.2, 0.08), (0.62, 0.08), (0.82, 0.28), (0.82, 0.94), (0.2, 0.94)], g.ink)
    d = g.w / g.s
    g.poly([(0.2 + d, 0.08 + d), (0.62 - d / 2, 0.08 + d), (0.82 - d, 0.28 + d / 2), (0.82 - d, 0.94 - d),
            (0.2 + d, 0.94 - d)], fill)
    g.lines([(0.6, 0.1), (0.6, 0.3), (0.8, 0.3)])


def note(g):
    page(g)
    for v in (0.45, 0.6, 0.75):
        g.line(0.32, v, 0.7, v, mix(g.ink, PAPER, 40))


def folder(g, fill=FOLDER, open_=False):
    g.poly([(0.06, 0.2), (0.38, 0.2), (0.46, 0.3), (0.94, 0.3), (0.94, 0.86), (0.06, 0.86)], FOLDER_DARK)
    if open_:
        g.poly([(0.18, 0.42), (1.0, 0.42), (0.86, 0.86), (0.06, 0.86)], fill)
    else:
        g.poly([(0.08, 0.36), (0.92, 0.36), (0.92, 0.84), (0.08, 0.84)], fill)


def plus_badge(g, c=GREEN):
    g.disc(0.74, 0.74, 0.24, c)
    g.line(0.62, 0.74, 0.86, 0.74, PAPER, g.w * 1.2)
    g.line(0.74, 0.62, 0.74, 0.86, PAPER, g.w * 1.2)


def cross(g, c=None, a=0.25, b=0.75):
    g.line(a, a, b, b, c, g.w * 1.4)
    g.line(b, a, a, b, c, g.w * 1.4)


def check(g, c=None):
    g.lines([(0.2, 0.52), (0.42, 0.74), (0.8, 0.28)], c or GREEN, g.w * 1.6)


def arrow(g, direction, c=None):
    c = c or g.accent
    shapes = {
        "up": [(0.5, 0.15), (0.85, 0.55), (0.62, 0.55), (0.62, 0.85), (0.38, 0.85), (0.38, 0.55), (0.15, 0.55)],
        "down": [(0.5, 0.85), (0.85, 0.45), (0.62, 0.45), (0.62, 0.15), (0.38, 0.15), (0.38, 0.45), (0.15, 0.45)],
        "left": [(0.15, 0.5), (0.55, 0.15), (0.55, 0.38), (0.85, 0.38), (0.85, 0.62), (0.55, 0.62), (0.55, 0.85)],
        "right": [(0.85, 0.5), (0.45, 0.15), (0.45, 0.38), (0.15, 0.38), (0.15, 0.62), (0.45, 0.62), (0.45, 0.85)],
    }
    g.poly(shapes[direction], c)


def chevron(g, direction, c=None):
    pts = {"left": [(0.6, 0.25), (0.38, 0.5), (0.6, 0.75)], "right": [(0.4, 0.25), (0.62, 0.5), (0.4, 0.75)],
           "up": [(0.25, 0.6), (0.5, 0.38), (0.75, 0.6)], "down": [(0.25, 0.4), (0.5, 0.62), (0.75, 0.4)]}
    g.lines(pts[direction], c, g.w * 1.5)


def curved_arrow(g, back):
    sgn = -1 if back else 1
    cx = 0.5
    pts = []
    import math
    for k in range(0, 11):
        a = math.pi * (1.1 - 0.9 * k / 10)
        pts.append((cx - sgn * 0.28 * math.cos(a), 0.58 - 0.28 * math.sin(a)))
    g.lines(pts, g.accent, g.w * 1.5)
    end = pts[0]
    g.poly([(end[0] - 0.16, end[1] - 0.02), (end[0] + 0.16, end[1] - 0.02), (end[0], end[1] + 0.2)], g.accent)


def magnifier(g):
    g.ring(0.42, 0.42, 0.26, g.ink, g.w * 1.4)
    g.line(0.62, 0.62, 0.86, 0.86, g.ink, g.w * 2.2)


def zoom(g, mark):
    """A magnifier with "+" or "-" in its lens."""
    g.disc(0.4, 0.4, 0.3, rgb("#EEF4FD"))
    g.ring(0.4, 0.4, 0.32, g.ink, g.w * 1.3)
    g.line(0.64, 0.64, 0.9, 0.9, g.ink, g.w * 2.4)
    g.line(0.24, 0.4, 0.56, 0.4, g.accent, g.w * 1.6)
    if mark == "+":
        g.line(0.4, 0.24, 0.4, 0.56, g.accent, g.w * 1.6)


def page_turn(g, direction):
    """A sheet with a bold arrow in front: previous or next page."""
    left = direction == "left"
    u = 0.3 if left else 0.1
    g.box(u, 0.08, u + 0.6, 0.92, PAPER)
    for v in (0.26, 0.4):
        g.line(u + 0.14, v, u + 0.46, v, mix(g.ink, PAPER, 40))
    sgn = -1 if left else 1
    tip = 0.5 + sgn * 0.44
    base = 0.5 + sgn * 0.06
    tail = 0.5 - sgn * 0.3
    g.poly([(tip, 0.7), (base, 0.44), (base, 0.6), (tail, 0.6), (tail, 0.8), (base, 0.8), (base, 0.96)], g.accent)


def print_sheet(g):
    """A printer with a printed sheet coming out of it, lines on it."""
    g.rect(0.08, 0.3, 0.92, 0.66, g.ink)
    g.rect(0.2, 0.22, 0.8, 0.32, mix(g.ink, PAPER, 30))
    g.box(0.24, 0.5, 0.76, 0.96, PAPER)
    for v in (0.64, 0.74, 0.84):
        g.line(0.34, v, 0.66, v, g.accent)
    g.disc(0.8, 0.4, 0.05, GREEN)


def actual_size(g):
    """A sheet marked 1:1."""
    g.box(0.14, 0.06, 0.86, 0.94, PAPER)
    for u in (0.32, 0.68):
        g.line(u, 0.3, u, 0.72, g.accent, g.w * 1.5)
        g.line(u - 0.08, 0.36, u, 0.3, g.accent, g.w * 1.2)
    g.disc(0.5, 0.42, 0.045, g.ink)
    g.disc(0.5, 0.62, 0.045, g.ink)


def whole_page(g):
    """A small sheet inside four corner marks: the page fitted."""
    g.box(0.3, 0.2, 0.7, 0.8, PAPER)
    for v in (0.36, 0.48, 0.6):
        g.line(0.38, v, 0.62, v, mix(g.ink, PAPER, 40))
    for (u, v, du, dv) in ((0.08, 0.08, 1, 1), (0.92, 0.08, -1, 1), (0.08, 0.92, 1, -1), (0.92, 0.92, -1, -1)):
        g.lines([(u + du * 0.22, v), (u, v), (u, v + dv * 0.22)], g.accent, g.w * 1.4)


def scissors(g):
    g.ring(0.3, 0.76, 0.14)
    g.ring(0.7, 0.76, 0.14)
    g.line(0.38, 0.64, 0.72, 0.12, g.ink, g.w * 1.2)
    g.line(0.62, 0.64, 0.28, 0.12, g.ink, g.w * 1.2)


def copy_pages(g):
    g.box(0.12, 0.08, 0.6, 0.68, PAPER)
    g.box(0.4, 0.32, 0.88, 0.92, PAPER)


def clipboard(g):
    g.box(0.16, 0.14, 0.84, 0.94, rgb("#E9C98E"), rgb("#9A6B2F"))
    g.box(0.28, 0.3, 0.72, 0.86, PAPER)
    g.rect(0.36, 0.06, 0.64, 0.22, g.ink)


def trash(g):
    g.rect(0.2, 0.2, 0.8, 0.27, g.ink)
    g.rect(0.4, 0.12, 0.6, 0.2, g.ink)
    g.poly([(0.26, 0.3), (0.74, 0.3), (0.68, 0.92), (0.32, 0.92)], RED)
    for u in (0.42, 0.58):
        g.line(u, 0.4, u, 0.82, PAPER)


def floppy(g):
    g.rect(0.12, 0.12, 0.88, 0.88, g.accent)
    g.rect(0.3, 0.12, 0.7, 0.38, PAPER)
    g.rect(0.24, 0.56, 0.76, 0.88, rgb("#DCE6F5"))


def printer(g):
    g.box(0.28, 0.1, 0.72, 0.42, PAPER)
    g.rect(0.1, 0.38, 0.9, 0.74, g.ink)
    g.box(0.28, 0.6, 0.72, 0.9, PAPER)
    g.disc(0.78, 0.48, 0.05, GREEN)


def lock(g):
    g.ring(0.5, 0.38, 0.2, g.ink, g.w * 1.5)
    g.rect(0.22, 0.42, 0.78, 0.9, AMBER)
    g.disc(0.5, 0.62, 0.07, g.ink)


def clock(g):
    g.disc(0.5, 0.52, 0.4, g.accent)
    g.disc(0.5, 0.52, 0.32, PAPER)
    g.lines([(0.5, 0.28), (0.5, 0.52), (0.68, 0.6)], g.ink)
    g.line(0.2, 0.14, 0.32, 0.06, g.accent, g.w * 1.5)
    g.line(0.8, 0.14, 0.68, 0.06, g.accent, g.w * 1.5)


def checkbox(g, checked):
    g.box(0.16, 0.16, 0.84, 0.84, PAPER)
    if checked:
        check(g)


def star(g, c=AMBER):
    import math
    pts = []
    for k in range(10):
        rad = 0.42 if k % 2 == 0 else 0.18
        a = -math.pi / 2 + k * math.pi / 5
        pts.append((0.5 + rad * math.cos(a), 0.54 + rad * math.sin(a)))
    g.poly(pts, c)


def heart(g, c=RED):
    g.disc(0.34, 0.38, 0.19, c)
    g.disc(0.66, 0.38, 0.19, c)
    g.poly([(0.16, 0.44), (0.84, 0.44), (0.5, 0.88)], c)


def flag(g, c=RED):
    g.line(0.24, 0.1, 0.24, 0.92, g.ink, g.w * 1.2)
    g.poly([(0.26, 0.12), (0.82, 0.24), (0.26, 0.5)], c)


def diamond(g, c):
    g.poly([(0.5, 0.1), (0.9, 0.5), (0.5, 0.9), (0.1, 0.5)], c)


def triangle(g, c):
    g.poly([(0.5, 0.12), (0.9, 0.86), (0.1, 0.86)], c)


def square(g, c):
    g.r.round_rect(int(g.x + 0.14 * g.s), int(g.y + 0.14 * g.s), int(0.72 * g.s + 0.5), int(0.72 * g.s + 0.5),
                   max(1, g.s // 8), c, mix(c, INK, 30))


def circle(g, c):
    g.disc(0.5, 0.5, 0.38, mix(c, INK, 25))
    g.disc(0.5, 0.5, 0.38 - g.w / g.s, c)


def tag(g, c):
    g.poly([(0.1, 0.1), (0.55, 0.1), (0.92, 0.5), (0.55, 0.9), (0.1, 0.45)], c)
    g.disc(0.27, 0.27, 0.07, PAPER)


def bell(g, c=AMBER):
    g.poly([(0.5, 0.12), (0.74, 0.3), (0.78, 0.68), (0.88, 0.78), (0.12, 0.78), (0.22, 0.68), (0.26, 0.3)], c)
    g.disc(0.5, 0.86, 0.08, g.ink)


def bulb(g, c=AMBER):
    g.disc(0.5, 0.4, 0.28, c)
    g.rect(0.38, 0.64, 0.62, 0.88, g.ink)


def person(g, c=None):
    g.disc(0.5, 0.32, 0.18, c or g.accent)
    g.poly([(0.16, 0.92), (0.22, 0.62), (0.78, 0.62), (0.84, 0.92)], c or g.accent)


def house(g, c=None):
    g.poly([(0.5, 0.12), (0.9, 0.5), (0.1, 0.5)], c or RED)
    g.rect(0.2, 0.48, 0.8, 0.9, c and mix(c, PAPER, 30) or rgb("#F0D9B5"))
    g.rect(0.42, 0.62, 0.58, 0.9, g.ink)


def calendar(g):
    g.box(0.12, 0.18, 0.88, 0.9, PAPER)
    g.rect(0.12, 0.18, 0.88, 0.38, RED)
    for u in (0.3, 0.5, 0.7):
        for v in (0.52, 0.72):
            g.rect(u - 0.06, v - 0.05, u + 0.06, v + 0.05, g.ink)


def gear(g, c=None):
    import math
    c = c or g.ink
    pts = []
    for k in range(16):
        rad = 0.44 if k % 2 == 0 else 0.32
        a = k * math.pi / 8
        pts.append((0.5 + rad * math.cos(a), 0.5 + rad * math.sin(a)))
    g.poly(pts, c)
    g.disc(0.5, 0.5, 0.13, PAPER)


def globe(g):
    g.disc(0.5, 0.5, 0.4, g.accent)
    g.ring(0.5, 0.5, 0.4, rgb("#1D4FA8"))
    g.line(0.1, 0.5, 0.9, 0.5, PAPER)
    g.line(0.5, 0.1, 0.5, 0.9, PAPER)
    g.ring(0.5, 0.5, 0.2, PAPER)


def envelope(g):
    g.box(0.1, 0.22, 0.9, 0.8, PAPER)
    g.lines([(0.12, 0.24), (0.5, 0.56), (0.88, 0.24)])


def chain(g):
    g.ring(0.34, 0.62, 0.2, g.accent, g.w * 1.3)
    g.ring(0.66, 0.38, 0.2, g.accent, g.w * 1.3)


def paperclip(g):
    g.lines([(0.62, 0.3), (0.62, 0.72), (0.5, 0.84), (0.38, 0.72), (0.38, 0.2), (0.48, 0.1), (0.58, 0.1),
             (0.68, 0.2), (0.68, 0.3)], g.ink, g.w * 1.2)


def picture(g):
    g.box(0.08, 0.16, 0.92, 0.84, rgb("#D8ECFF"))
    g.poly([(0.14, 0.8), (0.4, 0.44), (0.58, 0.66), (0.7, 0.54), (0.88, 0.8)], GREEN)
    g.disc(0.7, 0.34, 0.08, AMBER)


def table(g):
    g.box(0.1, 0.16, 0.9, 0.84, PAPER)
    g.rect(0.1, 0.16, 0.9, 0.36, g.accent)
    g.line(0.1, 0.6, 0.9, 0.6)
    g.line(0.5, 0.16, 0.5, 0.84)


def bullets(g, numbered=False):
    for v in (0.25, 0.5, 0.75):
        if numbered:
            g.line(0.16, v - 0.08, 0.16, v + 0.08, g.accent, g.w * 1.2)
        else:
            g.disc(0.18, v, 0.07, g.accent)
        g.line(0.36, v, 0.86, v)


def align(g, mode):
    widths = (0.76, 0.5, 0.76, 0.5)
    for k, w in enumerate(widths):
        v = 0.2 + k * 0.2
        if mode == "left":
            u0 = 0.12
        elif mode == "right":
            u0 = 0.88 - w
        else:
            u0 = 0.5 - w / 2
        g.line(u0, v, u0 + w, v)


def indent(g, more):
    for v in (0.2, 0.8):
        g.line(0.12, v, 0.88, v)
    for v in (0.4, 0.6):
        g.line(0.46, v, 0.88, v)
    if more:
        g.poly([(0.12, 0.36), (0.3, 0.5), (0.12, 0.64)], g.accent)
    else:
        g.poly([(0.3, 0.36), (0.12, 0.5), (0.3, 0.64)], g.accent)


STROKES = {
    "B": [[(0.3, 0.15), (0.3, 0.85), (0.58, 0.85), (0.7, 0.74), (0.7, 0.6), (0.58, 0.5), (0.3, 0.5)],
          [(0.3, 0.15), (0.55, 0.15), (0.66, 0.25), (0.66, 0.4), (0.55, 0.5)]],
    "I": [[(0.42, 0.15), (0.72, 0.15)], [(0.28, 0.85), (0.58, 0.85)], [(0.57, 0.15), (0.43, 0.85)]],
    "U": [[(0.28, 0.12), (0.28, 0.62), (0.36, 0.74), (0.64, 0.74), (0.72, 0.62), (0.72, 0.12)], [(0.22, 0.9),
                                                                                              (0.78, 0.9)]],
    "S": [[(0.72, 0.22), (0.6, 0.14), (0.38, 0.14), (0.28, 0.24), (0.28, 0.38), (0.72, 0.58), (0.72, 0.76),
           (0.6, 0.86), (0.38, 0.86), (0.26, 0.78)], [(0.14, 0.5), (0.86, 0.5)]],
    "A": [[(0.2, 0.78), (0.5, 0.1), (0.8, 0.78)], [(0.32, 0.52), (0.68, 0.52)]],
    "T": [[(0.2, 0.14), (0.8, 0.14)], [(0.5, 0.14), (0.5, 0.86)]],
    "i": [[(0.5, 0.42), (0.5, 0.82)]],
    "?": [[(0.3, 0.3), (0.36, 0.18), (0.5, 0.12), (0.64, 0.18), (0.7, 0.3), (0.64, 0.42), (0.5, 0.5),
           (0.5, 0.64)]],
    "!": [[(0.5, 0.14), (0.5, 0.62)]],
    "+": [[(0.2, 0.5), (0.8, 0.5)], [(0.5, 0.2), (0.5, 0.8)]],
    "-": [[(0.2, 0.5), (0.8, 0.5)]],
}


def letter(g, ch, c=None, width=None):
    for stroke in STROKES[ch]:
        g.lines(stroke, c, width or g.w * 1.6)
    if ch in "i?!":
        g.disc(0.5, 0.28 if ch == "i" else 0.8, 0.07, c or g.ink)


def font_colour(g, c):
    letter(g, "A", g.ink)
    g.rect(0.14, 0.82, 0.86, 0.96, c)


def highlighter(g):
    g.poly([(0.3, 0.7), (0.7, 0.2), (0.84, 0.32), (0.44, 0.82)], AMBER)
    g.poly([(0.3, 0.7), (0.44, 0.82), (0.24, 0.9)], g.ink)


def pencil(g):
    g.poly([(0.18, 0.72), (0.66, 0.18), (0.82, 0.34), (0.34, 0.86)], AMBER)
    g.poly([(0.18, 0.72), (0.34, 0.86), (0.12, 0.92)], g.ink)


def sort_lines(g):
    for k, w in enumerate((0.7, 0.5, 0.3)):
        g.line(0.14, 0.25 + k * 0.25, 0.14 + w, 0.25 + k * 0.25)
    g.poly([(0.72, 0.7), (0.9, 0.7), (0.81, 0.88)], g.accent)
    g.line(0.81, 0.14, 0.81, 0.72, g.accent)


def properties(g):
    g.box(0.14, 0.1, 0.86, 0.9, PAPER)
    for v in (0.3, 0.5, 0.7):
        g.disc(0.3, v, 0.05, g.accent)
        g.line(0.42, v, 0.74, v)


def sync(g):
    import math
    for start in (0.0, math.pi):
        pts = [(0.5 + 0.32 * math.cos(start + a / 10 * 2.6), 0.5 + 0.32 * math.sin(start + a / 10 * 2.6))
               for a in range(11)]
        g.lines(pts, GREEN, g.w * 1.5)
        e = pts[-1]
        g.disc(e[0], e[1], 0.08, GREEN)


def key_glyph(g):
    g.ring(0.3, 0.5, 0.18, AMBER, g.w * 1.6)
    g.line(0.46, 0.5, 0.9, 0.5, AMBER, g.w * 1.6)
    g.line(0.78, 0.5, 0.78, 0.66, AMBER, g.w * 1.6)


def spell(g):
    letter(g, "A", g.ink, g.w * 1.2)
    g.lines([(0.5, 0.8), (0.64, 0.92), (0.92, 0.6)], GREEN, g.w * 1.5)


def window_glyph(g, kind):
    """Title-bar button glyphs."""
    if kind == "min":
        g.line(0.3, 0.66, 0.7, 0.66, None, g.w)
    elif kind == "max":
        g.r.frame(int(g.x + 0.3 * g.s), int(g.y + 0.3 * g.s), int(0.4 * g.s), int(0.4 * g.s), g.ink)
    elif kind == "restore":
        g.r.frame(int(g.x + 0.36 * g.s), int(g.y + 0.26 * g.s), int(0.36 * g.s), int(0.36 * g.s), g.ink)
        g.r.fill(int(g.x + 0.28 * g.s), int(g.y + 0.36 * g.s), int(0.36 * g.s), int(0.36 * g.s), g.accent_bg)
        g.r.frame(int(g.x + 0.28 * g.s), int(g.y + 0.36 * g.s), int(0.36 * g.s), int(0.36 * g.s), g.ink)
    else:
        g.line(0.32, 0.32, 0.68, 0.68, None, g.w * 1.2)
        g.line(0.68, 0.32, 0.32, 0.68, None, g.w * 1.2)


def status_badge(g, kind):
    """Message-box style icons."""
    if kind == "warning":
        g.poly([(0.5, 0.08), (0.94, 0.88), (0.06, 0.88)], AMBER)
        letter(g, "!", INK)
    elif kind == "error":
        g.disc(0.5, 0.5, 0.44, RED)
        cross(g, PAPER, 0.32, 0.68)
    elif kind == "info":
        g.disc(0.5, 0.5, 0.44, ACCENT)
        letter(g, "i", PAPER)
    elif kind == "question":
        g.disc(0.5, 0.5, 0.44, ACCENT)
        letter(g, "?", PAPER)


def solid(c):
    return with_alpha(c, 255)

"""A small RGBA raster with the drawing operations the skin generator needs,
and a deterministic PNG writer (same input, same bytes)."""

import struct
import zlib


def rgb(hex_text, alpha=255):
    v = int(hex_text.lstrip("#"), 16)
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255, alpha)


def mix(a, b, percent):
    """a moved percent of the way toward b (alpha mixed too)."""
    return tuple(int(a[i] + (b[i] - a[i]) * percent / 100.0) for i in range(4))


def with_alpha(c, alpha):
    return (c[0], c[1], c[2], alpha)


class Raster:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = bytearray(width * height * 4)

    def put(self, x, y, c):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = (y * self.width + x) * 4
            self.pixels[i:i + 4] = bytes(c)

    def blend(self, x, y, c):
        """Source-over with the colour's alpha."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            return
        i = (y * self.width + x) * 4
        a = c[3]
        if a == 255:
            self.pixels[i:i + 4] = bytes(c)
            return
        da = self.pixels[i + 3]
        out_a = a + da * (255 - a) // 255
        if out_a == 0:
            return
        for k in range(3):
            src = c[k] * a
            dst = self.pixels[i + k] * da * (255 - a) // 255
            self.pixels[i + k] = min(255, (src + dst) // out_a)
        self.pixels[i + 3] = out_a

    def get(self, x, y):
        i = (y * self.width + x) * 4
        return tuple(self.pixels[i:i + 4])

    def fill(self, x, y, w, h, c):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.put(xx, yy, c)

    def fill_blend(self, x, y, w, h, c):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.blend(xx, yy, c)

    def vgradient(self, x, y, w, h, top, bottom):
        for k in range(h):
            c = mix(top, bottom, 100 * k // max(1, h - 1))
            self.fill(x, y + k, w, 1, c)

    def frame(self, x, y, w, h, c):
        self.fill(x, y, w, 1, c)
        self.fill(x, y + h - 1, w, 1, c)
        self.fill(x, y, 1, h, c)
        self.fill(x + w - 1, y, 1, h, c)

    def round_rect(self, x, y, w, h, r, fill, border=None, blend=True):
        """Rounded rectangle; corners cut by a circle of radius r."""
        op = self.blend if blend else self.put
        for yy in range(h):
            for xx in range(w):
                if not self._inside_round(xx, yy, w, h, r):
                    continue
                edge = (border is not None and
                        (not self._inside_round(xx - 1, yy, w, h, r) or not self._inside_round(xx + 1, yy, w, h, r) or
                         not self._inside_round(xx, yy - 1, w, h, r) or not self._inside_round(xx, yy + 1, w, h, r)))
                c = border if edge else fill
                if c is not None:
                    op(x + xx, y + yy, c)

    @staticmethod
    def _inside_round(xx, yy, w, h, r):
        if xx < 0 or yy < 0 or xx >= w or yy >= h:
            return False
        cx = r if xx < r else (w - 1 - r if xx > w - 1 - r else xx)
        cy = r if yy < r else (h - 1 - r if yy > h - 1 - r else yy)
        dx = xx - cx
        dy = yy - cy
        return dx * dx + dy * dy <= r * r + r * 0.8

    def disc(self, cx, cy, r, c):
        """Filled circle centred on (cx, cy) (half pixels allowed), soft edge."""
        x0 = int(cx - r - 1)
        y0 = int(cy - r - 1)
        for yy in range(y0, int(cy + r + 2)):
            for xx in range(x0, int(cx + r + 2)):
                d = ((xx + 0.5 - cx) ** 2 + (yy + 0.5 - cy) ** 2) ** 0.5
                cover = max(0.0, min(1.0, r - d + 0.5))
                if cover > 0:
                    self.blend(xx, yy, with_alpha(c, int(c[3] * cover)))

    def ring(self, cx, cy, r, width, c):
        x0 = int(cx - r - 1)
        y0 = int(cy - r - 1)
        for yy in range(y0, int(cy + r + 2)):
            for xx in range(x0, int(cx + r + 2)):
                d = ((xx + 0.5 - cx) ** 2 + (yy + 0.5 - cy) ** 2) ** 0.5
                cover = max(0.0, min(1.0, r - d + 0.5)) * max(0.0, min(1.0, d - (r - width) + 0.5))
                if cover > 0:
                    self.blend(xx, yy, with_alpha(c, int(c[3] * cover)))

    def line(self, x0, y0, x1, y1, c, width=1.0):
        """Anti-aliased thick line between pixel centres."""
        minx = int(min(x0, x1) - width - 1)
        maxx = int(max(x0, x1) + width + 2)
        miny = int(min(y0, y1) - width - 1)
        maxy = int(max(y0, y1) + width + 2)
        dx = x1 - x0
        dy = y1 - y0
        length2 = dx * dx + dy * dy
        for yy in range(miny, maxy):
            for xx in range(minx, maxx):
                px = xx - x0
                py = yy - y0
                t = 0.0 if length2 == 0 else max(0.0, min(1.0, (px * dx + py * dy) / length2))
                ex = px - t * dx
                ey = py - t * dy
                d = (ex * ex + ey * ey) ** 0.5
                cover = max(0.0, min(1.0, width / 2.0 - d + 0.5))
                if cover > 0:
                    self.blend(xx, yy, with_alpha(c, int(c[3] * cover)))

    def polyline(self, points, c, width=1.0):
        for a, b in zip(points, points[1:]):
            self.line(a[0], a[1], b[0], b[1], c, width)

    def polygon(self, points, c):
        """Even-odd fill sampled at pixel centres (4 x 4 supersampling)."""
        ys = [p[1] for p in points]
        xs = [p[0] for p in points]
        for yy in range(int(min(ys)), int(max(ys)) + 1):
            for xx in range(int(min(xs)), int(max(xs)) + 1):
                hits = 0
                for sy in range(4):
                    for sx in range(4):
                        if _inside_polygon(points, xx + (sx + 0.5) / 4, yy + (sy + 0.5) / 4):
                            hits += 1
                if hits:
                    self.blend(xx, yy, with_alpha(c, c[3] * hits // 16))

    def copy(self, sx, sy, w, h, dx, dy):
        rows = [[self.get(sx + i, sy + j) for i in range(w)] for j in range(h)]
        for j in range(h):
            for i in range(w):
                self.put(dx + i, dy + j, rows[j][i])

    def map_region(self, x, y, w, h, fn):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.put(xx, yy, fn(self.get(xx, yy)))

    def png(self):
        raw = bytearray()
        stride = self.width * 4
        for y in range(self.height):
            raw.append(0)
            raw += self.pixels[y * stride:(y + 1) * stride]

        def chunk(tag, data):
            body = tag + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                chunk(b"IEND", b""))


def _inside_polygon(points, x, y):
    inside = False
    n = len(points)
    for i in range(n):
        x0, y0 = points[i]
        x1, y1 = points[(i + 1) % n]
        if (y0 > y) != (y1 > y):
            xc = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
            if x < xc:
                inside = not inside
    return inside

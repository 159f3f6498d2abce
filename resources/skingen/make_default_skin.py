#!/usr/bin/env python3
"""Writes the default skin "Vevo Rovar": SkinInfo.ini and Skin.png.

Every piece is placed once in the layout below; the same numbers give the
keys of SkinInfo.ini and the pixels of the image, so the two cannot
disagree. The output is deterministic (same script, same bytes).

Usage: make_default_skin.py OUTPUT_FOLDER
"""

import os
import sys

import glyphs as G
from raster import Raster, mix, rgb, with_alpha

IMAGE_WIDTH = 1400
IMAGE_HEIGHT = 512

# ---- palette ------------------------------------------------------------------

P = {
    "window": rgb("#F3F5F8"), "view": rgb("#FFFFFF"), "ink": rgb("#1F2933"), "ink2": rgb("#4A5565"),
    "muted": rgb("#8A94A3"), "faint": rgb("#A3ACB8"), "line": rgb("#C9D1DB"), "line2": rgb("#D5DCE5"),
    "line3": rgb("#E1E6EC"), "accent": rgb("#2F6FDE"), "accent_dark": rgb("#1D4FA8"),
    "accent_light": rgb("#DCE8FB"), "accent_pale": rgb("#EEF4FD"), "accent_mid": rgb("#A9C4F2"),
    "title_top": rgb("#FFFFFF"), "title_bottom": rgb("#EAEFF5"), "frame": rgb("#AEB8C5"),
    "close": rgb("#E5484D"), "close_dark": rgb("#C23A3F"), "bar_top": rgb("#FBFCFD"), "bar_bottom": rgb("#EEF1F5"),
    "thumb": rgb("#C3CAD4"), "thumb_hot": rgb("#A9B2BE"), "thumb_down": rgb("#8A94A3"), "track": rgb("#F0F2F5"),
    "folder_body": rgb("#FFF7E6"), "folder_line": rgb("#E9C98E"), "hint": rgb("#FFFFFF"),
}

COLOURS = [
    ("WindowBackgroundColor", "#F3F5F8"), ("ViewBackgroundColor", "#FFFFFF"),
    ("WindowCaptionColorActive", "#1F2933"), ("WindowCaptionColorInactive", "#8A94A3"),
    ("FontColor", "#1F2933"), ("FontBrghtColor", "#FFFFFF"), ("FontHeaderColor", "#1D4FA8"),
    ("InactiveFontColor", "#8A94A3"), ("FontColorBtnNormal", "#1F2933"), ("FontColorBtnPressed", "#1F2933"),
    ("FontColorBtnHighlighted", "#1D4FA8"), ("FontColorBtnDisabled", "#A3ACB8"), ("StatusBarTextColor", "#4A5565"),
    ("HyperlinkTextColor", "#2F6FDE"), ("MenuFontColor", "#1F2933"), ("MenuSelectedFontColor", "#1F2933"),
    ("MenuDisabledFontColor", "#A3ACB8"), ("MenuBarFontColor", "#1F2933"), ("MenuBarSelectedFontColor", "#1D4FA8"),
    ("MenuBorderColor", "#C9D1DB"), ("MenuSelectionColor", "#DCE8FB"), ("MenuBarSelectionColor", "#DCE8FB"),
    ("MenuSelectionBorderColor", "#A9C4F2"), ("MenuBackgroundColor", "#FFFFFF"),
    ("MenuIconsAreaFillColor", "#F3F5F8"), ("ListCtlSelectionColor", "#2F6FDE"),
    ("ListCtlSelectionFontColor", "#FFFFFF"), ("TreeDropMarkerColor", "#2F6FDE"), ("TreeOutlineColor", "#C9D1DB"),
    ("TreeOutlineColorHighlighted", "#8A94A3"), ("TreeOutlineInactiveColor", "#DDE2E8"),
    ("TreeOutlineColorInactiveHighlighted", "#A3ACB8"), ("HintTextColor", "#1F2933"),
    ("ToolbarTextColor", "#1F2933"), ("TextEditorBackgroundcolor", "#FFFFFF"),
    ("TextEditorSelectionColor", "#CFE0FC"), ("TextEditorInactiveSelectionColor", "#E4E9F0"),
    ("TextEditorDefaultTableFrameColor", "#B8C2CF"),
]

# ---- icon tables (what each icon is for) ----------------------------------------

TITLE_ICONS = [
    ("error dialogs", lambda g: G.status_badge(g, "error")),
    ("information", lambda g: G.status_badge(g, "info")),
    ("file and item properties", G.properties),
    ("spell checker", G.spell),
    ("find", G.magnifier),
    ("main window and editors", G.note),
    ("options", G.gear),
    ("synchronisation", G.sync),
    ("print and preview", G.printer),
    ("password", G.key_glyph),
    ("alarms", G.clock),
]

MENU_ICONS = [
    ("Edit > Undo", lambda g: G.curved_arrow(g, True)), ("Edit > Cut", G.scissors), ("Edit > Copy", G.copy_pages),
    ("Edit > Paste", G.clipboard), ("Edit > Redo", lambda g: G.curved_arrow(g, False)),
    ("Edit > Find", G.magnifier), ("Edit > Replace", G.pencil), ("File > Open", lambda g: G.folder(g, open_=True)),
    ("File > Save", G.floppy), ("File > New", lambda g: (G.page(g), G.plus_badge(g))), ("File > Print", G.printer),
    ("File > Export", lambda g: G.arrow(g, "right")), ("File > Import", lambda g: G.arrow(g, "left")),
    ("File > Exit", lambda g: G.cross(g, G.RED)), ("Tree > New folder", lambda g: (G.folder(g), G.plus_badge(g))),
    ("Tree > New note", lambda g: (G.note(g), G.plus_badge(g))), ("Edit > Delete", G.trash),
    ("Edit > Rename", G.pencil), ("Insert > Picture", G.picture), ("Insert > Table", G.table),
    ("Insert > Attachment", G.paperclip), ("Insert > Link", G.chain), ("Insert > Check box",
                                                                       lambda g: G.checkbox(g, True)),
    ("Insert > Date and time", G.calendar), ("Format > Bold", lambda g: G.letter(g, "B")),
    ("Format > Italic", lambda g: G.letter(g, "I")), ("Format > Underline", lambda g: G.letter(g, "U")),
    ("Item > Password", G.lock), ("Tools > Options", G.gear), ("Item > Properties", G.properties),
    ("Tools > Global search", G.magnifier), ("Tools > Spelling", G.spell), ("Tools > Password generator",
                                                                            G.key_glyph),
    ("Help > Contents", lambda g: G.status_badge(g, "question")), ("Help > About",
                                                                   lambda g: G.status_badge(g, "info")),
    ("Help > Check for updates", G.globe), ("View > Move up", lambda g: G.arrow(g, "up")),
    ("View > Move down", lambda g: G.arrow(g, "down")), ("Tools > Synchronise", G.sync),
    ("Edit > Select all", lambda g: G.align(g, "left")), ("Item > Task", lambda g: G.checkbox(g, True)),
    ("Item > Reminder", G.clock), ("File > Send by e-mail", G.envelope), ("View > Home", G.house),
    ("File > Backup", lambda g: (G.floppy(g), G.plus_badge(g, G.ACCENT))), ("Item > Sort folder", G.sort_lines),
    ("Item > Colour", lambda g: G.font_colour(g, G.RED)), ("Item > Icon", G.star),
]

TREE_ICONS_FIXED = [
    ("folder with children", lambda g: G.folder(g)),
    ("folder with children, open", lambda g: G.folder(g, open_=True)),
    ("empty folder", lambda g: G.folder(g, fill=G.mix(G.FOLDER, G.PAPER, 45))),
    ("empty folder, open", lambda g: G.folder(g, fill=G.mix(G.FOLDER, G.PAPER, 45), open_=True)),
    ("note", G.note),
    ("task done", lambda g: G.checkbox(g, True)),
    ("task open", lambda g: G.checkbox(g, False)),
    ("reminder", G.clock),
    ("read-only or password", G.lock),
    ("priority high", lambda g: G.arrow(g, "up", G.RED)),
    ("priority low", lambda g: G.arrow(g, "down", G.GREEN)),
    ("priority ignore", lambda g: G.cross(g, G.mix(G.INK, G.PAPER, 40))),
    ("linked or synchronised", G.sync),
]

USER_ICON_SHAPES = [
    ("star", G.star), ("heart", G.heart), ("flag", G.flag), ("circle", G.circle), ("square", G.square),
    ("diamond", G.diamond), ("triangle", G.triangle), ("tag", G.tag), ("bell", G.bell), ("bulb", G.bulb),
]
USER_ICON_COLOURS = [
    ("red", "#D64541"), ("orange", "#EB7A2F"), ("yellow", "#E8B517"), ("green", "#2E9B58"), ("teal", "#1E9C9C"),
    ("blue", "#2F6FDE"),
]
EXTRA_USER_ICONS = [
    ("person", G.person), ("home", G.house), ("calendar", G.calendar), ("mail", G.envelope), ("globe", G.globe),
    ("picture", G.picture), ("key", G.key_glyph), ("gear", G.gear), ("paperclip", G.paperclip),
    ("link", G.chain), ("lock", G.lock), ("print", G.printer), ("book", G.note), ("table", G.table),
    ("pencil", G.pencil), ("clock", G.clock), ("magnifier", G.magnifier), ("folder", lambda g: G.folder(g)),
    ("sync", G.sync),
]


def user_icons():
    table = []
    for shape_name, shape in USER_ICON_SHAPES[:4]:
        for colour_name, colour in USER_ICON_COLOURS:
            table.append(("%s %s" % (colour_name, shape_name), _coloured(shape, rgb(colour))))
    for shape_name, shape in USER_ICON_SHAPES[4:]:
        for colour_name, colour in USER_ICON_COLOURS[::2]:
            table.append(("%s %s" % (colour_name, shape_name), _coloured(shape, rgb(colour))))
    table += EXTRA_USER_ICONS
    return table[:59]


def _coloured(shape, colour):
    return lambda g: shape(g, colour)


BIG_TOOLBAR = [
    "New note", "New folder", "Open file", "Save", "Print", "Cut", "Copy", "Paste", "Delete", "Undo", "Redo",
    "Find", "Global search", "Back", "Forward", "Move up", "Move down", "Properties", "Password", "Reminder",
    "Task", "Options", "Synchronise", "Export", "Import", "Send by e-mail", "Insert picture", "Insert table",
    "Insert attachment", "Insert link", "Spelling", "Password generator", "Home", "Help",
    # Images 35 to 41: the print preview's bar.
    "Print from preview", "Previous page", "Next page", "Zoom in", "Zoom out", "Actual size", "Whole page",
]

SMALL_TOOLBAR = [
    "Bold", "Italic", "Underline", "Strike-out", "Text colour", "Highlight colour", "Align left", "Align centre",
    "Align right", "Bullet list", "Numbered list", "Indent", "Outdent", "Insert link", "Insert picture",
    "Insert table", "Insert check box", "Insert date", "Insert attachment", "Undo", "Redo", "Font size",
    "Font name",
]

TOOL_GLYPHS = {
    "New note": lambda g: (G.note(g), G.plus_badge(g)), "New folder": lambda g: (G.folder(g), G.plus_badge(g)),
    "Open file": lambda g: G.folder(g, open_=True), "Save": G.floppy, "Print": G.printer, "Cut": G.scissors,
    "Copy": G.copy_pages, "Paste": G.clipboard, "Delete": G.trash, "Undo": lambda g: G.curved_arrow(g, True),
    "Redo": lambda g: G.curved_arrow(g, False), "Find": G.magnifier, "Global search": lambda g: (G.globe(g),),
    "Back": lambda g: G.arrow(g, "left"), "Forward": lambda g: G.arrow(g, "right"),
    "Move up": lambda g: G.arrow(g, "up", G.GREEN), "Move down": lambda g: G.arrow(g, "down", G.GREEN),
    "Properties": G.properties, "Password": G.lock, "Reminder": G.clock, "Task": lambda g: G.checkbox(g, True),
    "Options": G.gear, "Synchronise": G.sync, "Export": lambda g: (G.page(g), G.arrow(g, "right")),
    "Import": lambda g: (G.page(g), G.arrow(g, "left")), "Send by e-mail": G.envelope, "Insert picture": G.picture,
    "Insert table": G.table, "Insert attachment": G.paperclip, "Insert link": G.chain, "Spelling": G.spell,
    "Password generator": G.key_glyph, "Home": G.house, "Help": lambda g: G.status_badge(g, "question"),
    "Bold": lambda g: G.letter(g, "B"), "Italic": lambda g: G.letter(g, "I"),
    "Underline": lambda g: G.letter(g, "U"), "Strike-out": lambda g: G.letter(g, "S"),
    "Text colour": lambda g: G.font_colour(g, G.RED), "Highlight colour": G.highlighter,
    "Align left": lambda g: G.align(g, "left"), "Align centre": lambda g: G.align(g, "centre"),
    "Align right": lambda g: G.align(g, "right"), "Bullet list": G.bullets,
    "Numbered list": lambda g: G.bullets(g, True), "Indent": lambda g: G.indent(g, True),
    "Outdent": lambda g: G.indent(g, False), "Insert check box": lambda g: G.checkbox(g, True),
    "Insert date": G.calendar, "Print from preview": G.print_sheet,
    "Previous page": lambda g: G.page_turn(g, "left"), "Next page": lambda g: G.page_turn(g, "right"),
    "Zoom in": lambda g: G.zoom(g, "+"), "Zoom out": lambda g: G.zoom(g, "-"), "Actual size": G.actual_size,
    "Whole page": G.whole_page,
}

BUTTON_IMAGES = [
    ("help", lambda g: G.status_badge(g, "question")), ("ok", G.check), ("cancel", lambda g: G.cross(g, G.RED)),
    ("add", lambda g: G.letter(g, "+", G.GREEN)), ("remove", lambda g: G.letter(g, "-", G.RED)),
    ("apply", lambda g: G.check(g, G.ACCENT)), ("open folder", lambda g: G.folder(g, open_=True)),
    ("move up", lambda g: G.arrow(g, "up")), ("move down", lambda g: G.arrow(g, "down")),
    ("next", lambda g: G.arrow(g, "right")), ("back", lambda g: G.arrow(g, "left")), ("search", G.magnifier),
    ("remove password", lambda g: (G.lock(g), G.cross(g, G.RED, 0.55, 0.95))), ("change password", G.key_glyph),
    ("settings", G.gear), ("browse", lambda g: G.folder(g)),
    ("document", G.note), ("delete", lambda g: (G.note(g), G.cross(g, G.RED, 0.55, 0.95))),
]

STATUS_ICONS = [
    ("Warning", lambda g: G.status_badge(g, "warning")), ("Error", lambda g: G.status_badge(g, "error")),
    ("Info", lambda g: G.status_badge(g, "info")), ("Question", lambda g: G.status_badge(g, "question")),
    ("Folder", lambda g: G.folder(g)), ("Document", G.note), ("FileProps", G.properties), ("Security", G.lock),
    ("Update", lambda g: (G.globe(g), G.plus_badge(g))), ("App_Box", lambda g: (G.note(g), G.star(g, G.ACCENT))),
    ("Alarm", G.clock),
]


# ---- layout --------------------------------------------------------------------

class Sheet:
    """Shelf allocator over the image, plus the ordered keys."""

    def __init__(self):
        self.raster = Raster(IMAGE_WIDTH, IMAGE_HEIGHT)
        self.keys = []
        self.uses = []  # (what, rectangle) for the generator's listing
        self.x = 0
        self.y = 0
        self.shelf = 0

    def alloc(self, w, h):
        if w > IMAGE_WIDTH:
            raise SystemExit("skin image too narrow for a piece %d wide" % w)
        if self.x + w > IMAGE_WIDTH:
            self.x = 0
            self.y += self.shelf + 2
            self.shelf = 0
        if self.y + h > IMAGE_HEIGHT:
            raise SystemExit("skin image too small")
        pos = (self.x, self.y)
        self.x += w + 2
        self.shelf = max(self.shelf, h)
        return pos

    def key(self, name, value):
        if isinstance(value, tuple):
            value = ",".join(str(v) for v in value)
        self.keys.append((name, str(value)))

    def icon(self, x, y, size, draw, ink=None, background=None, faded=None):
        if background is not None:
            self.raster.fill(x, y, size, size, background)
        pen = G.Pen(self.raster, x, y, size, ink or G.INK, G.ACCENT)
        if faded is None:
            draw(pen)
            return
        scratch = Raster(size, size)
        draw(G.Pen(scratch, 0, 0, size, ink or G.INK, G.ACCENT))
        for yy in range(size):
            for xx in range(size):
                c = scratch.get(xx, yy)
                if c[3]:
                    grey = (c[0] * 11 + c[1] * 16 + c[2] * 5) >> 5
                    c = mix((grey, grey, grey, c[3]), faded, 55)
                    self.raster.blend(x + xx, y + yy, with_alpha(c, scratch.get(xx, yy)[3]))


def bar(r, x, y, w, h, top, bottom, line_bottom=None, line_top=None):
    r.vgradient(x, y, w, h, top, bottom)
    if line_bottom:
        r.fill(x, y + h - 1, w, 1, line_bottom)
    if line_top:
        r.fill(x, y, w, 1, line_top)


def transpose_into(r, sx, sy, w, h, dx, dy):
    """Copies the w x h block at (sx, sy) turned about the diagonal to (dx, dy)."""
    block = [[r.get(sx + i, sy + j) for i in range(w)] for j in range(h)]
    for j in range(h):
        for i in range(w):
            r.put(dx + j, dy + i, block[j][i])


# ---- elements ------------------------------------------------------------------

def general(s):
    s.key("ProjectSignature", "Quillmarsh Project")
    s.key("RequiredAppBuildNumber", 110)
    s.key("FileDescription", "Vevo Rovar")
    s.key("SkinBitmap", "Skin.png")
    s.key("DistBetweenControls", 6)
    s.key("DistBetweenCtlAndBorder", 10)
    s.key("DistBetweenStatusbarSections", 2)
    for name, value in COLOURS:
        s.key(name, value)
    for kind, size in (("Normal", 85), ("Menu", 85), ("Edit", 100), ("WndTitle", 90), ("Hint", 80)):
        s.key("Font%sName" % kind, "Tahoma")
        s.key("Font%sSize" % kind, size)
    s.key("FontWndTitleBolded", "true")
    s.key("ThemeEffects_1", '"Dark"|INVERTBRIGHTNESS|SCALESATURATION:0,850|BRIGHTNESSCONTRAST:-4,6')
    s.key("ThemeEffects_2", '"Warm Paper"|SEPIA|BRIGHTNESSCONTRAST:6,0')


TITLE_H = 30
TITLE_PARTS = [("left_max", 30), ("left", 30), ("fill", 8), ("right", 6)]
TITLE_BUTTONS = [("min", 40), ("max", 40), ("restore", 40), ("close_max", 44), ("close", 44)]


def title_bar(s):
    r = s.raster
    widths = [w for _, w in TITLE_PARTS] + [w for _, w in TITLE_BUTTONS]
    x, y = s.alloc(sum(widths), TITLE_H)
    hx, hy = s.alloc(sum(w for _, w in TITLE_BUTTONS), TITLE_H)
    px, py = s.alloc(sum(w for _, w in TITLE_BUTTONS), TITLE_H)
    s.key("SB_TitleBarHeight", TITLE_H)
    s.key("SB_TitleBarCoord", (x, y))
    s.key("SB_TitleBarHighlightedBtnsCoord", (hx, hy))
    s.key("SB_TitleBarPressedBtnsCoord", (px, py))
    s.key("SB_TitleBarLeftPieceWidth", 30)
    s.key("SB_TitleBarFillWidth", 8)
    s.key("SB_TitleBarRightPieceWidth", 6)
    s.key("SB_TitleBarMinimizeBtnWidth", 40)
    s.key("SB_TitleBarMaximizeBtnWidth", 40)
    s.key("SB_TitleBarRestoreBtnWidth", 40)
    s.key("SB_TitleBarCloseBtnWidth", 44)
    total = sum(widths)
    bar(r, x, y, total, TITLE_H, P["title_top"], P["title_bottom"])
    # Normal-window left piece: frame line and rounded corner.
    lx = x + 30
    r.fill(lx, y, 1, TITLE_H, P["frame"])
    r.fill(lx, y, 30, 1, P["frame"])
    r.put(lx, y, P["title_bottom"])
    r.put(lx + 1, y + 1, P["frame"])
    # Top frame line over fill and right piece.
    r.fill(x + 60, y, 14, 1, P["frame"])
    for row, (bx, by) in enumerate(((x + 74, y), (hx, hy), (px, py))):
        if row:
            bar(r, bx, by, sum(w for _, w in TITLE_BUTTONS), TITLE_H, P["title_top"], P["title_bottom"])
        cx = bx
        for name, w in TITLE_BUTTONS:
            maximised = name in ("min", "max", "restore", "close_max")
            draw_title_button(r, cx, by, w, name, row, frame=not (name == "close_max"))
            del maximised
            cx += w
    s.uses.append(("title bar", (x, y, total, TITLE_H)))
    # Title icons sit on the title gradient.
    s.key("SB_TitleIconPlacement", (8, 7))
    s.key("SB_TitleIconSize", (16, 16))
    ix, iy = s.alloc(16 * len(TITLE_ICONS), 16)
    s.key("SB_TitleIconsCoord", (ix, iy))
    for n, (use, draw) in enumerate(TITLE_ICONS):
        for k in range(16):
            r.fill(ix + n * 16, iy + k, 16, 1, mix(P["title_top"], P["title_bottom"], 100 * (k + 7) // (TITLE_H - 1)))
        s.icon(ix + n * 16, iy, 16, draw)
        s.uses.append(("title icon %d: %s" % (n, use), (ix + n * 16, iy, 16, 16)))


def draw_title_button(r, x, y, w, name, state, frame):
    close = name.startswith("close")
    if state == 1:
        r.fill(x, y + 1, w, TITLE_H - 1, P["close"] if close else P["accent_light"])
    elif state == 2:
        r.fill(x, y + 1, w, TITLE_H - 1, P["close_dark"] if close else P["accent_mid"])
    if frame:
        r.fill(x, y, w, 1, P["frame"])
        if name == "close":
            r.fill(x + w - 1, y, 1, TITLE_H, P["frame"])
            r.put(x + w - 1, y, P["title_bottom"])
            r.put(x + w - 2, y + 1, P["frame"])
    ink = P["view"] if close and state else P["ink"]
    kind = "close" if close else name
    pen = G.Pen(r, x + (w - 16) // 2, y + 7, 16, ink, G.ACCENT)
    pen.accent_bg = r.get(x + w // 2, y + 15)
    pen.w = 1.0
    G.window_glyph(pen, kind)


BORDER = 4


def window_border(s):
    r = s.raster
    size = 16
    x, y = s.alloc(size, size)
    s.key("SB_WndBorderWidth", BORDER)
    s.key("SB_WndBorderHeight", BORDER)
    s.key("SB_WndBorderRect", (x, y, x + size - 1, y + size - 1))
    r.fill(x, y, size, size, P["window"])
    r.fill(x, y, 1, size, P["frame"])
    r.fill(x + size - 1, y, 1, size, P["frame"])
    r.fill(x, y + size - 1, size, 1, P["frame"])
    s.uses.append(("window border", (x, y, size, size)))


STATUS_H = 24
STATUS_PARTS = [("LeftPiece", 4), ("StatusSectionLeftPiece", 4), ("StatusSectionFill", 8),
                ("StatusSectionRightPiece", 4), ("Fill", 8), ("RightPieceGrep", 16), ("RightPiece", 4)]


def status_bar(s):
    r = s.raster
    total = sum(w for _, w in STATUS_PARTS)
    x, y = s.alloc(total, STATUS_H)
    s.key("SB_StatusBarCoord", (x, y))
    s.key("SB_StatusBarHeight", STATUS_H)
    for name, w in STATUS_PARTS:
        s.key("SB_StatusBar%sWidth" % name, w)
    s.key("SB_StatusBarSectionContentDistFromBorder", (6, 4, 6, 3))
    bar(r, x, y, total, STATUS_H, P["bar_bottom"], P["bar_bottom"], P["frame"], P["line2"])
    # Outer frame at the left of the left piece and the right of both right pieces.
    r.fill(x, y, 1, STATUS_H, P["frame"])
    grip_x = x + 28
    r.fill(grip_x + 15, y, 1, STATUS_H, P["frame"])
    r.fill(grip_x + 16 + 3, y, 1, STATUS_H, P["frame"])
    # Section: a sunken panel.
    sx = x + 4
    r.fill(sx, y + 3, 16, STATUS_H - 7, P["view"])
    r.fill(sx, y + 3, 16, 1, P["line"])
    r.fill(sx, y + STATUS_H - 5, 16, 1, P["line2"])
    r.fill(sx, y + 3, 1, STATUS_H - 7, P["line"])
    r.fill(sx + 15, y + 3, 1, STATUS_H - 7, P["line2"])
    for k in range(3):
        for j in range(k + 1):
            gx = grip_x + 12 - 4 * j
            gy = y + STATUS_H - 6 - 4 * (k - j)
            r.fill(gx - 4 * (2 - k) + 4 * (2 - k), gy, 2, 2, P["muted"])
    s.uses.append(("status bar", (x, y, total, STATUS_H)))


def toolbar(s, small):
    r = s.raster
    prefix = "SB_SmallToolBar" if small else "SB_BigToolBar"
    h = 30 if small else 40
    arrow_w = 10 if small else 12
    btn = 24 if small else 34
    glyph = 16 if small else 24
    parts = [4, arrow_w * 4, 8, 8, arrow_w * 4, 4]
    x, y = s.alloc(sum(parts), h)
    for key, value in (("Height", h), ("LeftPieceWidth", 4), ("LeftScrollBtnPieceWidths", arrow_w),
                       ("FillWidth", 8), ("SeparatorWidth", 8), ("RightScrollBtnPieceWidths", arrow_w),
                       ("RightPieceWidth", 4)):
        s.key(prefix + key, value)
    s.key(prefix + "Coord", (x, y))
    bar(r, x, y, sum(parts), h, P["bar_top"], P["bar_bottom"], P["line2"])
    ax = x + 4
    for side in ("left", "right"):
        for state in range(4):
            draw_arrow_piece(r, ax, y, arrow_w, h, side, state)
            ax += arrow_w
        if side == "left":
            sep = ax + 8
            r.fill(sep + 3, y + 6, 1, h - 12, P["line"])
            r.fill(sep + 4, y + 6, 1, h - 12, P["view"])
            ax += 16
    s.uses.append(("%s toolbar background" % ("small" if small else "big"), (x, y, sum(parts), h)))
    top = 3
    names = SMALL_TOOLBAR if small else BIG_TOOLBAR
    widths = [btn] * len(names)
    if small:
        widths[21] = 48
        widths[22] = 120
    strip_w = sum(widths)
    bx, by = s.alloc(strip_w, 4 * (btn + 1) - 1)
    s.key(prefix + "ButtonSize", (btn, btn))
    s.key(prefix + "ButtonsCoord", (bx, by))
    s.key(prefix + "ButtonsTopCoord", top)
    s.key(prefix + "ButtonCount", len(names))
    if small:
        for name, (lw, cw, rw) in (("FontSize", (4, 30, 14)), ("FontName", (4, 102, 14))):
            s.key(prefix + name + "ButtonLeftPieceWidth", lw)
            s.key(prefix + name + "ButtonCenterFillWidth", cw)
            s.key(prefix + name + "ButtonRightPieceWidth", rw)
            s.key(prefix + name + "ButtonFinalWidth", lw + cw + rw)
        s.key(prefix + "ButtonColorIndicatorOffset", (4, 19))
        s.key(prefix + "ButtonColorIndicatorSize", (16, 3))
    else:
        s.key(prefix + "ButtonColorIndicatorOffset", (7, 27))
        s.key(prefix + "ButtonColorIndicatorSize", (20, 4))
    for row in range(4):
        ry = by + row * (btn + 1)
        cx = bx
        for n, name in enumerate(names):
            w = widths[n]
            # Background rows of the bar behind the button, so normal buttons blend in.
            for k in range(btn):
                r.fill(cx, ry + k, w, 1, mix(P["bar_top"], P["bar_bottom"], 100 * (k + top) // (h - 1)))
            if small and n >= 21:
                draw_combo(r, cx, ry, w, btn, row)
            else:
                draw_tool_button(s, cx, ry, btn, glyph, TOOL_GLYPHS[name], row)
            if row == 0:
                s.uses.append(("%s toolbar %d: %s" % ("small" if small else "big", n + 1, name), (cx, ry, w, btn)))
            cx += w


def draw_arrow_piece(r, x, y, w, h, side, state):
    if state in (1, 2):
        r.round_rect(x, y + 5, w, h - 10, 2, P["accent_light"] if state == 1 else P["accent_mid"], P["accent_mid"])
    pen = G.Pen(r, x + (w - 10) // 2, y + (h - 10) // 2, 10, P["faint"] if state == 3 else P["ink2"], G.ACCENT)
    G.chevron(pen, side)


def draw_tool_button(s, x, y, size, glyph, draw, row):
    r = s.raster
    if row == 1:
        r.round_rect(x, y, size, size, 3, P["accent_light"], P["accent_mid"])
    elif row == 2:
        r.round_rect(x, y, size, size, 3, P["accent_pale"], rgb("#BCD2F6"))
    off = (size - glyph) // 2 + (1 if row == 1 else 0)
    if row == 3:
        s.icon(x + off, y + off, glyph, draw, faded=P["bar_bottom"])
    else:
        s.icon(x + off, y + off, glyph, draw)


def draw_combo(r, x, y, w, h, row):
    border = {0: P["line"], 1: P["accent"], 2: P["accent_mid"], 3: P["line3"]}[row]
    face = P["window"] if row == 3 else P["view"]
    r.round_rect(x, y + 1, w, h - 2, 2, face, border)
    r.fill(x + w - 14, y + 4, 1, h - 8, P["line3"])
    pen = G.Pen(r, x + w - 12, y + (h - 10) // 2, 10, P["faint"] if row == 3 else P["ink2"], G.ACCENT)
    G.chevron(pen, "down")


SB_W = 16
SB_PARTS = [("UpBtnHeight", 16), ("FillHeight", 4), ("SliderTopHeight", 4), ("SliderFillHeight", 4),
            ("SliderMiddleheightHeight", 8), ("SlliderBottomHeight", 4), ("DownBtnHeight", 16)]


def scroll_bars(s):
    r = s.raster
    length = sum(v for _, v in SB_PARTS)
    vx, vy = s.alloc(4 * SB_W, length)
    hx, hy = s.alloc(length, 4 * SB_W)
    s.key("SB_ScrollBarWidth", SB_W)
    s.key("SB_ScrollBarVerticalCoord", (vx, vy))
    s.key("SB_ScrollBarHorizontalCoord", (hx, hy))
    for name, value in SB_PARTS:
        s.key("SB_ScrollBar" + name, value)
    for state in range(4):
        cx = vx + state * SB_W
        r.fill(cx, vy, SB_W, length, P["track"])
        thumb = {0: P["thumb"], 1: P["thumb_down"], 2: P["thumb_hot"], 3: P["line3"]}[state]
        ink = P["faint"] if state == 3 else P["ink2"]
        if state in (1, 2):
            r.round_rect(cx + 1, vy + 1, SB_W - 2, 14, 2, P["accent_light"] if state == 2 else P["accent_mid"])
            r.round_rect(cx + 1, vy + length - 15, SB_W - 2, 14, 2,
                         P["accent_light"] if state == 2 else P["accent_mid"])
        G.chevron(G.Pen(r, cx + 3, vy + 3, 10, ink, G.ACCENT), "up")
        G.chevron(G.Pen(r, cx + 3, vy + length - 13, 10, ink, G.ACCENT), "down")
        ty = vy + 20
        # Thumb: rounded top (4), fill (4), grip (8), fill continues, rounded bottom (4).
        scratch = Raster(SB_W, 20)
        scratch.round_rect(3, 0, SB_W - 6, 20, 4, thumb)
        for j in range(4):
            for i in range(SB_W):
                for (src, dst) in ((j, ty + j), (j + 4, ty + 4 + j), (16 + j, ty + 16 + j)):
                    c = scratch.get(i, src)
                    if c[3]:
                        r.put(cx + i, dst, c)
        for j in range(8):
            for i in range(SB_W):
                c = scratch.get(i, 8)
                if c[3]:
                    r.put(cx + i, ty + 8 + j, c)
        if state != 3:
            for gy in (ty + 9, ty + 11, ty + 13):
                r.fill(cx + 5, gy, SB_W - 10, 1, mix(thumb, P["view"], 60))
        # The horizontal bar is the vertical one turned about the diagonal.
        transpose_into(r, cx, vy, SB_W, length, hx, hy + state * SB_W)
    s.uses.append(("vertical scroll bar, states 0-3", (vx, vy, 4 * SB_W, length)))
    s.uses.append(("horizontal scroll bar, states 0-3", (hx, hy, length, 4 * SB_W)))


BTN_H = 26
BTN_PARTS = [5, 8, 5, 18]
BTN_FACES = [("Normal", "#FBFCFD", "#C3CAD4"), ("Highlighted", "#EEF4FD", "#7FA6EC"),
             ("Pressed", "#DCE6F7", "#5F8FE3"), ("Disabled", "#F3F5F8", "#DDE2E8")]


def push_buttons(s):
    r = s.raster
    s.key("SB_Button_Height", BTN_H)
    s.key("SB_Button_LeftPieceWidth", 5)
    s.key("SB_Button_MiddleFillPieceWidth", 8)
    s.key("SB_Button_RightPieceWidth", 5)
    s.key("SB_DropDownButton_RightPieceWidth", 18)
    for name, face, border in BTN_FACES:
        x, y = s.alloc(sum(BTN_PARTS), BTN_H)
        s.key("SB_Button_%sCoord" % name, (x, y))
        scratch = Raster(5 + 8 + 18, BTN_H)
        scratch.fill(0, 0, 31, BTN_H, P["window"])
        scratch.round_rect(0, 0, 31, BTN_H, 3, rgb(face), rgb(border))
        scratch.copy(0, 0, 13, BTN_H, 0, 0)
        r.pixels  # noqa
        for j in range(BTN_H):
            for i in range(13):
                r.put(x + i, y + j, scratch.get(i, j))
            for i in range(5):
                r.put(x + 13 + i, y + j, scratch.get(26 + i, j))
            for i in range(18):
                r.put(x + 18 + i, y + j, scratch.get(13 + i, j))
        r.fill(x + 18 + 3, y + 5, 1, BTN_H - 10, rgb(border))
        ink = P["faint"] if name == "Disabled" else P["ink2"]
        G.chevron(G.Pen(r, x + 18 + 6, y + 8, 10, ink, G.ACCENT), "down")
        s.uses.append(("push button, %s" % name.lower(), (x, y, sum(BTN_PARTS), BTN_H)))
    s.key("SB_Button_ImageTopCoord", 5)
    s.key("SB_Button_ImageSize", (16, 16))
    for suffix, (name, face, _) in zip(("", "H", "P", "D"), BTN_FACES):
        x, y = s.alloc(16 * len(BUTTON_IMAGES), 16)
        s.key("SB_Button_Images%sCoord" % suffix, (x, y))
        for n, (use, draw) in enumerate(BUTTON_IMAGES):
            s.icon(x + 16 * n, y, 16, draw, background=rgb(face),
                   faded=rgb(face) if name == "Disabled" else None)
            if not suffix:
                s.uses.append(("button image %d: %s" % (n, use), (x + 16 * n, y, 16, 16)))


def menus(s):
    r = s.raster
    s.key("SB_MenuBar_Height", 26)
    s.key("SB_MenuBar_LeftPieceWidth", 4)
    s.key("SB_MenuBar_FillPieceWidth", 8)
    s.key("SB_MenuBar_RightPieceWidth", 4)
    x, y = s.alloc(16, 26)
    hx, hy = s.alloc(16, 26)
    s.key("SB_MenuBar_NormalCoord", (x, y))
    s.key("SB_MenuBar_HighlightedCoord", (hx, hy))
    # The highlighted strip is read at the normal strip's x.
    r.fill(x, y, 16, 26, P["window"])
    r.fill(x, y + 25, 16, 1, P["line3"])
    r.fill(x, hy, 16, 26, rgb("#F7F9FB"))
    r.fill(x, hy + 25, 16, 1, P["line2"])
    s.uses.append(("menu bar", (x, y, 16, 26)))
    s.key("SB_Menu_IconSize", (16, 16))
    s.key("SB_Menu_SelDistFromBorder", 2)
    for key, back, faded in (("SB_Menu_IconCoord", P["window"], None), ("SB_Menu_IconHCoord", P["accent_light"], None),
                             ("SB_Menu_IconDCoord", P["window"], P["window"])):
        mx, my = s.alloc(16 * len(MENU_ICONS), 16)
        s.key(key, (mx, my))
        for n, (use, draw) in enumerate(MENU_ICONS):
            s.icon(mx + 16 * n, my, 16, draw, background=back, faded=faded)
            if key == "SB_Menu_IconCoord":
                s.uses.append(("menu %d: %s" % (n, use), (mx + 16 * n, my, 16, 16)))


def check_boxes(s):
    r = s.raster
    x, y = s.alloc(8 * 16, 32)
    s.key("SB_CheckBoxes_GlyphsTopLeftCoord", (x, y))
    s.key("SB_CheckBoxes_OneGlyphSize", (16, 16))
    r.fill(x, y, 128, 32, P["window"])
    for row, radio in ((0, True), (1, False)):
        for col in range(8):
            checked = col < 4
            state = col % 4  # normal, hot, pressed, disabled
            gx = x + col * 16
            gy = y + row * 16
            border = {0: P["muted"], 1: P["accent"], 2: P["accent_dark"], 3: P["line"]}[state]
            face = {0: P["view"], 1: P["accent_pale"], 2: P["accent_light"], 3: P["window"]}[state]
            mark = P["faint"] if state == 3 else P["view"]
            if radio:
                r.disc(gx + 8, gy + 8, 6.5, border)
                r.disc(gx + 8, gy + 8, 5.5, face if not checked or state == 3 else face)
                if checked:
                    r.disc(gx + 8, gy + 8, 3, P["faint"] if state == 3 else P["accent"])
            else:
                fill = (P["line3"] if state == 3 else border) if checked else face
                r.round_rect(gx + 1, gy + 1, 14, 14, 2, fill, border)
                if checked:
                    G.check(G.Pen(r, gx + 1, gy + 1, 14, mark, G.ACCENT), mark)
    s.uses.append(("radio glyphs (row 0) and check glyphs (row 1)", (x, y, 128, 32)))


def inner_borders(s):
    r = s.raster
    s.key("SB_InnerBorder_Width", 2)
    s.key("SB_InnerBorder_Height", 2)
    for key, outer, inner in (("SB_InnerBorder_NormalCoord", P["line"], P["view"]),
                              ("SB_InnerBorder_FocusedCoord", P["accent"], rgb("#CFE0FC"))):
        x, y = s.alloc(12, 12)
        s.key(key, (x, y, x + 11, y + 11))
        r.fill(x, y, 12, 12, inner)
        r.frame(x, y, 12, 12, outer)
        r.frame(x + 1, y + 1, 10, 10, inner)
        s.uses.append(("inner border " + key.split("_")[2][:-5].lower(), (x, y, 12, 12)))


GRID_PARTS = [("LeftPiece", 2), ("FillPiece", 8), ("Separator", 2), ("AscSortingArrow", 9),
              ("DescSortingArrow", 9), ("RightPiece", 2)]


def grid_header(s):
    r = s.raster
    s.key("SB_Grid_Header_Height", 24)
    for name, w in GRID_PARTS:
        s.key("SB_Grid_Header_%sWidth" % name, w)
    total = sum(w for _, w in GRID_PARTS)
    for key, outer in (("SB_Grid_Header_FocusedCoord", P["accent"]), ("SB_Grid_Header_NormalCoord", P["line"])):
        x, y = s.alloc(total, 24)
        s.key(key, (x, y))
        bar(r, x, y, total, 24, P["view"], P["window"], P["line2"], outer)
        r.fill(x, y, 1, 24, outer)
        r.fill(x + total - 1, y, 1, 24, outer)
        r.fill(x + 1, y + 1, 1, 22, P["view"])
        r.fill(x + total - 2, y + 1, 1, 22, P["view"])
        r.fill(x + 10, y + 5, 1, 14, P["line"])
        r.fill(x + 11, y + 5, 1, 14, P["view"])
        r.polygon([(x + 12.5, y + 14), (x + 16.5, y + 9), (x + 20.5, y + 14)], P["muted"])
        r.polygon([(x + 21.5, y + 10), (x + 25.5, y + 15), (x + 29.5, y + 10)], P["muted"])
        s.uses.append(("grid header " + ("focused" if "Focused" in key else "normal"), (x, y, total, 24)))


def selection_bars(s):
    r = s.raster
    for key, value in (("TopHeight", 3), ("CenterHeight", 6), ("BottomHeight", 3), ("LeftWidth", 3),
                       ("CenterWidth", 6), ("RightWidth", 3)):
        s.key("SB_SelectionBar_" + key, value)
    # The list's selected text is white in both focus states: each fill keeps 4.5 : 1 against it.
    for suffix, fill, border in (("", P["accent"], P["accent_dark"]), ("NotFoucused", rgb("#5E6B7D"), P["ink2"]),
                                 ("MultiSelection", rgb("#CFE0FC"), P["accent_mid"])):
        x, y = s.alloc(12, 12)
        s.key("SB_SelectionBar_%sCoord" % suffix, (x, y))
        r.round_rect(x, y, 12, 12, 3, fill, border, blend=False)
        s.uses.append(("selection bar %s" % (suffix or "focused"), (x, y, 12, 12)))


def separators(s):
    r = s.raster
    for key, (w, h), lines in (("SB_Separator_Horiz_", (4, 2), "h"), ("SB_Separator_Vert_", (2, 4), "v")):
        names = ("Left", "Fill", "Right") if lines == "h" else ("Top", "Fill", "Bottom")
        for name in names:
            x, y = s.alloc(w, h)
            s.key(key + name, (x, y, x + w - 1, y + h - 1))
            if lines == "h":
                r.fill(x, y, w, 1, P["line"])
                r.fill(x, y + 1, w, 1, P["view"])
            else:
                r.fill(x, y, 1, h, P["line"])
                r.fill(x + 1, y, 1, h, P["view"])
    s.uses.append(("separators", (0, 0, 0, 0)))


def tree_icons(s):
    icons = TREE_ICONS_FIXED + user_icons()
    assert len(icons) == 72
    x, y = s.alloc(16 * 72, 16)
    s.key("SB_Tree_IconsCoord", (x, y))
    s.key("SB_Tree_IconSize", (16, 16))
    for n, (use, draw) in enumerate(icons):
        s.icon(x + 16 * n, y, 16, draw)
        s.uses.append(("tree %d: %s" % (n, use), (x + 16 * n, y, 16, 16)))


SPLIT_W = 6
SPLIT_PARTS = [("TopPieceHeight", 4), ("UpperFillPieceHeight", 8), ("CenterPieceHeight", 20),
               ("LowerFillPieceHeight", 8), ("BottomPieceHeight", 4)]


def splitters(s):
    r = s.raster
    length = sum(v for _, v in SPLIT_PARTS)
    vx, vy = s.alloc(3 * SPLIT_W, length)
    hx, hy = s.alloc(length, 3 * SPLIT_W)
    s.key("SB_Splitter_Width", SPLIT_W)
    for name, value in SPLIT_PARTS:
        s.key("SB_Splitter_" + name, value)
    s.key("SB_Splitter_VertSplitterCoord", (vx, vy))
    s.key("SB_Splitter_HorizSplitterCoord", (hx, hy))
    for state in range(3):
        cx = vx + state * SPLIT_W
        back = (P["window"], P["accent_pale"], P["accent_light"])[state]
        r.fill(cx, vy, SPLIT_W, length, back)
        for k in range(4):
            r.fill(cx + 2, vy + 12 + 3 + k * 4, 2, 2, P["muted"] if state == 0 else P["accent"])
        transpose_into(r, cx, vy, SPLIT_W, length, hx, hy + state * SPLIT_W)
    s.uses.append(("splitters", (vx, vy, 3 * SPLIT_W, length)))


def hint(s):
    r = s.raster
    for key, value in (("TopHeight", 4), ("CenterHeight", 4), ("BottomHeight", 4), ("LeftWidth", 4),
                       ("CenterWidth", 4), ("RightWidth", 4)):
        s.key("SB_Hint_" + key, value)
    x, y = s.alloc(12, 12)
    s.key("SB_Hint_Coord", (x, y))
    s.key("SB_Hint_TextDistFromCorner", (6, 4, 6, 4))
    r.fill(x, y, 12, 12, rgb("#E4E8EE"))
    r.round_rect(x, y, 12, 12, 3, P["hint"], P["line"])
    s.uses.append(("hint frame", (x, y, 12, 12)))


def progress(s):
    r = s.raster
    for prefix, h, (lw, fw, rw), face, border in (
            ("Background", 14, (3, 8, 3), rgb("#E4E8EE"), P["line"]),
            ("Progress", 10, (2, 8, 2), P["accent"], P["accent_dark"])):
        s.key("SB_ProgressBar_%s_Height" % prefix, h)
        s.key("SB_ProgressBar_%s_LeftPieceWidth" % prefix, lw)
        s.key("SB_ProgressBar_%s_MiddleFillPieceWidth" % prefix, fw)
        s.key("SB_ProgressBar_%s_RightPieceWidth" % prefix, rw)
        x, y = s.alloc(lw + fw + rw, h)
        s.key("SB_ProgressBar_%sCoord" % prefix, (x, y))
        r.fill(x, y, lw + fw + rw, h, P["window"])
        r.round_rect(x, y, lw + fw + rw, h, lw, face, border)
        if prefix == "Progress":
            r.fill(x + 1, y + 2, lw + fw + rw - 2, 2, mix(face, P["view"], 30))
        s.uses.append(("progress " + prefix.lower(), (x, y, lw + fw + rw, h)))
    s.key("SB_ProgressBar_ProgressOffset", (2, 2, 2, 2))


def attachment(s):
    r = s.raster
    x, y = s.alloc(96, 72)
    s.key("TextEditorAttachmentIconCoord", (x, y))
    s.key("TextEditorAttachmentIconSize", (96, 72))
    s.key("TextEditorAttachmentTextContentDistFromBorder", (4, 40, 4, 2))
    s.key("TextEditorTableCellBkgrGlassEffectPercentage", 30)
    s.icon(x + 30, y + 2, 36, lambda g: (G.page(g), G.paperclip(G.Pen(r, x + 44, y + 10, 22, G.ACCENT, G.ACCENT))))
    s.uses.append(("attachment icon", (x, y, 96, 72)))


def status_icons(s):
    for n, (name, draw) in enumerate(STATUS_ICONS):
        x, y = s.alloc(32, 32)
        s.key("SB_Icon_%s_Coord" % name, (x, y, x + 31, y + 31))
        s.icon(x, y, 32, draw)
        s.uses.append(("status icon %d: %s" % (n, name), (x, y, 32, 32)))


FOLDER_TILES = {"TopHeight": 14, "FillHeight": 8, "BottomHeight": 8, "LeftWidth": 10, "LeftFillWidth": 9,
                "CenterWidth": 9, "FillWidth": 8, "RightWidth": 11}
NOTE_TILES = {"TopHeight": 10, "FillHeight": 8, "BottomHeight": 8, "LeftWidth": 10, "FillWidth": 9,
              "RightWidth": 11}


def folder_card(r, x, y, w, h, body, line):
    """A folder card: a tab at the top left, the body from 6 pixels down."""
    r.fill(x, y, w, h, P["view"])
    tab_w = 10 + 8  # top-left tile and the tab fill
    r.round_rect(x, y + 6, w - 1, h - 1, 4, body, line)
    r.round_rect(x, y, tab_w + 6, 12, 3, body, line)
    r.fill(x + 1, y + 6, tab_w + 4, 7, body)
    # Slope from the tab down to the body inside the centre tile.
    for k in range(8):
        r.fill(x + tab_w + k, y + 1 + k * 5 // 8, 1, 12 - k * 5 // 8, body)
        r.put(x + tab_w + k, y + k * 5 // 8, line)
    r.fill(x + tab_w + 8, y + 6, 1, 1, line)
    # Soft shadow at the bottom and right edge of the image's last column and row.
    r.fill(x + 2, y + h - 1, w - 3, 1, P["line3"])
    r.fill(x + w - 1, y + 8, 1, h - 9, P["line3"])


def note_card(r, x, y, w, h, body, line):
    r.fill(x, y, w, h, P["view"])
    r.round_rect(x, y, w - 1, h - 1, 4, body, line)
    r.fill(x + 2, y + h - 1, w - 3, 1, P["line3"])
    r.fill(x + w - 1, y + 2, 1, h - 3, P["line3"])
    r.fill(x + 1, y + 1, w - 3, 3, mix(body, P["accent"], 12))


def cards(s):
    r = s.raster
    f = FOLDER_TILES
    n = NOTE_TILES
    fw = f["LeftWidth"] + f["LeftFillWidth"] - 1 + f["CenterWidth"] - 1 + f["FillWidth"] + f["RightWidth"] - 1
    fh = f["TopHeight"] + f["FillHeight"] + f["BottomHeight"]
    nw = n["LeftWidth"] + n["FillWidth"] - 1 + n["RightWidth"] - 1
    nh = n["TopHeight"] + n["FillHeight"] + n["BottomHeight"]
    fnx, fny = s.alloc(fw, fh)
    fsx, fsy = s.alloc(fw, fh)
    nnx, nny = s.alloc(nw, nh)
    nsx, nsy = s.alloc(nw, nh)
    s.key("SB_FolderList_NormalFolderCoord", (fnx, fny))
    s.key("SB_FolderList_SelectedFolderCoord", (fsx, fsy))
    for key, value in f.items():
        s.key("SB_FolderList_Folder" + key, value)
    s.key("SB_NoteList_NormalNoteCoord", (nnx, nny))
    s.key("SB_NoteList_SelectedNoteCoord", (nsx, nsy))
    for key, value in n.items():
        s.key("SB_NoteList_Note" + key, value)
    for key, value in (("DistFromTopCornerToFolderHeader", 16), ("FolderHeaderHeight", 20),
                       ("DistFromTopCornerToNoteHeader", 8), ("DistFromRightCornerToNoteHeader", 10),
                       ("NoteHeaderHeight", 20), ("DistFromHeaderToPreview", 4), ("DistFromBottomCornerToPreview", 8),
                       ("DistFromLeftCornerToText", 10), ("DistFromRightCornerToText", 10)):
        s.key("SB_FolderList_" + key, value)
    folder_card(r, fnx, fny, fw, fh, P["folder_body"], P["folder_line"])
    folder_card(r, fsx, fsy, fw, fh, P["accent_pale"], P["accent"])
    note_card(r, nnx, nny, nw, nh, P["view"], P["line"])
    note_card(r, nsx, nsy, nw, nh, P["accent_pale"], P["accent"])
    s.uses.append(("folder card normal and selected", (fnx, fny, fw, fh)))
    s.uses.append(("note card normal and selected", (nnx, nny, nw, nh)))


def build():
    s = Sheet()
    general(s)
    title_bar(s)
    window_border(s)
    status_bar(s)
    toolbar(s, False)
    toolbar(s, True)
    scroll_bars(s)
    push_buttons(s)
    menus(s)
    check_boxes(s)
    inner_borders(s)
    grid_header(s)
    selection_bars(s)
    separators(s)
    tree_icons(s)
    splitters(s)
    hint(s)
    progress(s)
    attachment(s)
    status_icons(s)
    cards(s)
    return s


def ini_text(s):
    lines = ["; Default skin of the program, written by make_default_skin.py; do not edit."]
    lines += ["%s=%s" % (k, v) for k, v in s.keys]
    return "\r\n".join(lines) + "\r\n"


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    s = build()
    names = [k for k, _ in s.keys]
    if len(names) != len(set(names)):
        raise SystemExit("duplicate skin key")
    _write(os.path.join(folder, "SkinInfo.ini"), ini_text(s).encode("utf-16"))
    _write(os.path.join(folder, "Skin.png"), s.raster.png())
    if os.environ.get("SKINGEN_LIST"):
        for use, rect in s.uses:
            print("%-60s %s" % (use, rect))
    return 0


def _write(path, data):
    """Writes only when the content changed, so builds stay incremental."""
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    sys.exit(main(sys.argv))

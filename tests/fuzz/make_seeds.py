#!/usr/bin/env python3
"""Writes the fuzzer's seed inputs: short event sequences that reach every tool, the
click guard, browse mode, the copy, a change of screen, a stroke longer than the
point record, undo and redo, and saving. The byte layout is the one form_fuzzer.cpp decodes."""
import pathlib

(DOWN, MOVE, UP, DBLCLICK, DOUBLE_CLICK, HOT_KEY, BROWSE, PEN, ERASER, ERASER_DOUBLE, BUTTON_DBL, COPY,
 PICK_WIDTH, PICK_SWATCH, PANEL_DOWN, PANEL_MOVE, PANEL_UP, DRAW_WIDTH, DRAW_SWATCH, KEYS, CLOCK,
 CLIPBOARD, SCREEN, CAPTURE, QUIT, LONG_STROKE, KEY_DOWN, UNDO_REDO, UNDO_ALL, SAVING) = range(30)
CTRL_Z, CTRL_SHIFT_Z, CTRL_Y, CTRL_S, CTRL_SHIFT_S = 0, 1, 2, 6, 7
LEFT, RIGHT, MIDDLE = 0, 1, 2
WIDTH, HEIGHT = 40, 30


def start():
    # width 8 + 32 = 40, height 8 + 22 = 30, clock 1000000, hot key free
    return [32, 22, 0, 0]


def c(v):  # an on-screen coordinate
    return v + 16


def stroke(points, button=LEFT):
    (x, y), rest = points[0], points[1:]
    out = [DOWN, button, 0, c(x), c(y)]
    for px, py in rest:
        out += [MOVE, c(px), c(py)]
    return out + [UP, button, c(rest[-1][0] if rest else x), c(rest[-1][1] if rest else y)]


SEEDS = {
    "solid_pen": start() + stroke([(5, 5), (20, 8), (35, 25)]),
    # list picks are decoded as byte % (count + 1) - 1: swatch 12, width 4
    "half_tone_pen": start() + [PICK_SWATCH, 13, PICK_WIDTH, 5] + stroke([(2, 2), (30, 3), (10, 28)]),
    "eraser": start() + stroke([(5, 5), (30, 20)]) + [ERASER] + stroke([(0, 0), (39, 29), (20, 2)]),
    "double_click_guard": start() + stroke([(10, 10), (12, 12)]) + [DOUBLE_CLICK, c(10), c(10)] +
                          [MOVE, c(20), c(20), CLOCK, 1, 0] + stroke([(3, 3), (4, 4)]),
    "clock_wrap": start() + [CLOCK, 2, 6, ERASER_DOUBLE, PEN, CLOCK, 0, 50] + stroke([(8, 8), (9, 9)]),
    "browse_and_back": start() + stroke([(1, 1), (38, 28)]) + [HOT_KEY, 0, HOT_KEY, 0, SCREEN, 20, 10, 7,
                                                              HOT_KEY, 0, DOWN, RIGHT, 0, c(3), c(3),
                                                              UP, RIGHT, c(3), c(3)],
    "copy_and_clipboard": start() + stroke([(4, 4), (6, 20)]) + [COPY, KEYS, 2, COPY, CLIPBOARD, 1, COPY,
                                                                 CAPTURE, 1, BROWSE, PEN, CAPTURE, 0, PEN],
    "loupe_and_far_points": start() + [KEYS, 1] + [DOWN, LEFT, 0, 224, 226, MOVE, 226, 224, MOVE, c(5), c(5),
                                                    UP, LEFT, 230, 231],
    "toolbar": start() + [PANEL_DOWN, LEFT, c(5), c(5), PANEL_MOVE, 200, 200, PANEL_UP, LEFT, c(0), c(0),
                          DRAW_WIDTH, 3, 10, 50, 20, 4, 50, 20, ERASER, DRAW_WIDTH, 5, 10, 50, 20, 4, 50, 20,
                          PEN, DRAW_SWATCH, 16, 10, 50, 20, 0, 50, 20, QUIT, 0, QUIT, 1],
    "long_stroke": start() + [PICK_SWATCH, 11, DOWN, LEFT, 0, c(0), c(0), LONG_STROKE, 250, c(0), c(0),
                              c(39), c(29), UP, LEFT, c(39), c(29), ERASER, DOWN, LEFT, 0, c(39), c(0),
                              LONG_STROKE, 250, c(39), c(0), c(0), c(29), UP, LEFT, 0, 0],
    # Undo, redo, a clear by double click undone, keys during a held stroke, in browse mode too.
    "undo_and_redo": start() + stroke([(2, 2), (30, 20)]) + [ERASER] + stroke([(0, 10), (39, 12)]) +
                     [KEY_DOWN, CTRL_Z, KEY_DOWN, CTRL_SHIFT_Z, UNDO_REDO, 1, PEN] + stroke([(5, 25), (35, 5)]) +
                     [DOUBLE_CLICK, c(20), c(2), KEY_DOWN, CTRL_Z, DOWN, LEFT, 0, c(3), c(3), MOVE, c(9), c(9),
                      KEY_DOWN, CTRL_Z, KEY_DOWN, CTRL_Y, UP, LEFT, c(9), c(9), HOT_KEY, 0, HOT_KEY, 0,
                      KEY_DOWN, CTRL_Z, KEY_DOWN, CTRL_Y, ERASER_DOUBLE, UNDO_ALL, UNDO_REDO, 2],
    # Saving the picture twice in one second, the ink alone, and a save that fails.
    "save": start() + stroke([(2, 2), (30, 20)]) + [KEY_DOWN, CTRL_S, KEY_DOWN, CTRL_S, KEY_DOWN, CTRL_SHIFT_S,
                                                   SAVING, 1, KEY_DOWN, CTRL_S, SAVING, 0, HOT_KEY, 0, HOT_KEY, 0,
                                                   KEY_DOWN, CTRL_S],
}

out = pathlib.Path(__file__).with_name("seeds")
out.mkdir(exist_ok=True)
for name, data in SEEDS.items():
    (out / name).write_bytes(bytes(data))

#!/usr/bin/env python3
"""Writes the panel's layout document, resources/ui_layout.json, and the
compact default text the code falls back on, editor/PanelLayoutDefault.inc.

Both files are checked in; run this only when the geometry changes:
    python3 cmake/make_ui_layout.py
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent

SCREEN = {
    "rect": [102, 21, 898, 219],
    "plot": [126, 590],
    "base": 195,
    "top": 83,
    "readout": 606,
    "meters": 788,
    "prev": [292, 44, 312, 64],
    "next": [360, 44, 380, 64],
}

# key, kind, frames, centre, radius, box, shadowBox
PARTS = [
    ("algo", "knob", 12, (230, 360), 22, (201, 332, 258, 389), (150, 302, 277, 429)),
    ("decay", "knob", 128, (344, 360), 31, (303, 321, 383, 401), (232, 279, 410, 457)),
    ("predelay", "knob", 128, (224, 468), 21, (196, 441, 251, 496), (148, 413, 269, 534)),
    ("size", "knob", 128, (300, 468), 21, (272, 441, 327, 496), (224, 413, 345, 534)),
    ("density", "knob", 128, (376, 468), 21, (348, 441, 403, 496), (300, 413, 421, 534)),
    ("modrate", "knob", 128, (460, 360), 21, (432, 333, 487, 388), (384, 305, 505, 426)),
    ("moddepth", "knob", 128, (530, 360), 21, (502, 333, 557, 388), (454, 305, 575, 426)),
    ("warp", "knob", 128, (460, 468), 21, (432, 441, 487, 496), (384, 413, 505, 534)),
    ("feedback", "knob", 128, (530, 468), 21, (502, 441, 557, 496), (454, 413, 575, 534)),
    ("lowcut", "knob", 128, (612, 360), 21, (584, 333, 639, 388), (536, 305, 657, 426)),
    ("highcut", "knob", 128, (682, 360), 21, (654, 333, 709, 388), (606, 305, 727, 426)),
    ("lowmult", "knob", 128, (612, 468), 21, (584, 441, 639, 496), (536, 413, 657, 534)),
    ("mudguard", "knob", 128, (682, 468), 21, (654, 441, 709, 496), (606, 413, 727, 534)),
    ("duck", "knob", 128, (779, 360), 21, (751, 333, 806, 388), (703, 305, 824, 426)),
    ("gate", "knob", 128, (779, 468), 21, (751, 441, 806, 496), (703, 413, 824, 534)),
    ("mix", "knob", 128, (892, 360), 31, (851, 321, 931, 401), (780, 279, 958, 457)),
    ("width", "knob", 128, (892, 468), 21, (864, 441, 919, 496), (816, 413, 937, 534)),
    ("active", "lamp", 2, (108, 380), 12, (96, 368, 120, 392), None),
    ("quality0", "lamp", 2, (97, 456), 18, (79, 446, 115, 466), None),
    ("quality1", "lamp", 2, (131, 456), 18, (113, 446, 149, 466), None),
    ("input0", "lamp", 2, (97, 498), 18, (79, 488, 115, 508), None),
    ("input1", "lamp", 2, (131, 498), 18, (113, 488, 149, 508), None),
    ("mixlock", "lamp", 2, (114, 573), 15, (99, 564, 129, 582), None),
    ("freeze", "lamp", 2, (224, 567), 15, (209, 558, 239, 576), None),
    ("reverse", "lamp", 2, (300, 567), 15, (285, 558, 315, 576), None),
    ("clear", "lamp", 2, (376, 567), 15, (361, 558, 391, 576), None),
    ("sync0", "lamp", 2, (270, 593), 17, (253, 583, 287, 603), None),
    ("sync1", "lamp", 2, (302, 593), 17, (285, 583, 319, 603), None),
    ("sync2", "lamp", 2, (334, 593), 17, (317, 583, 351, 603), None),
    ("sync3", "lamp", 2, (366, 593), 17, (349, 583, 383, 603), None),
    ("modsync", "lamp", 2, (460, 567), 15, (445, 558, 475, 576), None),
    ("bloom", "lamp", 2, (530, 567), 15, (515, 558, 545, 576), None),
    ("shimmer0", "lamp", 2, (494, 593), 14, (480, 583, 508, 603), None),
    ("shimmer1", "lamp", 2, (520, 593), 14, (506, 583, 534, 603), None),
    ("shimmer2", "lamp", 2, (546, 593), 14, (532, 583, 560, 603), None),
    ("air", "lamp", 2, (682, 567), 15, (667, 558, 697, 576), None),
    ("eqpos0", "lamp", 2, (639, 593), 19, (620, 583, 658, 603), None),
    ("eqpos1", "lamp", 2, (675, 593), 19, (656, 583, 694, 603), None),
    ("listen", "lamp", 2, (779, 567), 15, (764, 558, 794, 576), None),
    ("dkey0", "lamp", 2, (763, 593), 17, (746, 583, 780, 603), None),
    ("dkey1", "lamp", 2, (795, 593), 17, (778, 583, 812, 603), None),
    ("killdry", "lamp", 2, (892, 567), 15, (877, 558, 907, 576), None),
    ("layers0", "lamp", 2, (862, 593), 16, (846, 583, 878, 603), None),
    ("layers1", "lamp", 2, (892, 593), 16, (876, 583, 908, 603), None),
    ("layers2", "lamp", 2, (922, 593), 16, (906, 583, 938, 603), None),
    ("source0", "lamp", 2, (182, 236.5), 19, (163, 228, 201, 245), None),
    ("source1", "lamp", 2, (218, 236.5), 19, (199, 228, 237, 245), None),
    ("source2", "lamp", 2, (254, 236.5), 19, (235, 228, 273, 245), None),
    ("source3", "lamp", 2, (290, 236.5), 19, (271, 228, 309, 245), None),
    ("space0", "lamp", 2, (390, 236.5), 24, (366, 228, 414, 245), None),
    ("space1", "lamp", 2, (436, 236.5), 24, (412, 228, 460, 245), None),
    ("space2", "lamp", 2, (482, 236.5), 24, (458, 228, 506, 245), None),
    ("morph0", "lamp", 2, (571, 236.5), 12, (559, 228, 583, 245), None),
    ("morph1", "lamp", 2, (593, 236.5), 12, (581, 228, 605, 245), None),
    ("snap0", "lamp", 2, (688, 236.5), 11, (677, 228, 699, 245), None),
    ("snap1", "lamp", 2, (708, 236.5), 11, (697, 228, 719, 245), None),
    ("snap2", "lamp", 2, (728, 236.5), 11, (717, 228, 739, 245), None),
    ("snap3", "lamp", 2, (748, 236.5), 11, (737, 228, 759, 245), None),
    ("undo0", "lamp", 2, (834, 236.5), 19, (815, 228, 853, 245), None),
    ("undo1", "lamp", 2, (870, 236.5), 19, (851, 228, 889, 245), None),
    ("dark", "lamp", 2, (612, 567), 15, (597, 558, 627, 576), None),
]

# The ten on/off toggles drawn 30 x 18: the default text shrinks them by 2 all round.
TOGGLES = {"mixlock", "freeze", "reverse", "clear", "modsync", "bloom", "air", "listen", "killdry", "dark"}


def num(v):
    return int(v) if float(v).is_integer() else v


def nums(values):
    return [num(v) for v in values]


def document():
    parts = {}
    for key, kind, frames, centre, radius, box, shadow in PARTS:
        part = {"kind": kind, "frames": frames, "centre": nums(centre), "radius": radius, "box": nums(box)}
        if shadow:
            part["shadowBox"] = nums(shadow)
        parts[key] = part
    return {
        "size": [1000, 640],
        "door": [44, 255, 956, 635],
        "logo": [60, 288, 190, 330],
        "product": "QUARNE",
        "screen": SCREEN,
        "parts": parts,
    }


def inset(key, box):
    x1, y1, x2, y2 = box
    if key == "active":
        return box
    if key in TOGGLES:
        return (x1 + 2, y1 + 2, x2 - 2, y2 - 2)
    return (x1 + 1, y1 + 2, x2 - 1, y2 - 2)


def default_text():
    doc = document()
    parts = {}
    for key, kind, _frames, centre, radius, box, _shadow in PARTS:
        if kind == "knob":
            parts[key] = {"centre": nums(centre), "radius": radius}
        else:
            parts[key] = {"box": nums(inset(key, box))}
    compact = {k: doc[k] for k in ("size", "screen", "door", "logo")}
    compact["parts"] = parts
    return json.dumps(compact, separators=(",", ":"))


def main():
    doc = document()
    one = lambda v: json.dumps(v, separators=(", ", ": "))
    lines = ["{"]
    for key in ("size", "door", "logo", "product"):
        lines.append('  "%s": %s,' % (key, one(doc[key])))
    lines.append('  "screen": {')
    lines.append(",\n".join('    "%s": %s' % (k, one(v)) for k, v in doc["screen"].items()))
    lines.append("  },")
    lines.append('  "parts": {')
    lines.append(",\n".join('    "%s": %s' % (k, one(v)) for k, v in doc["parts"].items()))
    lines.append("  }")
    lines.append("}")
    text = "\n".join(lines)
    # The document is kept with CRLF line breaks; its readers take any.
    (ROOT / "resources" / "ui_layout.json").write_bytes(text.replace("\n", "\r\n").encode() + b"\r\n")

    default = default_text()
    lines = [default[i:i + 100] for i in range(0, len(default), 100)]
    body = "\n".join('    "' + line.replace('"', '\\"') + '"' for line in lines)
    (ROOT / "editor" / "PanelLayoutDefault.inc").write_text(
        "// Written by cmake/make_ui_layout.py: the layout the panel falls back on\n"
        "// when no layout document is embedded. Knobs keep centre and radius, lamps\n"
        "// a box a little inside the document's.\n" + body + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes a scene of the nine guns side by side, each its store model (the one in the hands),
named under it: the README's picture of the gun store's models. Not a scene the game ships; it is
written to the given path (a copy of content/, to be run with --content):

    cp -r content /tmp/lineup && python3 tools/make_gun_lineup.py /tmp/lineup/scenes/GunLineup.json
    squadfire --content /tmp/lineup --scene GunLineup --frames 10 --screenshot docs/screenshot-guns.png
"""

import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from gun_models import WEAPON_NAMES, showcase_model  # noqa: E402
from make_screens import camera, canvas, label, sun  # noqa: E402
from scene_objects import sky_object  # noqa: E402

COLUMNS = 3
SPACING_X, SPACING_Y = 2.2, 1.05  # metres between the guns' centres
SCALE = 1.4
EYE = (0, 1.2, -3.6)
PIXELS_PER_METRE = 173  # at the guns' distance, 60 degrees of view over 720 rows


def lineup():
    guns, labels = [], []
    for n, name in enumerate(WEAPON_NAMES):
        column, row = n % COLUMNS, n // COLUMNS
        x, y = (column - 1) * SPACING_X, EYE[1] - (row - 1) * SPACING_Y
        # Side on, the muzzle to the right, the grip a little left of its place.
        guns.append({"name": name, "position": [x - 0.09 * SCALE, y, 0], "rotation": [0, 90, 0],
                     "scale": [SCALE] * 3, "children": [showcase_model(name)]})
        labels.append(label(name + "Label", name.upper(), (300, 36),
                            (x * PIXELS_PER_METRE, (y - EYE[1] - 0.32) * PIXELS_PER_METRE), font=24))
    return {"objects": [camera(position=EYE, rotation=(0, 0, 0)), sun(), sky_object(),
                        {"name": "Guns", "children": guns}, canvas(labels)]}


if __name__ == "__main__":
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "GunLineup.json")
    out.write_text(json.dumps(lineup(), indent=1) + "\n")

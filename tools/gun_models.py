"""The guns' models, composed of primitive shapes, for every scene that shows a gun.

Each of the nine weapons has its own part list (receiver, barrel, stock, magazine, sights, and what
makes it that gun: the knife's blade, the pistol's slide, the shotgun's pump, the sniper's
scope); no two lists are the same. Lengths are metres along +z (the muzzle's way), the grip at the
origin.

view_model(name) is the first-person model: the parts, gloved forearms reaching back to the
camera and a "Muzzle" object at the barrel's end (where shot effects start), all under one
"Model" object that the view-model motion moves. showcase_model(name) is the same gun without the
arms, for the gun store's turntable (casting no shadow: parts a few centimetres across would
only speckle each other in a map whose texels are larger).
"""

import math

# Shapes of the engine's MeshRenderer.
BOX, SPHERE, CAPSULE, CYLINDER = 0, 1, 2, 3
# How a MeshRenderer casts its shadow: into the sun's map, as a blob on the ground, or not at all.
SHADOW_MAP, SHADOW_BLOB, SHADOW_NONE = 0, 1, 2
# The MeshRenderer's surface kind for one flat colour: parts a few centimetres across show no pattern.
SURFACE_PLAIN = 12

BLACK = "#1E2124"
GUNMETAL = "#34383C"
STEEL = "#8C9196"
POLYMER = "#2A2D2A"
WOOD = "#7A5232"
OLIVE = "#4F5A36"
TAN = "#9C8A62"
GLASS = "#3F6E86"
GLOVE = "#262320"
SLEEVE = "#4B5638"


def box(name, size, position, colour, rotation=(0, 0, 0)):
    return {"name": name, "shape": BOX, "size": list(size), "position": list(position), "colour": colour,
            "rotation": list(rotation)}


def tube(name, diameter, length, position, colour):
    """A cylinder lying along z."""
    return {"name": name, "shape": CYLINDER, "size": [diameter, length, diameter], "position": list(position),
            "colour": colour, "rotation": [90, 0, 0]}


def ball(name, diameter, position, colour):
    return {"name": name, "shape": SPHERE, "size": [diameter] * 3, "position": list(position), "colour": colour,
            "rotation": [0, 0, 0]}


# name -> (parts, muzzle point, right hand, left hand); hands are where the gloves close.
GUNS = {
    "Knife": ([
        box("Handle", (0.03, 0.034, 0.11), (0, 0, 0), BLACK),
        box("Guard", (0.075, 0.014, 0.014), (0, 0, 0.062), STEEL),
        box("Blade", (0.006, 0.032, 0.17), (0, 0.004, 0.154), STEEL),
        ball("Pommel", 0.036, (0, 0, -0.06), GUNMETAL),
    ], (0, 0.004, 0.24), (0, 0, 0), None),
    "Pistol": ([
        box("Frame", (0.03, 0.028, 0.16), (0, 0.0, 0.03), POLYMER),
        box("Slide", (0.032, 0.032, 0.185), (0, 0.03, 0.035), GUNMETAL),
        box("Grip", (0.03, 0.1, 0.045), (0, -0.055, -0.03), POLYMER, (-14, 0, 0)),
        box("TriggerGuard", (0.008, 0.02, 0.05), (0, -0.022, 0.02), POLYMER),
        box("FrontSight", (0.006, 0.01, 0.008), (0, 0.051, 0.12), BLACK),
        box("RearSight", (0.024, 0.01, 0.008), (0, 0.051, -0.05), BLACK),
    ], (0, 0.03, 0.13), (0, -0.04, -0.03), None),
    "Rifle": ([
        box("Receiver", (0.055, 0.08, 0.3), (0, 0.03, 0.06), OLIVE),
        tube("Barrel", 0.022, 0.3, (0, 0.045, 0.36), BLACK),
        box("Handguard", (0.05, 0.055, 0.2), (0, 0.04, 0.3), OLIVE),
        box("Stock", (0.045, 0.1, 0.25), (0, 0.0, -0.21), OLIVE, (6, 0, 0)),
        box("Magazine", (0.03, 0.15, 0.065), (0, -0.07, 0.1), BLACK, (12, 0, 0)),
        box("Grip", (0.035, 0.09, 0.04), (0, -0.045, -0.02), BLACK, (-18, 0, 0)),
        box("RearSight", (0.02, 0.022, 0.02), (0, 0.08, -0.04), BLACK),
        box("FrontSight", (0.008, 0.045, 0.012), (0, 0.08, 0.4), BLACK),
    ], (0, 0.045, 0.51), (0, -0.04, -0.02), (0, 0.0, 0.3)),
    "SMG": ([
        box("Receiver", (0.05, 0.075, 0.24), (0, 0.03, 0.05), BLACK),
        tube("Barrel", 0.02, 0.12, (0, 0.04, 0.23), GUNMETAL),
        box("Stock", (0.015, 0.05, 0.2), (0, 0.03, -0.17), GUNMETAL),
        box("Magazine", (0.026, 0.2, 0.04), (0, -0.09, 0.12), BLACK),
        box("Grip", (0.034, 0.09, 0.04), (0, -0.045, -0.02), BLACK, (-15, 0, 0)),
        box("Foregrip", (0.03, 0.08, 0.035), (0, -0.04, 0.2), POLYMER),
        box("FrontSight", (0.01, 0.03, 0.012), (0, 0.08, 0.16), BLACK),
    ], (0, 0.04, 0.29), (0, -0.04, -0.02), (0, -0.06, 0.2)),
    "Shotgun": ([
        box("Receiver", (0.05, 0.07, 0.22), (0, 0.03, 0.04), GUNMETAL),
        tube("Barrel", 0.028, 0.48, (0, 0.05, 0.39), BLACK),
        tube("MagazineTube", 0.024, 0.36, (0, 0.018, 0.33), GUNMETAL),
        box("Pump", (0.05, 0.05, 0.14), (0, 0.016, 0.3), WOOD),
        box("Stock", (0.045, 0.11, 0.3), (0, -0.01, -0.22), WOOD, (8, 0, 0)),
        ball("Bead", 0.01, (0, 0.068, 0.6), STEEL),
    ], (0, 0.05, 0.63), (0, -0.04, -0.03), (0, -0.01, 0.3)),
    "Marksman": ([
        box("Receiver", (0.055, 0.08, 0.3), (0, 0.03, 0.06), TAN),
        tube("Barrel", 0.022, 0.42, (0, 0.045, 0.42), BLACK),
        box("Handguard", (0.05, 0.055, 0.26), (0, 0.04, 0.32), TAN),
        box("Stock", (0.045, 0.11, 0.26), (0, 0.0, -0.22), TAN, (6, 0, 0)),
        box("CheekRest", (0.04, 0.03, 0.12), (0, 0.07, -0.2), BLACK),
        box("Magazine", (0.03, 0.09, 0.06), (0, -0.05, 0.1), BLACK),
        box("Grip", (0.035, 0.09, 0.04), (0, -0.045, -0.02), BLACK, (-18, 0, 0)),
        tube("Optic", 0.04, 0.14, (0, 0.11, 0.06), BLACK),
    ], (0, 0.045, 0.63), (0, -0.04, -0.02), (0, 0.0, 0.33)),
    "Carbine": ([
        box("Receiver", (0.05, 0.075, 0.26), (0, 0.03, 0.05), BLACK),
        tube("Barrel", 0.02, 0.22, (0, 0.045, 0.3), BLACK),
        box("Handguard", (0.055, 0.06, 0.18), (0, 0.04, 0.26), POLYMER),
        tube("StockTube", 0.03, 0.18, (0, 0.035, -0.15), GUNMETAL),
        box("ButtPad", (0.04, 0.11, 0.05), (0, 0.01, -0.25), POLYMER),
        box("Magazine", (0.03, 0.14, 0.06), (0, -0.065, 0.1), TAN, (10, 0, 0)),
        box("Grip", (0.034, 0.09, 0.04), (0, -0.045, -0.02), BLACK, (-18, 0, 0)),
        box("RedDot", (0.035, 0.045, 0.06), (0, 0.09, 0.05), GUNMETAL),
        box("RedDotLens", (0.025, 0.025, 0.004), (0, 0.095, 0.082), "#B8322A"),
    ], (0, 0.045, 0.41), (0, -0.04, -0.02), (0, 0.0, 0.26)),
    "MachineGun": ([
        box("Receiver", (0.075, 0.1, 0.34), (0, 0.03, 0.06), GUNMETAL),
        tube("Barrel", 0.028, 0.34, (0, 0.045, 0.44), BLACK),
        box("BarrelShroud", (0.06, 0.06, 0.2), (0, 0.045, 0.32), BLACK),
        box("AmmoBox", (0.08, 0.1, 0.11), (-0.06, -0.05, 0.1), OLIVE),
        box("Stock", (0.05, 0.11, 0.26), (0, 0.0, -0.22), POLYMER, (5, 0, 0)),
        box("Grip", (0.036, 0.09, 0.04), (0, -0.05, -0.03), BLACK, (-18, 0, 0)),
        box("CarryHandle", (0.02, 0.04, 0.12), (0, 0.105, 0.08), BLACK),
        box("BipodLeft", (0.01, 0.16, 0.01), (-0.03, -0.03, 0.5), BLACK, (-60, 0, 10)),
        box("BipodRight", (0.01, 0.16, 0.01), (0.03, -0.03, 0.5), BLACK, (-60, 0, -10)),
        box("RearSight", (0.03, 0.025, 0.02), (0, 0.09, -0.06), BLACK),
    ], (0, 0.045, 0.61), (0, -0.05, -0.03), (0.0, -0.01, 0.3)),
    "Sniper": ([
        box("Receiver", (0.05, 0.07, 0.26), (0, 0.03, 0.05), GUNMETAL),
        tube("Barrel", 0.024, 0.56, (0, 0.04, 0.46), BLACK),
        tube("MuzzleBrake", 0.036, 0.05, (0, 0.04, 0.75), BLACK),
        box("Stock", (0.05, 0.1, 0.56), (0, -0.005, 0.0), OLIVE, (3, 0, 0)),
        box("Magazine", (0.028, 0.06, 0.07), (0, -0.06, 0.09), BLACK),
        tube("Scope", 0.032, 0.28, (0, 0.11, 0.04), BLACK),
        tube("ScopeFront", 0.05, 0.06, (0, 0.11, 0.19), BLACK),
        tube("ScopeRear", 0.044, 0.05, (0, 0.11, -0.11), BLACK),
        box("Bolt", (0.05, 0.012, 0.012), (0.04, 0.045, -0.04), STEEL),
    ], (0, 0.04, 0.78), (0, -0.05, -0.03), (0, -0.03, 0.28)),
}

WEAPON_NAMES = list(GUNS)

# The view model's pose in front of the camera (the weapon object's frame): where the gun sits
# and the point behind and below the view the forearms reach back to.
RIGHT_ELBOW = (0.16, -0.2, -0.3)
LEFT_ELBOW = (-0.26, -0.22, -0.12)


def part_names(name):
    return [part["name"] for part in GUNS[name][0]]


def _object(part):
    return {"name": part["name"], "position": part["position"], "rotation": part["rotation"],
            "components": [{"type": "MeshRenderer", "shape": part["shape"], "color": part["colour"],
                            "size": part["size"], "shadow": SHADOW_NONE, "surface": SURFACE_PLAIN}]}


def _towards(start, end):
    """Position, pitch-yaw rotation and length of a shape whose y axis runs from start to end."""
    d = [e - s for s, e in zip(start, end)]
    length = math.sqrt(sum(c * c for c in d))
    u = [c / length for c in d]
    pitch = math.degrees(math.acos(max(-1.0, min(1.0, u[1]))))
    yaw = math.degrees(math.atan2(u[0], u[2]))
    middle = [(s + e) / 2 for s, e in zip(start, end)]
    return [round(c, 4) for c in middle], [round(pitch, 2), round(yaw, 2), 0], length


def _arm(side, hand, elbow):
    position, rotation, length = _towards(hand, elbow)
    return [
        {"name": side + "Forearm", "position": position, "rotation": rotation,
         "components": [{"type": "MeshRenderer", "shape": CAPSULE, "color": SLEEVE,
                         "size": [0.075, round(length, 4), 0.075], "shadow": SHADOW_NONE, "surface": SURFACE_PLAIN}]},
        {"name": side + "Glove", "position": [round(c, 4) for c in hand], "rotation": rotation,
         "components": [{"type": "MeshRenderer", "shape": SPHERE, "color": GLOVE, "size": [0.06, 0.075, 0.06],
                         "shadow": SHADOW_NONE, "surface": SURFACE_PLAIN}]},
    ]


def _muzzle(point):
    return {"name": "Muzzle", "position": list(point)}


def view_model(name):
    parts, muzzle, right, left = GUNS[name]
    children = [_object(p) for p in parts] + _arm("Right", right, RIGHT_ELBOW)
    if left is not None:
        children += _arm("Left", left, LEFT_ELBOW)
    children.append(_muzzle(muzzle))
    return {"name": "Model", "children": children}


def showcase_model(name, shadow=SHADOW_NONE):
    parts, muzzle, _, _ = GUNS[name]
    children = []
    for p in parts:
        o = _object(p)
        o["components"][0]["shadow"] = shadow
        children.append(o)
    children.append(_muzzle(muzzle))
    return {"name": "Model", "children": children}


if __name__ == "__main__":
    lists = {name: tuple(part_names(name)) for name in GUNS}
    assert len(set(lists.values())) == len(lists), "two guns share a part list"
    for name, parts in lists.items():
        print(name, len(parts), ", ".join(parts))

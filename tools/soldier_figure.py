"""The soldier figure's looks and the gun in its hands, for every scene that shows a figure.

Each side wears its own colours and headgear so that it reads at 100 m: the enemy in dark red
with tan gear under a round helmet with a flared rim, the allies in green under a soft peaked
cap, the player in blue under a close helmet with goggles. figure() is the PosedFigure component;
held_gun() the gun it holds, the same model as the store's (gun_models.showcase_model), as a
child of the figure's object; gun_rack() every gun, one shown at a time (the player's body).
"""

from gun_models import showcase_model

# PosedFigure's headgear kinds.
HELMET, CAP, GOGGLES = 0, 1, 2

LOOKS = {
    "enemy": {"color": "#8E3A2C", "gearColor": "#A68C5E", "headgearColor": "#4C2420", "headgear": HELMET},
    "ally": {"color": "#4A8A4E", "gearColor": "#5A6438", "headgearColor": "#2F5A34", "headgear": CAP},
    "player": {"color": "#3F6FB0", "gearColor": "#4A5C7E", "headgearColor": "#2E5FA8", "headgear": GOGGLES},
}
# What each side carries.
ENEMY_GUN = "Rifle"
ALLY_GUN = "Carbine"
GUN_OBJECT = "Gun"


def figure(look, path, **fields):
    """The figure of `look` for the object at `path`, holding the gun of its GUN_OBJECT child."""
    component = {"type": "PosedFigure", "height": 1.8, "heldGun": path + "/" + GUN_OBJECT}
    component.update(LOOKS[look])
    component.update(fields)
    return component


def held_gun(gun):
    return {"name": GUN_OBJECT, "children": [showcase_model(gun)]}


def gun_rack(guns, shown):
    """Every gun under one object, each under its own name; only `shown` is active at first."""
    return {"name": GUN_OBJECT, "children": [
        {"name": gun, "active": gun == shown, "children": [showcase_model(gun)]} for gun in guns]}

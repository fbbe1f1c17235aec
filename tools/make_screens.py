#!/usr/bin/env python3
"""Writes the menu scenes: content/scenes/Splash.json (the build's first scene), MainMenu.json,
gunstore.json and LevelSelection.json (which "LEVELSELECTION" opens through the build's alias).

Every one of these scenes can be started on its own (tools/play --scene gunstore), so each holds
copies of the objects that outlive their scene; the first copy to come alive keeps its object and
later copies destroy themselves as their scene loads. Those objects come from singleton_objects()
alone.

The seven guns of the store, their stat panels and prices are the GUNS table below; the gameplay
scene's weapon set holds the same guns in slots 2 to 8 (tools/make_shooting_ally.py).

Layouts are on the UI's 1280 x 720 reference canvas. Run it again after changing a screen; the
JSON it writes is committed.

    tools/make_screens.py [output-folder]
"""

import json
import pathlib
import sys

from gun_models import GUNS as GUN_MODELS, showcase_model
from make_shooting_ally import SURFACE_GRASS, SURFACE_PLAIN, WEAPONS
from scene_objects import ad_manager, gpg_manager_object, sky_object
from soldier_figure import figure, held_gun
from settings_panel import open_binding, settings_panel

SPLASH = "Splash"
MENU_CONTROLLER = "MenuController"
STORE_CONTROLLER = "GunStore"
SELECTION_CONTROLLER = "LevelSelectionController"
# Levels with a layout in the gameplay scene; the progress counter opens up to level 11.
LEVEL_COUNT = 15

# The store's guns by store index: name, stat panel and price in coins. The price shows for every
# gun and is charged for gun 1 only; the others are owned from the start, so they show 0. One
# rewarded video (500 coins) pays for gun 1.
GUNS = [
    {"name": "Rifle", "price": 0, "color": "#3B3B3B", "size": [0.12, 0.2, 1.0],
     "stats": {"Damage": 34, "Fire rate": 60, "Accuracy": 70, "Range": 65}},
    {"name": "SMG", "price": 500, "color": "#2F3A46", "size": [0.12, 0.22, 0.7],
     "stats": {"Damage": 26, "Fire rate": 90, "Accuracy": 55, "Range": 40}},
    {"name": "Shotgun", "price": 0, "color": "#5A3E2B", "size": [0.14, 0.18, 1.1],
     "stats": {"Damage": 90, "Fire rate": 20, "Accuracy": 35, "Range": 20}},
    {"name": "Marksman", "price": 0, "color": "#4A4F3A", "size": [0.12, 0.2, 1.25],
     "stats": {"Damage": 60, "Fire rate": 35, "Accuracy": 85, "Range": 85}},
    {"name": "Carbine", "price": 0, "color": "#3D3D48", "size": [0.12, 0.2, 0.9],
     "stats": {"Damage": 38, "Fire rate": 70, "Accuracy": 72, "Range": 60}},
    {"name": "Machine gun", "price": 0, "color": "#33332B", "size": [0.16, 0.26, 1.2],
     "stats": {"Damage": 40, "Fire rate": 85, "Accuracy": 45, "Range": 70}},
    {"name": "Sniper", "price": 0, "color": "#2B3A2F", "size": [0.1, 0.2, 1.5],
     "stats": {"Damage": 100, "Fire rate": 10, "Accuracy": 95, "Range": 100}},
]


# --- Objects that outlive their scene ------------------------------------------------------------

def sound_manager():
    return {"name": "SoundManager", "components": [
        {"type": "AudioSource", "clip": "sounds/music_loop.wav", "loop": True, "playOnAwake": True},
        {"type": "SoundManager", "BgSound": "SoundManager", "ButtonClickedSound": "sounds/click.wav"}]}


def scene_music():
    """The screens' music: the menu track from the build's sound library (the sound object's own
    clip plays until it loads)."""
    return {"name": "SceneMusic", "components": [{"type": "SceneMusic", "track": "sounds/library/music_menu.ogg"}]}


def singleton_objects():
    """The persistent objects every directly startable scene holds a copy of, in this order, and
    the scene's music."""
    return [sound_manager(), ad_manager(), gpg_manager_object(), scene_music()]


# --- Building blocks -----------------------------------------------------------------------------

def rect(anchor_min, anchor_max, size, position=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "UiRect", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(position), "size": list(size)}


def centred(size, position=(0, 0)):
    return rect((0.5, 0.5), (0.5, 0.5), size, position)


def label(name, text, size, position=(0, 0), font=28, color=(1, 1, 1, 1), active=True):
    return {"name": name, "active": active,
            "components": [centred(size, position),
                           {"type": "Label", "text": text, "fontSize": font, "color": list(color)}]}


def image(name, size, position=(0, 0), color=(1, 1, 1, 1), active=True, fill=1.0, children=()):
    return {"name": name, "active": active,
            "components": [centred(size, position), {"type": "Image", "color": list(color), "fillAmount": fill}],
            "children": list(children)}


def call(target, component, operation, argument=None):
    binding = {"target": target, "component": component, "operation": operation}
    if argument is not None:
        binding["argument"] = argument
    return binding


def button(name, text, on_click, position, size=(260, 64), color=(0.15, 0.2, 0.3, 0.95), active=True,
           interactable=True, children=()):
    return {"name": name, "active": active,
            "components": [centred(size, position),
                           {"type": "Image", "color": list(color)},
                           {"type": "Button", "interactable": interactable, "onClick": list(on_click)}],
            "children": [label("Text", text, size, font=26)] + list(children)}


def panel(name, title, children):
    """A full-screen panel, inactive at start: its image takes every press that misses its
    buttons, so nothing under it can be pressed."""
    return {"name": name, "active": False,
            "components": [rect((0, 0), (1, 1), (0, 0)), {"type": "Image", "color": [0, 0, 0, 0.75]}],
            "children": [label("Title", title, (800, 90), (0, 200), font=48)] + list(children)}


def canvas(children):
    return {"name": "Canvas", "components": [rect((0, 0), (1, 1), (0, 0))], "children": list(children)}


def camera(position=(0, 1.6, -6), rotation=(10, 0, 0)):
    return {"name": "Main Camera", "tag": "MainCamera", "position": list(position), "rotation": list(rotation),
            "components": [{"type": "Camera", "fieldOfView": 60}]}


def sun():
    return {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "lightType": 0, "intensity": 1.1}]}


def coin_balance(name="CoinBalance"):
    return {"name": name, "components": [rect((0.9, 0.93), (0.9, 0.93), (220, 50))],
            "children": [image("Coin", (40, 40), (-90, 0), color=(1, 0.8, 0.2, 1)),
                         label("Amount", "0", (160, 50), (30, 0), font=32)]}


def scene(objects):
    return {"objects": singleton_objects() + objects}


# --- Splash --------------------------------------------------------------------------------------

# A dusk over the splash's soldiers.
SPLASH_SKY = {"sky": True, "skyTop": "#1C2238", "skyHorizon": "#C8784A", "skyGround": "#2A2420",
              "ambient": "#4A4650", "fog": True, "fogColor": "#9A6A4E", "fogStart": 10, "fogEnd": 60}


def splash():
    """The splash's picture, drawn by the game itself: a blue soldier aiming over a low wall at
    dusk, with an enemy going down in the distance, and the title on its banner beside them."""
    def soldier(name, look, position, yaw, **fields):
        return {"name": name, "position": position, "rotation": [0, yaw, 0],
                "components": [figure(look, name, fromSpeed=False, **fields)], "children": [held_gun("Rifle")]}

    return scene([
        camera((0, 1.4, -4.2), (4, 0, 0)),
        {"name": "Sun", "rotation": [18, -60, 0],
         "components": [{"type": "Light", "lightType": 0, "intensity": 1.0, "color": "#FFC89A"}]},
        sky_object(SPLASH_SKY),
        {"name": "Ground", "scale": [40, 0.2, 40], "components": [{"type": "MeshRenderer", "shape": 0, "color": "#4A4034"}]},
        {"name": "Wall", "position": [1.3, 0, 0.9],
         "components": [{"type": "MeshRenderer", "shape": 0, "color": "#7A6E5A", "size": [2.4, 0.9, 0.4], "offset": [0, 0.45, 0]}]},
        soldier("Hero", "player", [1.4, 0, 0.2], 20, aiming=True, stance=1),
        soldier("Enemy", "enemy", [-2.5, 0, 14], 200, state=4, fallSeconds=0),
        soldier("Rival", "enemy", [3.5, 0, 18], 170, aiming=True),
        {"name": "SplashScreen", "components": [{"type": "SplasScript"}]},
        canvas([
                # The title sits on a banner at the left, under it a stripe the width of the screen.
                image("Banner", (640, 200), (-300, 150), color=(0.42, 0.1, 0.08, 0.92)),
                image("Stripe", (1280, 24), (0, -300), color=(0.8, 0.62, 0.2, 1)),
                label("Title", "SQUADFIRE", (600, 110), (-300, 160), font=80, color=(1, 0.85, 0.3, 1)),
                label("Subtitle", "Loading...", (400, 50), (0, -250), font=30)]),
    ])


# --- Main menu -----------------------------------------------------------------------------------

def credit_lines():
    """One line per author group of content/third_party.json, the manifest of shipped files."""
    import json
    import os
    manifest = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "content", "third_party.json")
    groups = {}
    creators = {}
    for row in json.load(open(manifest, encoding="utf-8"))["files"]:
        kind = ("Music" if row["file"].startswith("sounds/library/music_") else
                "Models" if row["file"].startswith("models/") else "Sounds")
        # The models' creators on one line: a line per model would not fit the panel.
        author = "models" if kind == "Models" else row["author"]
        key = (kind, row["package"], author, row["licence"])
        groups[key] = groups.get(key, 0) + 1
        if kind == "Models":
            creators.setdefault(key, []).append(row["author"].split("; ")[0])
    lines = []
    for (kind, package, author, licence), count in sorted(groups.items()):
        lines.append("%s: %d %s from %s, %s" % (kind, count, "file" if count == 1 else "files", package, licence.replace("-", " ")))
        key = (kind, package, author, licence)
        lines.append(", ".join(sorted(set(creators[key]))) + " (BlendSwap)" if key in creators else author)
    return lines + ["Every file, its source and changes: THIRD_PARTY.md"]


def credits_panel():
    """CREDITS: who made the sounds and music the game ships, from the manifest."""
    lines = [label("Line%d" % i, text, (1180, 36), (0, 120 - i * 38 - (i // 2) * 6), font=19 if i % 2 else 22)
             for i, text in enumerate(credit_lines())]
    closer = {"type": "PanelCloser", "hide": ["Canvas/CreditsPanel"], "show": ["Canvas/DragArea"]}
    result = panel("CreditsPanel", "CREDITS", lines + [
        button("BackButton", "BACK", [call("Canvas/CreditsPanel", "PanelCloser", "Close")], (0, -290))])
    result["components"].append(closer)
    # Nearly opaque: lines of small text need a calm ground.
    result["components"][1]["color"] = [0.03, 0.04, 0.06, 0.96]
    return result


def credits_button():
    opener = {"type": "PanelCloser", "hide": ["Canvas/DragArea"], "show": ["Canvas/CreditsPanel"]}
    result = button("CreditsButton", "CREDITS", [call("Canvas/CreditsButton", "PanelCloser", "Close")], (0, -300),
                    size=(240, 60))
    result["components"].append(opener)
    return result


def main_menu():
    def menu(operation):
        return [call(MENU_CONTROLLER, "mainmenuscript", operation)]

    exit_panel = panel("ExitPanel", "Do you want to exit?", [
        button("YesButton", "YES", menu("exitgame"), (-150, -40), size=(220, 64)),
        button("NoButton", "NO", [call("Canvas/ExitPanel", "PanelCloser", "Close")], (150, -40), size=(220, 64))])
    # The "no" closes the panel and brings the drag surface back.
    exit_panel["components"].append({"type": "PanelCloser", "hide": ["Canvas/ExitPanel"], "show": ["Canvas/DragArea"]})

    return scene([
        camera(),
        sun(),
        sky_object(),
        {"name": "Ground", "scale": [20, 0.2, 20], "components": [{"type": "MeshRenderer", "shape": 0, "color": "#5A6B4A",
                                                                   "surface": SURFACE_GRASS}]},
        # The soldier on show in the player's colours, rifle at the shoulder, right of the buttons,
        # turned by a drag across the screen.
        {"name": "Showcase", "position": [2.2, 0, -2.4], "rotation": [0, 235, 0],
         "components": [figure("player", "Showcase", aiming=True, fromSpeed=False)],
         "children": [held_gun("Rifle")]},
        {"name": MENU_CONTROLLER, "components": [
            {"type": "mainmenuscript", "Amazon": False, "DragArea": "Canvas/DragArea",
             "InGameCurreny": "Canvas/CoinBalance/Amount", "ExitPanel": "Canvas/ExitPanel",
             "NotSavingNotice": "Canvas/NotSavingNotice"},
            {"type": "dragCode", "speed": 20, "gun": "Showcase"},
            # The menu is where every way out of a mission ends: time runs again here.
            {"type": "myscript"}]},
        canvas([
            {"name": "DragArea", "components": [rect((0, 0), (1, 1), (0, 0)),
                                                {"type": "DragSurface", "onDrag": [call(MENU_CONTROLLER, "dragCode", "Drag")]}]},
            label("Title", "SQUADFIRE", (700, 100), (0, 260), font=72, color=(1, 0.85, 0.3, 1)),
            # Shown by the menu while another copy of the game saves to the same folder.
            label("NotSavingNotice", "Another copy of the game is using this save folder: progress made here is not saved",
                  (1100, 40), (0, 190), font=24, color=(1, 0.6, 0.3, 1), active=False),
            coin_balance(),
            button("PlayButton", "PLAY", menu("playbutton"), (0, 60), size=(300, 80)),
            button("GunStoreButton", "GUN STORE", menu("Gunstorebutton"), (0, -40)),
            button("WatchVideoButton", "FREE COINS", menu("watcheVideo"), (0, -130), color=(0.6, 0.2, 0.8, 0.95)),
            button("SettingsButton", "SETTINGS", [open_binding("Canvas/SettingsPanel")], (0, -220)),
            button("MoreGamesButton", "MORE GAMES", menu("moregames"), (-480, -300), size=(240, 60)),
            button("RateUsButton", "RATE US", menu("rateus"), (480, -300), size=(240, 60)),
            # Top left: the coin balance holds the top right.
            button("ExitButton", "EXIT", menu("exitbutton"), (-560, 300), size=(120, 60)),
            credits_button(),
            # The panels last: drawn over every button, and a press on them stops there.
            exit_panel,
            settings_panel("Canvas/SettingsPanel"),
            credits_panel(),
        ]),
    ])


# --- Gun store -----------------------------------------------------------------------------------

def gun_model(index, gun):
    """The store's gun: the weapon's own model (the one in the player's hands), side on and
    centred on the turntable."""
    name = WEAPONS[FIRST_STORE_SLOT + index]["name"]
    parts = GUN_MODELS[name][0]
    ends = [p["position"][2] - p["size"][1 if p["shape"] == 3 else 2] / 2 for p in parts] + \
           [p["position"][2] + p["size"][1 if p["shape"] == 3 else 2] / 2 for p in parts]
    middle = (min(ends) + max(ends)) / 2
    model = showcase_model(name)
    model["position"] = [0, 0, round(-middle, 4)]
    return {"name": "Gun%d" % index, "active": index == 0, "rotation": [0, -90, 0], "scale": [1.8, 1.8, 1.8],
            "children": [model]}


# The store's guns are the weapon set's slots 2 to 8, in order.
FIRST_STORE_SLOT = 2


def shown_stats(index, gun):
    """The stat panel's rows: the rated figures, and the magazine the gun really has."""
    weapon = WEAPONS[FIRST_STORE_SLOT + index]
    assert weapon["name"].lower() == gun["name"].replace(" ", "").lower(), (weapon["name"], gun["name"])
    handling = weapon["handling"]
    return dict(gun["stats"], Magazine=handling["magazineSize"])


def stat_panel(index, gun):
    rows = [label("Name", gun["name"].upper(), (360, 50), (0, 120), font=34)]
    for row, (stat, value) in enumerate(shown_stats(index, gun).items()):
        y = 60 - row * 45
        rows.append(label(stat.replace(" ", ""), stat, (180, 40), (-80, y), font=24))
        rows.append(image(stat.replace(" ", "") + "Bar", (140, 16), (80, y), color=(0.3, 0.8, 0.4, 1),
                          fill=min(value, 100) / 100.0))
        rows.append(label(stat.replace(" ", "") + "Value", str(value), (40, 40), (178, y), font=22))
    return {"name": "Gun%dStats" % index, "active": index == 0,
            "components": [centred((400, 320), (-400, 0)), {"type": "Image", "color": [0, 0, 0, 0.5]}],
            "children": rows}


def gun_selector(index, gun, on_click):
    """A gun's button: its name, "OWNED" once the player has it, and a bright bar under it for
    the gun going into the mission (the store script shows both every frame)."""
    size = (150, 60)
    return {"name": "Gun%dButton" % index,
            "components": [centred(size, (-480 + index * 160, -280)),
                           {"type": "Image", "color": [0.15, 0.2, 0.3, 0.95]},
                           {"type": "Button", "onClick": list(on_click)}],
            "children": [label("Text", gun["name"].upper(), (size[0], 30), (0, -4), font=18),
                         label("Owned", "OWNED", (size[0], 16), (0, 19), font=12, color=(0.45, 0.95, 0.5, 1),
                               active=False),
                         image("Chosen", (size[0], 6), (0, -27), color=(1, 0.8, 0.2, 1), active=False)]}


def gun_store():
    def store(operation, argument=None):
        return [call(STORE_CONTROLLER, "GunSelectionScript", operation, argument)]

    guns = [gun_model(i, gun) for i, gun in enumerate(GUNS)]
    selectors = [gun_selector(i, gun, store("SelectedGunIndex", i)) for i, gun in enumerate(GUNS)]
    not_enough = panel("NotEnoughCash", "Not enough coins", [
        button("OkButton", "OK", [call("Canvas/NotEnoughCash", "PanelCloser", "Close")], (0, -40))])
    not_enough["components"].append({"type": "PanelCloser", "hide": ["Canvas/NotEnoughCash"]})

    return scene([
        camera(position=(0, 1.2, -2.2), rotation=(5, 0, 0)),
        sun(),
        sky_object(),
        # The models start hidden; the store's canvas controller shows them as the screen starts.
        {"name": "Showroom", "active": False,
         "children": [{"name": "Turntable", "position": [0.3, 1.1, 0], "children": guns}]},
        {"name": STORE_CONTROLLER, "components": [
            {"type": "GunSelectionScript",
             "InGameCurreny": "Canvas/CoinBalance/Amount",
             "Notenoughcash": "Canvas/NotEnoughCash",
             "LockImage": "Canvas/LockImage",
             "NextButton": "Canvas/NextButton",
             "BuyButton": "Canvas/BuyButton",
             "Guns": ["Showroom/Turntable/" + g["name"] for g in guns],
             "GunStats": ["Canvas/Stats/Gun%dStats" % i for i in range(len(GUNS))],
             "gunPrices": [gun["price"] for gun in GUNS],
             "gunPrice": "Canvas/PriceTag/Price",
             "GunButtons": ["Canvas/GunSelectors/Gun%dButton" % i for i in range(len(GUNS))]},
            {"type": "dragCode", "speed": 20, "gun": "Showroom/Turntable"},
            {"type": "ControllerScript", "GameplayCanvas": "Showroom"}]},
        canvas([
            # Over the model: drags turn it.
            {"name": "DragArea", "components": [centred((600, 360), (160, 60)),
                                                {"type": "DragSurface", "onDrag": [call(STORE_CONTROLLER, "dragCode", "Drag")]}]},
            label("Title", "GUN STORE", (500, 80), (0, 300), font=52),
            coin_balance(),
            {"name": "Stats", "components": [rect((0, 0), (1, 1), (0, 0))],
             "children": [stat_panel(i, gun) for i, gun in enumerate(GUNS)]},
            {"name": "PriceTag", "components": [centred((240, 50), (160, -170))],
             "children": [image("Coin", (36, 36), (-60, 0), color=(1, 0.8, 0.2, 1)),
                          label("Price", str(GUNS[0]["price"]), (160, 50), (30, 0), font=32)]},
            image("LockImage", (120, 120), (160, 60), color=(0.1, 0.1, 0.1, 0.85), active=False,
                  children=[label("Text", "LOCKED", (120, 40), font=24)]),
            {"name": "GunSelectors", "components": [rect((0, 0), (1, 1), (0, 0))], "children": selectors},
            button("BackButton", "BACK", store("Backbutton"), (-540, 300), size=(160, 60)),
            button("WatchVideoButton", "FREE COINS", store("WatchVideo"), (-480, -190), size=(240, 60),
                   color=(0.6, 0.2, 0.8, 0.95)),
            button("BuyButton", "BUY", store("Buygun"), (480, -190), size=(240, 64), color=(0.8, 0.55, 0.1, 0.95),
                   active=False),
            button("NextButton", "NEXT", store("Next"), (480, -190), size=(240, 64), color=(0.15, 0.55, 0.25, 0.95)),
            not_enough,
        ]),
    ])


# --- Level selection -----------------------------------------------------------------------------

def level_button(level):
    row, column = divmod(level, 5)
    lock = image("Lock", (180, 110), color=(0.05, 0.05, 0.05, 0.8),
                 children=[label("Text", "LOCKED", (180, 40), font=22)])
    # Child 0 the number, child 1 the caption, child 2 the lock overlay the selection opens.
    return {"name": "Lv%d" % level,
            "components": [centred((180, 110), (-440 + column * 220, 150 - row * 140)),
                           {"type": "Image", "color": [0.15, 0.2, 0.3, 0.95]},
                           {"type": "Button", "interactable": False,
                            "onClick": [call(SELECTION_CONTROLLER, "levelselectionScript", "SelectLevel", level)]}],
            "children": [label("Number", str(level + 1), (180, 60), (0, 15), font=40),
                         label("Caption", "LEVEL", (180, 30), (0, -30), font=20),
                         lock,
                         # The level chosen: a bright bar along the bottom.
                         image("Chosen", (180, 8), (0, -51), color=(1, 0.8, 0.2, 1), active=False)]}


def level_selection():
    loading = panel("LoadingPanel", "Loading...", [
        image("BarBack", (600, 30), (0, -40), color=(0.1, 0.1, 0.1, 1),
              children=[image("Bar", (600, 30), color=(0.2, 0.8, 0.3, 1), fill=0)])])
    return scene([
        camera(),
        {"name": SELECTION_CONTROLLER, "components": [
            {"type": "levelselectionScript", "CurrencyText": "Canvas/CoinBalance/Amount",
             "LoadingScreen": "Canvas/LoadingPanel", "Nextbutton": "Canvas/PlayButton",
             "bar": "Canvas/LoadingPanel/BarBack/Bar"}]},
        canvas([
            image("Backdrop", (1280, 720), color=(0.08, 0.1, 0.12, 1)),
            label("Title", "SELECT LEVEL", (600, 80), (0, 300), font=52),
            coin_balance(),
            {"name": "Levels", "components": [rect((0, 0), (1, 1), (0, 0))],
             "children": [level_button(n) for n in range(LEVEL_COUNT)]},
            button("BackButton", "BACK", [call(SELECTION_CONTROLLER, "levelselectionScript", "backbutton")],
                   (-540, 300), size=(160, 60)),
            button("PlayButton", "PLAY", [call(SELECTION_CONTROLLER, "levelselectionScript", "LoadGameplay")],
                   (480, -300), size=(240, 70), color=(0.15, 0.55, 0.25, 0.95), interactable=False),
            loading,
        ]),
    ])


SCENES = {
    SPLASH: splash,
    "MainMenu": main_menu,
    "gunstore": gun_store,
    "LevelSelection": level_selection,
}


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "content" / "scenes"
    for name, build in SCENES.items():
        (out / (name + ".json")).write_text(json.dumps(build(), indent=1) + "\n")


if __name__ == "__main__":
    main()

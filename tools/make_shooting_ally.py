#!/usr/bin/env python3
"""Writes content/scenes/ShootingAlly.json, the gameplay scene.

The fifteen level layouts are simple for now: a few cover walls and a group of enemy soldiers
(one more than the level's kill target, so a missed soldier does not lose the level) on the far
side of the field, the spawn marker on the near side. Some levels add NPCs (LEVEL_NPCS): allies
beside the spawn marker that follow the player, hostile patrollers and watchers; the "NPC
Manager" registers them, and the player's use ray gives the allies their orders. The floor and the cover walls are solid
(static boxes on the level's layer), so the player walks on them and the third-person camera
pulls in in front of them. The player carries its capsule and feet; the camera rig sits on the
main camera under the camera pivot. The scene's navigation mesh is cut for the NPC agents (0.4 m
radius, 1.8 m tall) from the floor and the static boxes of whichever layout is active; the
engine prepares one mesh per layout while the scene loads. Run it again after changing a layout;
the JSON it writes is committed.

    tools/make_shooting_ally.py [output.json]
"""

import json
import math
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from settings_panel import open_binding, settings_panel  # noqa: E402  (the shared panel)
import scene_objects  # noqa: E402

# Kill target per level number; the level controller's table holds the same numbers.
KILL_TARGETS = [2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 15, 20, 21, 22, 23]
CONTROLLER = "GameController"
WEAPON = "CameraPivot/Main Camera/Weapon"
# The physics layers: the level's geometry on the engine's default layer, the player's capsule
# on its own (the camera's obstruction sweep looks at the level only).
LEVEL_LAYER = 0
PLAYER_LAYER = 10
LEVEL_MASK = 1 << LEVEL_LAYER
# The navigation mesh's agent: the NPC agents' radius and height. Cells of half the radius are
# fine enough for an open field of box cover and keep the fifteen layout bakes short.
NAVIGATION = {"agentRadius": 0.4, "agentHeight": 1.8, "agentMaxClimb": 0.4, "agentMaxSlope": 45,
              "cellSize": 0.2}


# ---- NPCs ------------------------------------------------------------------------------------
# NPC bodies sit on the layer the player's use ray and the NPCs' sight know them by.
NPC_LAYER = 13
# The first NPCs of each level: allies that follow the player from the level's start (placed
# beside the spawn marker), hostile patrollers (each a route of x, z waypoints walked back and
# forth) and hostile watchers (a post, x, z, and the way they face); a bunker (x, z) is a walled
# pen the player crawls into under a low beam, where no NPC can follow or see. Levels not listed
# have none; the content issue extends the table to every level.
LEVEL_NPCS = {
    0: {"allies": 1},
    2: {"allies": 2},
    4: {"patrollers": [[(-14, -10), (14, -10)]], "bunkers": [(0, -20)]},
    5: {"allies": 1, "patrollers": [[(-18, -8), (-6, -8), (6, -8)]], "watchers": [((20, -4), 200)]},
}
ALLY_VOICE = {"followFx1": "sounds/npc_follow1.wav", "followFx2": "sounds/npc_follow2.wav",
              "stayFx1": "sounds/npc_stay1.wav", "stayFx2": "sounds/npc_stay2.wav",
              "moveToFx1": "sounds/npc_moveto1.wav", "moveToFx2": "sounds/npc_moveto2.wav",
              "jokeFx": "sounds/npc_joke1.wav", "jokeFx2": "sounds/npc_joke2.wav"}
ENEMY_VOICE = {"tauntSnds": ["sounds/npc_taunt%d.wav" % n for n in (1, 2, 3)],
               "alertSnds": ["sounds/npc_alert%d.wav" % n for n in (1, 2)]}
FOOTSTEPS = ["sounds/npc_step%d.wav" % n for n in (1, 2, 3)]


def npc(path, name, position, ai, color, yaw=0):
    """One NPC: body on the NPC layer, navigation agent, animation, hit points, its attack (with
    a shot sound on its own source) and the agent with `ai` over its defaults."""
    agent = {"type": "AI", "footSteps": FOOTSTEPS}
    agent.update(ai)
    return {"name": name, "layer": NPC_LAYER, "position": list(position), "rotation": [0, yaw, 0],
            "components": [
                {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "maxDistance": 60},
                {"type": "MeshRenderer", "shape": 2, "color": color, "size": [0.8, 1.8, 0.8], "offset": [0, 0.9, 0]},
                {"type": "NavAgent", "radius": 0.4, "height": 1.8},
                {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
                {"type": "Animator", "preset": "npc"},
                {"type": "CharacterDamage", "hitPoints": 100},
                {"type": "NPCAttack", "damage": 6, "fireFx": path + "/" + name, "fireSound": "sounds/npc_shot.wav"},
                agent]}


def bunker(name, x, z):
    """A 5 x 5 m pen of 2.2 m walls; its only way in is a gap at the west end of the north wall
    under a beam 0.9 m up, too low for an NPC (1.8 m) and for its navigation mesh."""
    def wall(part, size, center):
        return {"name": part, "position": [x + center[0], 0, z + center[1]],
                "components": [{"type": "MeshRenderer", "shape": 0, "color": "#6E6A5E", "size": size, "offset": [0, size[1] / 2, 0]},
                               level_box(size, [0, size[1] / 2, 0])]}
    return {"name": name, "children": [
        wall("South", [5.6, 2.2, 0.3], (0, -2.65)),
        wall("East", [0.3, 2.2, 5.6], (2.65, 0)),
        wall("West", [0.3, 2.2, 5.6], (-2.65, 0)),
        wall("North", [4.2, 2.2, 0.3], (0.7, 2.65)),
        {"name": "Beam", "position": [x - 2.1, 0.9, z + 2.65],
         "components": [{"type": "MeshRenderer", "shape": 0, "color": "#6E6A5E", "size": [1.4, 1.3, 0.3], "offset": [0, 0.65, 0]},
                        level_box([1.4, 1.3, 0.3], [0, 0.65, 0])]}]}


def level_npcs(level, path):
    """The level's NPCs and the waypoint groups of its patrollers, as children of its layout, so
    they come alive with it."""
    table = LEVEL_NPCS.get(level, {})
    spawn = spawn_point(level)["position"]
    children = []
    for n in range(table.get("allies", 0)):
        side = -2.5 if n % 2 == 0 else 2.5
        at = [round(spawn[0] + side * (1 + n // 2), 2), 0, round(spawn[2] - 1.5, 2)]
        ally = {"factionNum": 1, "followOnUse": True, "followPlayer": True, "ignoreFriendlyFire": False}
        ally.update(ALLY_VOICE)
        children.append(npc(path, "Ally%d" % (n + 1), at, ally, "#3F7F4F"))
    for n, route in enumerate(table.get("patrollers", [])):
        group = "Route%d" % (n + 1)
        children.append({"name": group, "components": [{"type": "WaypointGroup"}],
                         "children": [{"name": "P%d" % i, "position": [x, 0, z]} for i, (x, z) in enumerate(route)]})
        hostile = {"factionNum": 2, "waypointGroup": path + "/" + group, "walkOnPatrol": True}
        hostile.update(ENEMY_VOICE)
        x, z = route[0]
        # Facing the spawn side: an NPC that is not alerted does not see what is behind it.
        children.append(npc(path, "Patroller%d" % (n + 1), [x, 0, z + 2], hostile, "#8C3B2F", 180))
    for n, (x, z) in enumerate(table.get("bunkers", [])):
        children.append(bunker("Bunker%d" % (n + 1), x, z))
    for n, ((x, z), yaw) in enumerate(table.get("watchers", [])):
        hostile = {"factionNum": 2}
        hostile.update(ENEMY_VOICE)
        children.append(npc(path, "Watcher%d" % (n + 1), [x, 0, z], hostile, "#8C3B2F", yaw))
    return children


def binding(operation):
    return {"target": CONTROLLER, "component": "GameController", "operation": operation}


def rect(anchor_min, anchor_max, size, position=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "UiRect", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(position), "size": list(size)}


def label(name, text, anchor, size, position=(0, 0), font=28, color=(1, 1, 1, 1), active=True):
    return {"name": name, "active": active,
            "components": [rect(anchor, anchor, size, position),
                           {"type": "Label", "text": text, "fontSize": font, "color": list(color)}]}


def button(name, text, operation, position, size=(260, 64)):
    return {"name": name,
            "components": [rect((0.5, 0.5), (0.5, 0.5), size, position),
                           {"type": "Image", "color": [0.15, 0.2, 0.3, 0.95]},
                           {"type": "Button", "onClick": [binding(operation)]}],
            "children": [label("Text", text, (0.5, 0.5), size, font=26)]}


def settings_button(panel_path, position, size=(260, 64)):
    """A button that opens the settings panel at panel_path (built by tools/settings_panel.py)."""
    return {"name": "SettingsButton",
            "components": [rect((0.5, 0.5), (0.5, 0.5), size, position),
                           {"type": "Image", "color": [0.15, 0.2, 0.3, 0.95]},
                           {"type": "Button", "onClick": [open_binding(panel_path)]}],
            "children": [label("Text", "SETTINGS", (0.5, 0.5), size, font=26)]}


def panel(name, title, buttons, extra=()):
    return {"name": name, "active": False,
            "components": [rect((0, 0), (1, 1), (0, 0)), {"type": "Image", "color": [0, 0, 0, 0.6]}],
            "children": [label("Title", title, (0.5, 0.75), (700, 90), font=56)] + list(extra) + buttons}


def level_box(size, center=(0, 0, 0)):
    """A static box of the level's geometry (layer 0): it blocks the player and the camera."""
    return {"type": "BoxCollider", "size": list(size), "center": list(center), "isStatic": True}


def player():
    """The player: its capsule, feet, stance, controls and view state, placed by the level
    controller on the level's spawn marker."""
    return {"name": "Player", "tag": "Player", "layer": PLAYER_LAYER,
            "components": [
                {"type": "AudioSource", "playOnAwake": False},
                {"type": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
                {"type": "PlayerWalker"},
                {"type": "WalkerStance"},
                {"type": "PlayerCharacter", "hitPoints": 100, "effectsSource": "Player", "weaponObject": WEAPON,
                 "deathSound": "sounds/player_death.wav", "drownedSound": "sounds/player_drowned.wav"},
                {"type": "InputSettings"},
                # Moves the capsule before the view state reads how it flew this frame.
                {"type": "PlayerLocomotion"},
                {"type": "WalkerViewState"},
                {"type": "IronSights"},
                {"type": "PlayerBody", "model": "Player/Body"},
                {"type": "PlayerMover"},
                # The use ray: orders to the allies looked at, and the move order.
                {"type": "PlayerOrders", "useIcon": "Canvas/Crosshair/UseIcon"}],
            "children": [
                {"name": "Body", "active": False,
                 "components": [{"type": "MeshRenderer", "shape": 2, "color": "#3E5A78", "size": [0.8, 1.8, 0.8], "offset": [0, 0.9, 0]}]}]}


# The weapon set's slots, in order: two the player always has, then the gun store's seven guns
# (store index n in slot n + 2). The starting slot is the saved "CurrentGunIndex" the store
# writes. Each gun's handling is a scene setting of its WeaponBehavior, for level designers to
# tune: damage per bullet (hit points; soldiers have 100), shots per second, automatic or one
# shot a pull, spread from the hip and down the sights (degrees), magazine and reload seconds,
# recoil (degrees up, sideways at most), range (m), bullets per shot. The SMG (store gun 1, the
# one bought) is silenced; the sniper rifle is the scoped gun, aimed through its sights from
# the first-person view even in third person. The knife in slot 0 swings instead of firing.
WEAPONS = [
    {"name": "Knife", "carried": True, "size": [0.04, 0.04, 0.3],
     "handling": {"isMelee": True, "meleeDamage": 60, "meleeSwingTime": 0.5, "silentShots": True}},
    {"name": "Pistol", "carried": True, "size": [0.06, 0.12, 0.25],
     "handling": {"damage": 25, "fireRate": 4, "automatic": False, "hipSpread": 1.5, "aimSpread": 0.4,
                  "magazineSize": 12, "reloadTime": 1.4, "recoilUp": 1.2, "recoilSide": 0.3, "range": 80}},
    {"name": "Rifle", "size": [0.08, 0.12, 0.6],
     "handling": {"damage": 30, "fireRate": 9, "automatic": True, "hipSpread": 2.0, "aimSpread": 0.5,
                  "magazineSize": 30, "reloadTime": 2.2, "recoilUp": 0.7, "recoilSide": 0.35, "range": 150}},
    {"name": "SMG", "size": [0.07, 0.12, 0.45],
     "handling": {"damage": 22, "fireRate": 14, "automatic": True, "hipSpread": 3.0, "aimSpread": 1.2,
                  "magazineSize": 32, "reloadTime": 1.8, "recoilUp": 0.5, "recoilSide": 0.5, "range": 90,
                  "silentShots": True}},
    {"name": "Shotgun", "size": [0.08, 0.1, 0.7],
     "handling": {"damage": 14, "pellets": 8, "fireRate": 1.2, "automatic": False, "hipSpread": 6.0,
                  "aimSpread": 4.5, "magazineSize": 6, "reloadTime": 3.0, "recoilUp": 3.0, "recoilSide": 1.0,
                  "range": 40}},
    {"name": "Marksman", "size": [0.07, 0.12, 0.8],
     "handling": {"damage": 55, "fireRate": 3, "automatic": False, "hipSpread": 1.5, "aimSpread": 0.15,
                  "magazineSize": 10, "reloadTime": 2.5, "recoilUp": 1.8, "recoilSide": 0.4, "range": 250}},
    {"name": "Carbine", "size": [0.08, 0.12, 0.55],
     "handling": {"damage": 26, "fireRate": 11, "automatic": True, "hipSpread": 2.2, "aimSpread": 0.6,
                  "magazineSize": 30, "reloadTime": 2.0, "recoilUp": 0.6, "recoilSide": 0.3, "range": 150}},
    {"name": "MachineGun", "size": [0.1, 0.16, 0.75],
     "handling": {"damage": 28, "fireRate": 12, "automatic": True, "hipSpread": 3.5, "aimSpread": 1.5,
                  "magazineSize": 100, "reloadTime": 4.5, "recoilUp": 0.9, "recoilSide": 0.6, "range": 150}},
    {"name": "Sniper", "size": [0.07, 0.12, 0.95],
     "handling": {"damage": 110, "fireRate": 0.8, "automatic": False, "hipSpread": 4.0, "aimSpread": 0.05,
                  "magazineSize": 5, "reloadTime": 3.5, "recoilUp": 4.0, "recoilSide": 0.5, "range": 400,
                  "firstPersonAimInThirdPerson": True}},
]
START_SLOT_KEY = "CurrentGunIndex"
# The player's bullets: everything but the player's own body and lean point (layers 10 and 11).
SHOT_MASK = 0xFFFFFFFF & ~((1 << PLAYER_LAYER) | (1 << 11))


def weapon_object(gun):
    behaviour = {"type": "WeaponBehavior", "readyTime": 0.5, "haveWeapon": gun.get("carried", False)}
    behaviour.update(gun["handling"])
    return {"name": gun["name"],
            "components": [behaviour,
                           {"type": "MeshRenderer", "shape": 0, "color": "#2B2B2B", "size": gun["size"]}]}


def weapon_set():
    slots = [WEAPON + "/" + gun["name"] for gun in WEAPONS]
    return {"type": "WeaponSet", "currentWeapon": slots[2], "weaponOrder": slots, "startSlotKey": START_SLOT_KEY}


def gun_fire():
    """Fires the gun in hand from the main camera; a hit above 1.5 m over a target's feet is a
    head shot."""
    return {"type": "GunFire", "shotMask": SHOT_MASK, "headShotHeight": 1.5, "player": "Player"}


def camera_rig():
    """The camera pivot with the look and the camera animation; under it the main camera with the
    rig, its animation controller (one clip that holds its pose) and the weapon in view."""
    weapon = {"name": "Weapon", "position": [0.2, -0.2, 0.4],
              "components": [{"type": "GunSway"}, weapon_set(), gun_fire()],
              "children": [weapon_object(gun) for gun in WEAPONS]}
    camera = {"name": "Main Camera", "tag": "MainCamera",
              "components": [
                  {"type": "Camera", "fieldOfView": 60},
                  {"type": "Animator", "controller": {"states": [{"name": "Idle", "length": 1, "loop": False}]}},
                  {"type": "CameraControl", "playerObj": "Player", "offset": [0, 1.4], "clipMask": LEVEL_MASK}],
              "children": [weapon]}
    return {"name": "CameraPivot", "position": [0, 1.6, 0],
            "components": [{"type": "MouseLook"}, {"type": "CameraAnimation"}],
            "children": [camera]}


def soldier(level_path, index, position):
    name = "Soldier%02d" % (index + 1)
    path = level_path + "/" + name
    return {"name": name, "tag": "Enemy", "position": position,
            "components": [
                {"type": "MeshRenderer", "shape": 2, "color": "#7A2E24", "size": [0.8, 1.8, 0.8], "offset": [0, 0.9, 0]},
                {"type": "SoldierHealth", "health": 100},
                {"type": "SoldierAI"},
                {"type": "EnemySoldier", "minimapMarker": path + "/MinimapMarker"}],
            "children": [{"name": "MinimapMarker", "components": [{"type": "MinimapMarker"}]}]}


def level_layout(level, target):
    name = "Level%02d" % level
    path = "Levels/" + name
    children = []
    # Cover walls between the spawn side and the soldiers, turned a little per level.
    for wall in range(3 + level % 3):
        x = -24 + wall * 16 + (level * 7) % 9
        z = 4 + ((level + wall) * 5) % 12
        children.append({"name": "Cover%02d" % (wall + 1), "position": [x, 0, z], "rotation": [0, (level * 23 + wall * 40) % 180, 0],
                         "components": [{"type": "MeshRenderer", "shape": 0, "color": "#8A8270", "size": [6, 2.2, 0.6], "offset": [0, 1.1, 0]},
                                        level_box([6, 2.2, 0.6], [0, 1.1, 0])]})
    # Soldiers in rows across the far half of the field.
    count = target + 1
    per_row = 6
    for i in range(count):
        row, column = divmod(i, per_row)
        x = -25 + column * 10 + (row % 2) * 5
        z = 20 + row * 8 + (level % 4)
        children.append(soldier(path, i, [x, 0, z]))
    children += level_npcs(level, path)
    return {"name": name, "active": False, "children": children}


def spawn_point(level):
    angle = math.radians(level * 24)
    return {"name": "Spawn%02d" % level,
            "position": [round(-20 + 40 * (level / 14.0), 2), 0, round(-30 + 4 * math.sin(angle), 2)]}


def scene():
    levels = [level_layout(n, target) for n, target in enumerate(KILL_TARGETS)]
    spawns = [spawn_point(n) for n in range(len(KILL_TARGETS))]

    hud = [
        label("KillCounter", "0/0", (0.08, 0.93), (220, 50), font=34),
        label("Countdown", "00 : 00", (0.5, 0.93), (260, 56), font=40),
        {"name": "HealthBarBack", "components": [rect((0.08, 0.86), (0.08, 0.86), (220, 20)),
                                                 {"type": "Image", "color": [0.1, 0.1, 0.1, 0.8]}]},
        {"name": "HealthBar", "components": [rect((0.08, 0.86), (0.08, 0.86), (220, 20)),
                                             {"type": "Image", "color": [0.2, 0.85, 0.25, 1], "fillAmount": 1}]},
        {"name": "Crosshair", "components": [rect((0, 0), (1, 1), (0, 0))],
         "children": [
             {"name": "Reticle", "components": [rect((0.5, 0.5), (0.5, 0.5), (24, 24)),
                                                {"type": "Image", "color": [1, 1, 1, 0.9]}]},
             {"name": "UseIcon", "active": False,
              "components": [rect((0.5, 0.5), (0.5, 0.5), (40, 40), position=(0, -40)),
                             {"type": "Image", "color": [0.3, 0.9, 0.4, 0.9]}]},
             {"name": "PauseButton",
              "components": [rect((0.96, 0.93), (0.96, 0.93), (72, 72)),
                             {"type": "Image", "color": [0.15, 0.2, 0.3, 0.9]},
                             {"type": "Button", "onClick": [binding("PauseGame")]}],
              "children": [label("Text", "II", (0.5, 0.5), (72, 72), font=32)]}]},
        {"name": "Minimap",
         "components": [rect((0.9, 0.72), (0.9, 0.72), (200, 200)),
                        {"type": "Image", "color": [0.05, 0.1, 0.05, 0.7], "radial": True},
                        {"type": "MinimapDisplay", "centre": "Player", "rangeMetres": 60}]},
        # Asks for the health reward, then for a rewarded video from the live ad manager.
        {"name": "WatchVideoButton",
         "components": [rect((0.08, 0.78), (0.08, 0.78), (220, 56)),
                        {"type": "Image", "color": [0.6, 0.2, 0.8, 0.95]},
                        scene_objects.ad_manager_call(),
                        {"type": "Button", "onClick": [binding("ShowRewardedVideo"),
                                                       scene_objects.ad_manager_call_binding("Canvas/WatchVideoButton")]}],
         "children": [label("Text", "+ HEALTH", (0.5, 0.5), (220, 56), font=24)]},
        panel("PausePanel", "PAUSED", [
            button("ResumeButton", "RESUME", "ResumeGame", (0, 40)),
            button("ReplayButton", "RESTART", "replay", (0, -40)),
            button("HomeButton", "MAIN MENU", "moveToHome", (0, -120)),
            settings_button("Canvas/PausePanel/SettingsPanel", (0, -200)),
            settings_panel("Canvas/PausePanel/SettingsPanel")]),
        panel("SuccessPanel", "LEVEL COMPLETE", [
            button("NextButton", "NEXT LEVEL", "moveToNextLevel", (0, 40)),
            button("ReplayButton", "REPLAY", "replay", (0, -40)),
            button("HomeButton", "MAIN MENU", "moveToHome", (0, -120)),
            button("RateButton", "RATE US", "RateUs", (0, -200))]),
        panel("FailPanel", "LEVEL FAILED", [
            button("ReplayButton", "RETRY", "replay", (0, 0)),
            button("MenuButton", "MENU", "moveToSelection", (0, -80)),
            button("HomeButton", "MAIN MENU", "moveToHome", (0, -160))],
            extra=[label("FailedReason", "You shot an ally.", (0.5, 0.62), (700, 50), font=30,
                         color=(1, 0.4, 0.3, 1), active=False)]),
    ]

    controller = {
        "type": "GameController",
        "Env": "Env",
        "WatchVideoButton": "Canvas/WatchVideoButton",
        "CrosshairCanvs": "Canvas/Crosshair",
        "Levels": ["Levels/" + level["name"] for level in levels],
        "Spawnpoints": ["Spawnpoints/" + spawn["name"] for spawn in spawns],
        "FpsPlyer": "Player",
        "time": "Canvas/Countdown",
        "DeadEnemiesCount": "Canvas/KillCounter",
        "SuccessScreen": "Canvas/SuccessPanel",
        "LevelFail": "Canvas/FailPanel",
        "PauseScreen": "Canvas/PausePanel",
        "MiniMap": "Canvas/Minimap",
        "HEALTHbAR": "Canvas/HealthBar",
        "FailedReasonText": "Canvas/FailPanel/FailedReason",
    }

    return {"objects": [
        {"name": "SoundManager", "components": [
            {"type": "AudioSource", "clip": "sounds/music_loop.wav", "loop": True, "playOnAwake": True},
            {"type": "SoundManager", "BgSound": "SoundManager", "ButtonClickedSound": "sounds/click.wav"}]},
        scene_objects.ad_manager(),
        scene_objects.gpg_manager_object(),
        {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "lightType": 0, "intensity": 1.1}]},
        {"name": "Env", "position": [0, -0.1, 0],
         "components": [{"type": "MeshRenderer", "shape": 0, "color": "#5A6B4A", "size": [120, 0.2, 120]},
                        level_box([120, 0.2, 120])]},
        {"name": CONTROLLER, "components": [controller]},
        # The NPCs' roll call: they register here when they start.
        {"name": "NPC Manager", "components": [{"type": "NPCRegistry"}]},
        {"name": "Levels", "children": levels},
        {"name": "Spawnpoints", "children": spawns},
        player(),
        camera_rig(),
        {"name": "Canvas", "components": [rect((0, 0), (1, 1), (0, 0))], "children": hud},
    ], "settings": {"navigation": NAVIGATION}}


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "content" / "scenes" / "ShootingAlly.json"
    out.write_text(json.dumps(scene(), indent=1) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes content/scenes/ShootingAlly.json, the gameplay scene.

The fifteen level layouts are fifteen places (PLACES: a yard, a warehouse, streets, a compound,
rooftops, ...) on one ground: each closes with its own boundary and fills with props of its kind,
around a few cover walls and a group of enemy soldiers (one more than the level's kill target,
so a missed soldier does not lose the level) on the far side, the spawn marker on the near side;
lamps over the fight flicker or switch with the player's distance, and a waypoint group rounds
the soldiers' ground. Some levels add NPCs (LEVEL_NPCS): allies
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
from gun_models import SHADOW_BLOB, SHADOW_NONE, WEAPON_NAMES, view_model  # noqa: E402
from soldier_figure import ALLY_GUN, ENEMY_GUN, figure, gun_rack, held_gun  # noqa: E402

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
    1: {"allies": 1},
    2: {"allies": 2},
    3: {"allies": 2},
    4: {"patrollers": [[(-14, -10), (14, -10)]], "bunkers": [(0, -20)]},
    5: {"allies": 1, "patrollers": [[(-18, -8), (-6, -8), (6, -8)]], "watchers": [((20, -4), 200)]},
    6: {"allies": 1},
    8: {"allies": 2, "bunkers": [(30, -18)]},
    9: {"allies": 1, "patrollers": [[(-20, 2), (20, 2)]]},
    10: {"allies": 2},
    11: {"allies": 2, "watchers": [((-30, 10), 160)]},
    12: {"allies": 1},
    13: {"allies": 2, "patrollers": [[(25, 0), (25, 14), (10, 14)]]},
    14: {"allies": 2},
}
ALLY_VOICE = {"followFx1": "sounds/npc_follow1.wav", "followFx2": "sounds/npc_follow2.wav",
              "stayFx1": "sounds/npc_stay1.wav", "stayFx2": "sounds/npc_stay2.wav",
              "moveToFx1": "sounds/npc_moveto1.wav", "moveToFx2": "sounds/npc_moveto2.wav",
              "jokeFx": "sounds/npc_joke1.wav", "jokeFx2": "sounds/npc_joke2.wav"}
ENEMY_VOICE = {"tauntSnds": ["sounds/npc_taunt%d.wav" % n for n in (1, 2, 3)],
               "alertSnds": ["sounds/npc_alert%d.wav" % n for n in (1, 2)]}
# Recorded steps on earth and the allies' gun, from the build's sound library.
FOOTSTEPS = ["sounds/library/step_ground_%d.ogg" % n for n in (1, 2, 3, 4)]
NPC_FIRE_SOUND = "sounds/library/fire_smg.ogg"


def npc(path, name, position, ai, look, yaw=0):
    """One NPC: body on the NPC layer, navigation agent, animation, hit points, its attack (with
    a shot sound on its own source) and the agent with `ai` over its defaults; drawn as the
    figure of `look` ("ally" or "enemy") with its side's gun."""
    agent = {"type": "AI", "footSteps": FOOTSTEPS}
    agent.update(ai)
    return {"name": name, "layer": NPC_LAYER, "position": list(position), "rotation": [0, yaw, 0],
            "components": [
                {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "maxDistance": 60},
                # The soldier figure, its clip from the animator's "AnimState" and "Attack".
                figure(look, path + "/" + name),
                figure_reactions(),
                {"type": "NavAgent", "radius": 0.4, "height": 1.8},
                {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
                {"type": "Animator", "preset": "npc"},
                {"type": "CharacterDamage", "hitPoints": 100},
                {"type": "NPCAttack", "damage": 6, "fireFx": path + "/" + name, "fireSound": NPC_FIRE_SOUND},
                agent],
            "children": [held_gun(ALLY_GUN if look == "ally" else ENEMY_GUN)]}


def bunker(name, x, z):
    """A 5 x 5 m pen of 2.2 m walls; its only way in is a gap at the west end of the north wall
    under a beam 0.9 m up, too low for an NPC (1.8 m) and for its navigation mesh."""
    def wall(part, size, center):
        return {"name": part, "position": [x + center[0], 0, z + center[1]],
                "components": [{"type": "MeshRenderer", "shape": 0, "color": "#6E6A5E", "size": size, "offset": [0, size[1] / 2, 0],
                                "surface": SURFACE_CONCRETE},
                               level_box(size, [0, size[1] / 2, 0])]}
    return {"name": name, "children": [
        wall("South", [5.6, 2.2, 0.3], (0, -2.65)),
        wall("East", [0.3, 2.2, 5.6], (2.65, 0)),
        wall("West", [0.3, 2.2, 5.6], (-2.65, 0)),
        wall("North", [4.2, 2.2, 0.3], (0.7, 2.65)),
        {"name": "Beam", "position": [x - 2.1, 0.9, z + 2.65],
         "components": [{"type": "MeshRenderer", "shape": 0, "color": "#6E6A5E", "size": [1.4, 1.3, 0.3], "offset": [0, 0.65, 0],
                         "surface": SURFACE_CONCRETE},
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
        children.append(ally_on_minimap(npc(path, "Ally%d" % (n + 1), at, ally, "ally")))
    for n, route in enumerate(table.get("patrollers", [])):
        group = "Route%d" % (n + 1)
        children.append({"name": group, "components": [{"type": "WaypointGroup"}],
                         "children": [{"name": "P%d" % i, "position": [x, 0, z]} for i, (x, z) in enumerate(route)]})
        hostile = {"factionNum": 2, "waypointGroup": path + "/" + group, "walkOnPatrol": True}
        hostile.update(ENEMY_VOICE)
        x, z = route[0]
        # Facing the spawn side: an NPC that is not alerted does not see what is behind it.
        children.append(npc(path, "Patroller%d" % (n + 1), [x, 0, z + 2], hostile, "enemy", 180))
    for n, (x, z) in enumerate(table.get("bunkers", [])):
        children.append(bunker("Bunker%d" % (n + 1), x, z))
    for n, ((x, z), yaw) in enumerate(table.get("watchers", [])):
        hostile = {"factionNum": 2}
        hostile.update(ENEMY_VOICE)
        children.append(npc(path, "Watcher%d" % (n + 1), [x, 0, z], hostile, "enemy", yaw))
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


def footsteps():
    """Steps by stride on the surface under the feet (the level's colliders)."""
    return {"type": "Footsteps", "groundMask": LEVEL_MASK}


def player():
    """The player: its capsule, feet, stance, controls and view state, placed by the level
    controller on the level's spawn marker."""
    return {"name": "Player", "tag": "Player", "layer": PLAYER_LAYER,
            "components": [
                {"type": "AudioSource", "playOnAwake": False},
                {"type": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
                {"type": "PlayerWalker"},
                # The body the NPCs see, hear and aim at: the walking capsule.
                {"type": "WalkerStance", "bodyCapsule": "Player"},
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
                {"type": "PlayerOrders", "useIcon": "Canvas/Crosshair/UseIcon"},
                footsteps()],
            "children": [
                # The same figure as everyone's in the player's colours, seen in third person.
                {"name": "Body", "active": False,
                 "components": [figure("player", "Player/Body"), figure_reactions(),
                                {"type": "PlayerFigure", "player": "Player", "weapons": WEAPON}],
                 "children": [gun_rack(WEAPON_NAMES, "Rifle")]}]}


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
     "handling": {"aimZoom": 2, "damage": 55, "fireRate": 3, "automatic": False, "hipSpread": 1.5, "aimSpread": 0.15,
                  "magazineSize": 10, "reloadTime": 2.5, "recoilUp": 1.8, "recoilSide": 0.4, "range": 250}},
    {"name": "Carbine", "size": [0.08, 0.12, 0.55],
     "handling": {"damage": 26, "fireRate": 11, "automatic": True, "hipSpread": 2.2, "aimSpread": 0.6,
                  "magazineSize": 30, "reloadTime": 2.0, "recoilUp": 0.6, "recoilSide": 0.3, "range": 150}},
    {"name": "MachineGun", "title": "MACHINE GUN", "size": [0.1, 0.16, 0.75],
     "handling": {"damage": 28, "fireRate": 12, "automatic": True, "hipSpread": 3.5, "aimSpread": 1.5,
                  "magazineSize": 100, "reloadTime": 4.5, "recoilUp": 0.9, "recoilSide": 0.6, "range": 150}},
    {"name": "Sniper", "size": [0.07, 0.12, 0.95],
     "handling": {"aimZoom": 4, "damage": 110, "fireRate": 0.8, "automatic": False, "hipSpread": 4.0, "aimSpread": 0.05,
                  "magazineSize": 5, "reloadTime": 3.5, "recoilUp": 4.0, "recoilSide": 0.5, "range": 400,
                  "firstPersonAimInThirdPerson": True}},
]
START_SLOT_KEY = "CurrentGunIndex"
# The player's bullets: everything but the player's own body and lean point (layers 10 and 11).
SHOT_MASK = 0xFFFFFFFF & ~((1 << PLAYER_LAYER) | (1 << 11))


def weapon_object(gun):
    behaviour = {"type": "WeaponBehavior", "readyTime": 0.5, "haveWeapon": gun.get("carried", False),
                 "displayName": gun.get("title", gun["name"].upper())}
    behaviour.update(gun["handling"])
    # The gun's own model (tools/gun_models.py), with the gloved forearms and its "Muzzle".
    if not gun["handling"].get("isMelee"):
        # Where its flash shows and its tracers start: the model's own "Muzzle".
        behaviour["muzzle"] = WEAPON + "/" + gun["name"] + "/Model/Muzzle"
    return {"name": gun["name"], "components": [behaviour], "children": [view_model(gun["name"])]}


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
              "components": [{"type": "GunSway"}, weapon_set(), gun_fire(), {"type": "ViewModel"}],
              "children": [weapon_object(gun) for gun in WEAPONS]}
    camera = {"name": "Main Camera", "tag": "MainCamera",
              "components": [
                  {"type": "Camera", "fieldOfView": 60},
                  {"type": "Animator", "controller": {"states": [{"name": "Idle", "length": 1, "loop": False}]}},
                  {"type": "CameraControl", "playerObj": "Player", "offset": [0, 1.4], "clipMask": LEVEL_MASK},
                  # The marksman rifle and the sniper magnify the view while aimed.
                  {"type": "AimZoom", "player": "Player", "look": "CameraPivot"}],
              "children": [weapon]}
    return {"name": "CameraPivot", "position": [0, 1.6, 0],
            "components": [{"type": "MouseLook"}, {"type": "CameraAnimation"}],
            "children": [camera]}


# The soldiers' fighting settings (the rest keep the package's defaults). Rifles reach: they see
# and fire at 45 / 40 m, where their spread makes most shots miss; a shot is heard 50 m off, but
# only comrades within 20 m of a firing soldier run to help, so a fight draws in the squad, not
# the garrison.
SOLDIER_AI = {"sightRange": 45, "fireRange": 40, "hearingRange": 50, "comradeRange": 20,
              "reactionDelay": 0.5, "spreadDegrees": 2.5}


def soldier(level_path, index, position, yaw=180):
    name = "Soldier%02d" % (index + 1)
    path = level_path + "/" + name
    # Layer 20 is the soldiers'; by default they stand guard facing the spawn side (-z), where the
    # player comes from.
    return {"name": name, "tag": "Enemy", "layer": 20, "position": position, "rotation": [0, yaw, 0],
            "components": [
                # The enemy's figure, walking and running by its speed, its rifle in hand.
                figure("enemy", path),
                figure_reactions(),
                {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
                {"type": "NavAgent", "radius": 0.4, "height": 1.8},
                {"type": "SoldierHealth", "health": 100},
                dict({"type": "SoldierAI"}, **SOLDIER_AI),
                {"type": "EnemySoldier", "minimapMarker": path + "/MinimapMarker"},
                footsteps()],
            "children": [soldier_map_marker(), held_gun(ENEMY_GUN)]}


# ---- Places ----------------------------------------------------------------------------------
# Each layout is its own place on the shared ground: a boundary, a ground colour and props of its
# kind (boxes with static colliders), around the cover walls and soldiers every layout has. Props
# that would stand on a soldier, the spawn, an NPC's spot or route, a waypoint or a kept lane are
# left out, so every one of them stays on the navigation mesh with room to walk round.
PLACES = ["yard", "warehouse", "streets", "compound", "rooftops", "docks", "depot", "forest",
          "village", "factory", "market", "checkpoint", "trenches", "parking", "fortress"]
# The boundary every place closes with; the spawn markers and soldiers all lie inside it.
BOUND_X = 50
BOUND_Z = (-42, 56)
# Metres kept free round what must stay reachable: an NPC agent's width with room to pass.
CLEARANCE = 1.6
# Lanes kept open in a level for what its scenes need: level 0's ally walks ahead of the player
# and is sent aside; the navigation test crosses Cover01 of levels 0 and 1 on either layout; level
# 4's patroller sees the spawn across open ground and its bunker stays a hiding place.
KEPT_LANES = {
    0: [(-34, -36, 0, -2), (-30, -2, -10, 16)],
    1: [(-34, -2, -8, 18)],
    4: [(-22, -34, 22, -4)],
    5: [(-22, -14, 24, 0)],
}
# Each place's look, switched on with its layout (a "Look" object under it whose render settings
# outrank the scene's default sky, and whose directional light is that place's sun or moon):
# ground, sky from zenith to horizon (the fog in the horizon's haze, so far ground fades into the
# sky), ambient light, and the sun's colour, strength and angle (degrees down from level, and the
# way it shines: 0 towards +z, where the soldiers stand; a low sun at about 180 sits in front of
# the player). Two deserts (the compound, the market) and a night (the checkpoint, by moonlight and
# its lamps: the ambient stays high enough that figures read at 100 m).
THEMES = {
    "yard": {"ground": "#6B7048", "top": "#3F74B8", "horizon": "#C4D3DE", "fog": "#B8C8D3", "fogRange": (60, 320),
             "ambient": "#5A6068", "sun": "#FFF2D8", "intensity": 1.1, "sunAngle": (50, 30)},
    "warehouse": {"ground": "#7C7A74", "top": "#6E7A86", "horizon": "#B4B9BC", "fog": "#A9AEB1", "fogRange": (40, 260),
                  "ambient": "#6A6E72", "sun": "#E6E8EA", "intensity": 0.7, "sunAngle": (65, 120)},
    "streets": {"ground": "#3C3E42", "top": "#2E3F6A", "horizon": "#E09A62", "fog": "#B88670", "fogRange": (50, 280),
                "ambient": "#625C66", "sun": "#FFB070", "intensity": 0.95, "sunAngle": (12, 200)},
    "compound": {"ground": "#9C845A", "top": "#4F86C6", "horizon": "#E8D9B8", "fog": "#DCCCAA", "fogRange": (70, 340),
                 "ambient": "#5A544A", "sun": "#FFF4DC", "intensity": 1.1, "sunAngle": (60, 40)},
    "rooftops": {"ground": "#5E5A57", "top": "#4E7DB5", "horizon": "#D3D6D2", "fog": "#C6C9C6", "fogRange": (55, 300),
                 "ambient": "#5C6066", "sun": "#FFEBC8", "intensity": 1.05, "sunAngle": (38, 200)},
    "docks": {"ground": "#4F5A60", "top": "#7D8F9E", "horizon": "#BCC7CE", "fog": "#AEBAC2", "fogRange": (25, 230),
              "ambient": "#66707A", "sun": "#E8EEF2", "intensity": 0.75, "sunAngle": (45, 300)},
    "depot": {"ground": "#5A5048", "top": "#6A6E70", "horizon": "#A89C8A", "fog": "#9C9282", "fogRange": (40, 250),
              "ambient": "#5E5A54", "sun": "#E8DCC4", "intensity": 0.8, "sunAngle": (55, 160)},
    "forest": {"ground": "#3F5A34", "top": "#5A86A8", "horizon": "#B8C8B0", "fog": "#9AAE96", "fogRange": (35, 240),
               "ambient": "#4E5E4A", "sun": "#F0F0C8", "intensity": 0.95, "sunAngle": (55, 80)},
    "village": {"ground": "#7A6A4A", "top": "#5C8CC8", "horizon": "#F0D2A0", "fog": "#D8C4A0", "fogRange": (60, 320),
                "ambient": "#625A50", "sun": "#FFD8A0", "intensity": 1.0, "sunAngle": (22, 160)},
    "factory": {"ground": "#5C5F5A", "top": "#6A6458", "horizon": "#A89878", "fog": "#988A6E", "fogRange": (30, 220),
                "ambient": "#5A5448", "sun": "#E8C890", "intensity": 0.8, "sunAngle": (40, 220)},
    "market": {"ground": "#9A7C56", "top": "#3E78C0", "horizon": "#EAD3A8", "fog": "#DEC69C", "fogRange": (70, 340),
               "ambient": "#5C5246", "sun": "#FFE8C0", "intensity": 1.1, "sunAngle": (45, 260)},
    "checkpoint": {"ground": "#4A4E56", "top": "#070B1A", "horizon": "#24304C", "fog": "#1E2A40", "fogRange": (50, 300),
                   "ambient": "#46526E", "sun": "#A8BCE8", "intensity": 0.6, "sunAngle": (35, 170), "sunSize": 2.4},
    "trenches": {"ground": "#5B4B36", "top": "#76808A", "horizon": "#A8A89E", "fog": "#9A9A90", "fogRange": (40, 250),
                 "ambient": "#5C5A52", "sun": "#E0DCD0", "intensity": 0.75, "sunAngle": (50, 20)},
    "parking": {"ground": "#47494D", "top": "#1C2E58", "horizon": "#8A7090", "fog": "#665C78", "fogRange": (45, 280),
                "ambient": "#50526A", "sun": "#F0A878", "intensity": 0.65, "sunAngle": (8, 190)},
    "fortress": {"ground": "#77705F", "top": "#384A80", "horizon": "#F08A5A", "fog": "#C47A62", "fogRange": (50, 300),
                 "ambient": "#564A4E", "sun": "#FF9A5A", "intensity": 1.0, "sunAngle": (10, 165)},
}
GROUND = {place: theme["ground"] for place, theme in THEMES.items()}


def shade(color, factor):
    """The colour scaled towards black (factor < 1)."""
    channels = [int(color[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join("%02X" % max(0, min(255, round(c * factor))) for c in channels)


def place_look(place):
    """The place's render settings and sun, on one object under its layout."""
    theme = THEMES[place]
    start, end = theme["fogRange"]
    pitch, yaw = theme["sunAngle"]
    look = {"type": "RenderSettings", "priority": 1, "ambient": theme["ambient"],
            "sky": True, "skyTop": theme["top"], "skyHorizon": theme["horizon"],
            "skyGround": shade(theme["ground"], 0.8), "sunSize": theme.get("sunSize", 1.6),
            "fog": True, "fogColor": theme["fog"], "fogStart": start, "fogEnd": end}
    sun = {"type": "Light", "lightType": 0, "color": theme["sun"], "intensity": theme["intensity"]}
    return {"name": "Look", "rotation": [pitch, yaw, 0], "components": [look, sun]}


def prop(name, x, z, size, color, yaw=0, y=0):
    return {"name": name, "x": x, "z": z, "size": list(size), "color": color, "yaw": yaw, "y": y}


def blocks_point(p, x, z, margin):
    """Whether the prop's footprint, grown by margin, covers the point."""
    a = math.radians(p["yaw"])
    dx, dz = x - p["x"], z - p["z"]
    # The engine's yaw turns +z towards +x; local coordinates undo it.
    lx = dx * math.cos(a) - dz * math.sin(a)
    lz = dx * math.sin(a) + dz * math.cos(a)
    return abs(lx) < p["size"][0] / 2 + margin and abs(lz) < p["size"][2] / 2 + margin


def corners(p):
    a = math.radians(p["yaw"])
    hx, hz = p["size"][0] / 2, p["size"][2] / 2
    out = []
    for sx, sz in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
        lx, lz = sx * hx, sz * hz
        out.append((p["x"] + lx * math.cos(a) + lz * math.sin(a), p["z"] - lx * math.sin(a) + lz * math.cos(a)))
    return out


def in_lane(p, lane):
    x0, z0, x1, z1 = lane
    pts = corners(p) + [(p["x"], p["z"])]
    if any(x0 <= x <= x1 and z0 <= z <= z1 for x, z in pts):
        return True
    # A long prop may span the lane with its corners outside it.
    return any(blocks_point(p, x, z, 0) for x in (x0, (x0 + x1) / 2, x1) for z in (z0, (z0 + z1) / 2, z1))


def place_props(place, rng):
    """The props of one kind of place, before the clearing."""
    props = []
    def add(kind, x, z, size, color, yaw=0):
        props.append(prop("%s%02d" % (kind, len(props) + 1), round(x, 2), round(z, 2), size, color, yaw))
    if place == "yard":
        for _ in range(16):
            h = rng.choice((1.2, 1.2, 2.4))
            add("Crate", rng.uniform(-44, 44), rng.uniform(-20, 50), (1.2, h, 1.2), "#8B6B3E", rng.choice((0, 15, 45)))
        add("Shed", 36, 44, (8, 3.5, 5), "#6E5A44")
        add("FuelTank", -38, 40, (3, 2.5, 6), "#6A7A5A")
    elif place == "warehouse":
        for z in range(-12, 52, 9):
            for x in (-38, -22, 22, 38):
                add("Shelf", x + rng.uniform(-1, 1), z, (10, 3.5, 1.2), "#5A6E8A")
        for x in (-30, 0, 30):
            for z in (-20, 10, 40):
                add("Pillar", x, z, (0.8, 6, 0.8), "#9A968C")
    elif place == "streets":
        for x in (-38, -14, 14, 38):
            for z in (-8, 16, 42):
                add("Block", x + rng.uniform(-2, 2), z + rng.uniform(-2, 2), (11, rng.choice((8, 10, 14)), 10), "#7D6E62")
        for _ in range(10):
            add("Car", rng.uniform(-44, 44), rng.uniform(-25, 50), (4.2, 1.5, 2), rng.choice(("#8C2F2F", "#2F4F8C", "#CFCFCF")), rng.choice((0, 90)))
    elif place == "compound":
        # A wall round the far half with four gates of 5 m.
        for x0, x1 in ((-32, -3), (3, 32)):
            add("WallSouth", (x0 + x1) / 2, 6, (x1 - x0, 3, 0.8), "#8C8470")
            add("WallNorth", (x0 + x1) / 2, 52, (x1 - x0, 3, 0.8), "#8C8470")
        for z0, z1 in ((6, 26.5), (31.5, 52)):
            add("WallWest", -32, (z0 + z1) / 2, (0.8, 3, z1 - z0), "#8C8470")
            add("WallEast", 32, (z0 + z1) / 2, (0.8, 3, z1 - z0), "#8C8470")
        add("Barracks", -18, 44, (10, 3.2, 5), "#6B6B5B")
        add("Barracks", 18, 44, (10, 3.2, 5), "#6B6B5B")
        for x, z in ((-30, 8), (30, 8), (-30, 50), (30, 50)):
            add("Tower", x, z, (2.5, 6, 2.5), "#5B5345")
    elif place == "rooftops":
        for _ in range(12):
            add("AirUnit", rng.uniform(-44, 44), rng.uniform(-20, 50), (2.2, 1.6, 2.2), "#A0A4A8")
        for _ in range(6):
            add("Chimney", rng.uniform(-44, 44), rng.uniform(-20, 50), (1, 3.2, 1), "#7A4A3A")
        add("WaterTank", -30, 45, (4, 5, 4), "#6E5A44")
        add("StairHouse", 30, 45, (6, 3.5, 5), "#8A8680")
    elif place == "docks":
        for _ in range(14):
            tall = rng.random() < 0.4
            add("Container", rng.uniform(-42, 42), rng.uniform(-18, 50), (6, 5.2 if tall else 2.6, 2.4),
                rng.choice(("#8C3A2A", "#2A5A8C", "#3A7A3A", "#C08A2A")), rng.choice((0, 90)))
        for x in range(-44, 46, 8):
            add("Bollard", x, 53, (0.6, 0.9, 0.6), "#2B2B2B")
    elif place == "depot":
        for x in (-36, -24, 24, 36):
            for z0 in (-15, 5, 25, 45):
                add("Wagon", x, z0 + rng.uniform(-3, 3), (3, 3.6, 13), "#5A3A2A")
        add("SignalBox", 0, 50, (4, 4, 4), "#7A6A5A")
    elif place == "forest":
        for _ in range(40):
            add("Tree", rng.uniform(-46, 46), rng.uniform(-38, 52), (0.8, 7, 0.8), "#4A3624")
        for _ in range(8):
            add("Rock", rng.uniform(-44, 44), rng.uniform(-20, 50), (2.5, 1.4, 2), "#6B6B66", rng.uniform(0, 90))
    elif place == "village":
        for _ in range(10):
            add("House", rng.uniform(-40, 40), rng.uniform(-15, 50), (7, 4.5, 6), "#B09A7A", rng.choice((0, 30, 60, 90)))
        for _ in range(6):
            add("StoneWall", rng.uniform(-42, 42), rng.uniform(-20, 50), (5, 1.1, 0.6), "#8A8478", rng.uniform(0, 180))
    elif place == "factory":
        for _ in range(10):
            add("Machine", rng.uniform(-40, 40), rng.uniform(-15, 50), (4, 3, 3), "#5A6A7A", rng.choice((0, 90)))
        for x in (-40, 40):
            add("Stack", x, 48, (3, 12, 3), "#6A5A5A")
        add("Hall", 0, 50, (24, 7, 5), "#7A7A74")
    elif place == "market":
        for z in (0, 14, 28, 42):
            for x in range(-36, 40, 9):
                add("Stall", x + rng.uniform(-1, 1), z + rng.uniform(-1, 1), (3, 2.2, 2), rng.choice(("#B04A3A", "#3A7AB0", "#C0A03A")))
    elif place == "checkpoint":
        for i in range(10):
            add("Barrier", -20 + (i % 5) * 10 + (i // 5) * 5, -8 + (i // 5) * 10, (3, 1, 0.6), "#C8C2B0", 90 if i % 2 else 0)
        add("Booth", -6, 2, (3, 2.8, 3), "#6A7A8A")
        add("Booth", 6, 2, (3, 2.8, 3), "#6A7A8A")
        for x in (-40, 40):
            add("Tower", x, 30, (3, 6, 3), "#5B5345")
    elif place == "trenches":
        for z in (-6, 8, 22, 36):
            for x0 in range(-44, 44, 12):
                add("Sandbags", x0 + 4.5 + rng.uniform(-1, 1), z + rng.uniform(-1, 1), (8, 1.2, 1), "#8A7A5A")
    elif place == "parking":
        for z in (-12, 2, 16, 30, 44):
            for x in range(-40, 44, 6):
                if rng.random() < 0.4:
                    add("Car", x, z, (2, 1.5, 4.4), rng.choice(("#8C2F2F", "#2F4F8C", "#CFCFCF", "#3A3A3A")))
        for x in (-24, 0, 24):
            for z in (-5, 23):
                add("Pillar", x, z, (1, 4, 1), "#9A968C")
    elif place == "fortress":
        add("Keep", 0, 44, (14, 9, 10), "#77705F")
        for x0, x1 in ((-40, -4), (4, 40)):
            add("Rampart", (x0 + x1) / 2, 14, (x1 - x0, 4, 1.6), "#6B655A")
        for x in (-40, 40):
            add("Bastion", x, 14, (5, 7, 5), "#5F594F")
        for _ in range(6):
            add("Rubble", rng.uniform(-40, 40), rng.uniform(20, 52), (2, 1, 1.6), "#8A8478", rng.uniform(0, 90))
    return props


def boundary(place):
    """The place's closing walls: a fence round a yard, high walls round a warehouse, and so on."""
    height = {"warehouse": 7, "fortress": 6, "streets": 10, "compound": 3}.get(place, 2.4)
    if place == "rooftops":
        height = 1.1  # a parapet
    color = {"forest": "#3A4A30", "docks": "#3A3F44", "rooftops": "#8A8680"}.get(place, "#6E6A5E")
    x0, x1 = -BOUND_X, BOUND_X
    z0, z1 = BOUND_Z
    return [prop("BoundSouth", 0, z0, (x1 - x0 + 1, height, 1), color),
            prop("BoundNorth", 0, z1, (x1 - x0 + 1, height, 1), color),
            prop("BoundWest", x0, (z0 + z1) / 2, (1, height, z1 - z0), color),
            prop("BoundEast", x1, (z0 + z1) / 2, (1, height, z1 - z0), color)]


# What each kind of prop is made of (the mesh renderer's `surface`: its pattern, and how impacts
# and steps sound on it). The numbers are the engine's; kinds not listed are concrete.
(SURFACE_GROUND, SURFACE_GRASS, SURFACE_CONCRETE, SURFACE_METAL, SURFACE_WOOD, SURFACE_PAVING, SURFACE_PLANKS,
 SURFACE_RIBBED_METAL, SURFACE_SANDBAGS, SURFACE_PAINTED_METAL, SURFACE_CAMO_WOODLAND, SURFACE_CAMO_DESERT,
 SURFACE_PLAIN) = range(13)
PROP_SURFACES = {"Crate": SURFACE_PLANKS, "Shed": SURFACE_PLANKS, "Stall": SURFACE_PLANKS, "Wagon": SURFACE_PLANKS,
                 "Booth": SURFACE_PLANKS, "Tree": SURFACE_WOOD,
                 "Shelf": SURFACE_RIBBED_METAL, "Container": SURFACE_RIBBED_METAL, "AirUnit": SURFACE_RIBBED_METAL,
                 "Car": SURFACE_PAINTED_METAL, "Machine": SURFACE_PAINTED_METAL, "WaterTank": SURFACE_PAINTED_METAL,
                 "SignalBox": SURFACE_PAINTED_METAL, "Bollard": SURFACE_PAINTED_METAL,
                 "Barrier": SURFACE_PAINTED_METAL,
                 "FuelTank": SURFACE_CAMO_WOODLAND, "Barracks": SURFACE_CAMO_DESERT,
                 "Sandbags": SURFACE_SANDBAGS, "Rubble": SURFACE_GROUND}
# The floor of each kind of place.
PLACE_SURFACES = {"forest": SURFACE_GRASS, "yard": SURFACE_GROUND, "trenches": SURFACE_GROUND,
                  "village": SURFACE_GROUND, "compound": SURFACE_GROUND, "docks": SURFACE_PLANKS,
                  "depot": SURFACE_GROUND, "streets": SURFACE_PAVING, "parking": SURFACE_PAVING,
                  "market": SURFACE_PAVING, "checkpoint": SURFACE_PAVING}


# The bed of sound under each kind of place, from the build's sound library: wind in the open,
# a town's murmur, machinery, water. Quiet, so the fight stays on top.
PLACE_AMBIENCE = {"streets": "town", "market": "town", "parking": "town", "rooftops": "town",
                  "warehouse": "industrial", "factory": "industrial", "depot": "industrial", "docks": "water"}


def ambience(place):
    clip = "sounds/library/ambience_%s.ogg" % PLACE_AMBIENCE.get(place, "open")
    return {"name": "Ambience", "components": [
        {"type": "AudioSource", "clip": clip, "loop": True, "playOnAwake": True, "volume": 0.35}]}


def prop_surface(name):
    return PROP_SURFACES.get(name.rstrip("0123456789"), SURFACE_CONCRETE)


# Props drawn round rather than square, inside the same box collider: the footprint a shooter
# or the navigation mesh sees does not change.
SHAPE_BOX, SHAPE_SPHERE, SHAPE_CAPSULE, SHAPE_CYLINDER = range(4)
# Props drawn as a model from the content step's library (tools/obj_models.py), fitted to the
# same box; where the library is not built, the box itself stands in.
PROP_MODELS = {"Crate": "models/library/crate.glb", "Rock": "models/library/rock.glb"}
PROP_SHAPES = {"Pillar": SHAPE_CYLINDER, "WaterTank": SHAPE_CYLINDER, "Bollard": SHAPE_CYLINDER,
               "Tree": SHAPE_CYLINDER, "Stack": SHAPE_CYLINDER}


def decor(name, centre, size, color, shape=SHAPE_BOX, rotation=(0, 0, 0)):
    """A part drawn on a prop without a collider of its own (a roof, a canopy, a cab)."""
    return {"name": name, "position": list(centre), "rotation": list(rotation),
            "components": [{"type": "MeshRenderer", "shape": shape, "color": color, "size": list(size)}]}


def prop_decor(kind, size, color):
    """What a kind of prop adds on top of its body, local to the prop (its foot at y 0). Only
    above head height or within the prop's own box, so nothing here hides a standing figure that
    the collider would not."""
    w, h, d = size
    if kind == "Tree":
        # The crown: two spheres over the trunk, from 3.5 m up, above any figure's head.
        return [decor("Crown", (0, h * 0.72, 0), (4.4, 3.6, 4.4), "#2F4A26", SHAPE_SPHERE),
                decor("Top", (0, h * 0.95, 0), (2.8, 2.4, 2.8), "#3A5A2C", SHAPE_SPHERE)]
    if kind == "Car":
        # The cab: glass-dark, on the body's middle, along its long side.
        long_x = w > d
        cab = (w * 0.55, 0.7, d * 0.9) if long_x else (w * 0.9, 0.7, d * 0.55)
        return [decor("Cab", (0, h + 0.35, 0), cab, "#24282E")]
    if kind == "House":
        # A ridged roof: a box turned 45 degrees along the house, its top half showing.
        side = w * 0.72
        return [decor("Roof", (0, h, 0), (side, side, d + 0.4), "#7A3E30", rotation=(0, 0, 45))]
    if kind in ("Barracks", "Shed", "Booth", "SignalBox"):
        return [decor("Roof", (0, h + 0.1, 0), (w + 0.4, 0.2, d + 0.4), "#4A4A44")]
    if kind == "Stall":
        return [decor("Awning", (0, h + 0.1, -0.2), (w + 0.4, 0.12, d + 0.8), "#E8E0C8")]
    if kind == "Container":
        # A darker band round the top, as the frame of a steel box.
        return [decor("Frame", (0, h - 0.1, 0), (w + 0.04, 0.2, d + 0.04), shade(color, 0.6))]
    if kind == "Barrier":
        return [decor("Stripe", (0, h * 0.7, 0), (w + 0.02, h * 0.25, d + 0.02), "#B03028")]
    if kind == "Tower":
        return [decor("Cabin", (0, h + 1.0, 0), (w + 1.2, 2.0, d + 1.2), "#4A4236"),
                decor("Roof", (0, h + 2.1, 0), (w + 1.6, 0.2, d + 1.6), "#3A342C")]
    if kind == "Keep":
        return [decor("Battlement%d" % n, (x, h + 0.5, z), (1.6, 1.0, 1.6), color)
                for n, (x, z) in enumerate(((-w / 2 + 0.8, -d / 2 + 0.8), (w / 2 - 0.8, -d / 2 + 0.8),
                                             (-w / 2 + 0.8, d / 2 - 0.8), (w / 2 - 0.8, d / 2 - 0.8)))]
    return []


def ground_marks(place, spawn, rng):
    """What breaks up a place's floor, drawn flat on it without colliders or shadows: a worn track
    from the spawn towards the far side, and patches of lighter and darker ground (oil, sand, mud,
    worn paving, by the place's colour) scattered over it."""
    ground = THEMES[place]["ground"]
    flat = 0.01
    def mark(name, x, z, w, d, color, yaw=0):
        return {"name": name, "position": [round(x, 2), 0.02, round(z, 2)], "rotation": [0, round(yaw, 1), 0],
                "components": [{"type": "MeshRenderer", "shape": SHAPE_BOX, "color": color, "size": [round(w, 2), flat, round(d, 2)],
                                "shadow": SHADOW_NONE, "surface": PLACE_SURFACES.get(place, SURFACE_CONCRETE)}]}
    dx, dz = -spawn[0], 30 - spawn[2]  # to the middle of the far side
    marks = [mark("Track", spawn[0] + dx / 2, spawn[2] + dz / 2, 3.2, math.hypot(dx, dz), shade(ground, 0.82),
                  math.degrees(math.atan2(dx, dz)))]
    for n in range(14):
        size = rng.uniform(3, 9)
        marks.append(mark("Patch%02d" % (n + 1), rng.uniform(-44, 44), rng.uniform(-38, 52), size, size * rng.uniform(0.5, 1.2),
                          shade(ground, rng.choice((0.78, 0.86, 1.14, 1.22))), rng.uniform(0, 180)))
    return {"name": "GroundMarks", "children": marks}


def prop_object(p):
    size = p["size"]
    kind = p["name"].rstrip("0123456789")
    obj = {"name": p["name"], "position": [p["x"], p["y"], p["z"]], "rotation": [0, p["yaw"], 0],
           "components": [{"type": "MeshRenderer", "shape": PROP_SHAPES.get(kind, SHAPE_BOX), "color": p["color"],
                           "size": size, "offset": [0, size[1] / 2, 0], "surface": prop_surface(p["name"])},
                          level_box(size, [0, size[1] / 2, 0])]}
    if kind in PROP_MODELS:
        obj["components"][0]["model"] = PROP_MODELS[kind]
    parts = prop_decor(kind, size, p["color"])
    if parts:
        obj["children"] = parts
    return obj


def lamp_post(at):
    """The post and head a lamp hangs from: thin, no collider, drawn only."""
    return [decor("Post", (0, -2.0, 0), (0.14, 4.0, 0.14), "#2E3034", SHAPE_CYLINDER),
            decor("Head", (0, 0.1, 0), (0.5, 0.2, 0.5), "#F2E6B8")]


def route_points(route, step=1.0):
    """Points along a patrol route, every step metres."""
    points = []
    for (ax, az), (bx, bz) in zip(route, route[1:]):
        n = max(1, int(math.hypot(bx - ax, bz - az) / step))
        points += [(ax + (bx - ax) * i / n, az + (bz - az) * i / n) for i in range(n + 1)]
    return points or list(route)


def lights(level, path, soldiers_at, rng):
    """Lamps over the fight: the even ones flicker, the odd ones are off until the player comes
    within 35 m."""
    children = []
    for n in range(3 + level % 3):
        x, z = soldiers_at[(n * 5) % len(soldiers_at)]
        at = [round(x + rng.uniform(-3, 3), 2), 4.0, round(z + rng.uniform(-3, 3), 2)]
        light = {"type": "Light", "lightType": 1, "intensity": 1.4, "range": 14,
                 "color": [1, 0.85, 0.6, 1] if n % 2 == 0 else [0.8, 0.9, 1, 1]}
        effect = ({"type": "LightFlicker", "MinLightIntensity": 0.5, "MaxLightIntensity": 1.4, "AccelerateTime": 0.12}
                  if n % 2 == 0 else {"type": "LightOptimize", "availableDistance": 35})
        children.append({"name": "Lamp%02d" % (n + 1), "position": at, "components": [light, effect],
                         "children": lamp_post(at)})
    return children


# Where a big garrison's squads stand: the near flanks and middle first, then the far ones, so
# that a squad fighting the player does not bring its neighbours at once.
SQUAD_ANCHORS = [(-32, 20), (32, 20), (0, 26), (-30, 46), (30, 46), (0, 50)]
SQUAD_SIZE = 4
SQUAD_OFFSETS = [(-2.5, -2), (2.5, -2), (-4, 3), (4, 3)]


# How the soldiers' ground moves away from the spawn with the level: the first levels teach, so
# their few soldiers stand near the spawn (the front row about 22 m off) and in the open, before
# the cover walls; over the next levels they step back to the far side, where they fight from
# behind the walls at the full range. PACED_UNTIL is the first level at the full range.
NEAR_FRONT = 22
PACED_UNTIL = 5
NEAR_SPACING = 8
FAR_SPACING = 10
# A soldier kept this far from a cover wall's face, so it stands beside the wall, not in it.
WALL_GAP = CLEARANCE + 0.4


def pacing(level):
    """0 for the teaching levels, rising to 1 at PACED_UNTIL and after."""
    return min(1.0, max(0.0, (level - 1) / (PACED_UNTIL - 1)))


def soldier_yaw(level, index):
    """The first levels' soldiers stand at ease looking across the field, turned from the spawn,
    so a new player gets to aim and fire first; from the middle of the range on they guard facing
    the spawn side."""
    if pacing(level) >= 0.5:
        return 180
    return 90 if index % 2 == 0 else 270


def soldier_positions(level, target, covers=()):
    # One more soldier than the kill target, so a missed soldier does not lose the level.
    count = target + 1
    if count > 8:
        # Squads of four, spread over the far side.
        squads = -(-count // SQUAD_SIZE)
        at = []
        for i in range(count):
            squad, member = i % squads, i // squads
            ax, az = SQUAD_ANCHORS[squad]
            dx, dz = SQUAD_OFFSETS[member % SQUAD_SIZE]
            at.append((ax + dx, az + dz + (level % 4)))
        return at
    # Rows of up to six facing the spawn; near levels centre them on the spawn's line, far ones
    # on the field's middle.
    t = pacing(level)
    spawn = spawn_point(level)["position"]
    front = spawn[2] + NEAR_FRONT + (20 + level % 4 - spawn[2] - NEAR_FRONT) * t
    centre = spawn[0] * (1 - t)
    spacing = NEAR_SPACING + (FAR_SPACING - NEAR_SPACING) * t
    per_row = 6
    columns = min(count, per_row)
    at = []
    for i in range(count):
        row, column = divmod(i, per_row)
        x = centre + (column - (columns - 1) / 2) * spacing + (row % 2) * spacing / 2
        z = front + row * 8
        # Step back past any wall the row would stand in.
        while any(blocks_point(wall, x, z, WALL_GAP) for wall in covers):
            z += 1
        at.append((round(x, 2), round(z, 2)))
    return at


def patrol_waypoints(level, soldiers_at):
    """A route round the soldiers' ground, for the level's patrols."""
    xs = [x for x, _ in soldiers_at]
    zs = [z for _, z in soldiers_at]
    x0, x1 = min(xs) - 4, max(xs) + 4
    z0, z1 = min(zs) - 5, max(zs) + 4
    return [(x0, z0), (x1, z0), (x1, z1), (x0, z1)]


def level_layout(level, target):
    import random
    rng = random.Random(1000 + level)
    place = PLACES[level]
    name = "Level%02d" % level
    path = "Levels/" + name
    children = []
    covers = []
    # Cover walls between the spawn side and the soldiers, turned a little per level.
    for wall in range(3 + level % 3):
        x = -24 + wall * 16 + (level * 7) % 9
        z = 4 + ((level + wall) * 5) % 12
        yaw = (level * 23 + wall * 40) % 180
        covers.append(prop("Cover%02d" % (wall + 1), x, z, (6, 2.2, 0.6), "#8A8270", yaw))
    soldiers_at = soldier_positions(level, target, covers)
    waypoints = patrol_waypoints(level, soldiers_at)

    # What must stay free: soldiers, spawn, NPC spots and routes, waypoints, the cover walls.
    spawn = spawn_point(level)["position"]
    keep = list(soldiers_at) + [(spawn[0], spawn[2])] + route_points(waypoints + waypoints[:1], 2.0)
    table = LEVEL_NPCS.get(level, {})
    for n in range(table.get("allies", 0)):
        keep.append((spawn[0] + (-2.5 if n % 2 == 0 else 2.5) * (1 + n // 2), spawn[2] - 1.5))
    for route in table.get("patrollers", []):
        keep += route_points(route)
    keep += [at for at, _ in table.get("watchers", [])]
    bunkers = [prop("Bunker", x, z, (5.6, 2.2, 5.6), "") for x, z in table.get("bunkers", [])]

    def clear(p):
        if any(blocks_point(p, x, z, CLEARANCE) for x, z in keep):
            return False
        if any(in_lane(p, lane) for lane in KEPT_LANES.get(level, [])):
            return False
        grown = dict(p, size=[p["size"][0] + 2 * CLEARANCE, p["size"][1], p["size"][2] + 2 * CLEARANCE])
        return not any(blocks_point(grown, x, z, 0) or blocks_point(other, x2, z2, CLEARANCE)
                       for other in covers + bunkers for x, z in corners(other) for x2, z2 in corners(grown))
    props = [p for p in place_props(place, rng) if clear(p)]

    children += [on_minimap(prop_object(p), p) for p in covers + props] + [prop_object(p) for p in boundary(place)]
    # The ground's colour; no collider, the shared floor carries the player.
    children.append({"name": "Ground", "position": [0, 0.01, (BOUND_Z[0] + BOUND_Z[1]) / 2],
                     "components": [{"type": "MeshRenderer", "shape": 0, "color": GROUND[place],
                                     "size": [2 * BOUND_X, 0.01, BOUND_Z[1] - BOUND_Z[0]],
                                     "surface": PLACE_SURFACES.get(place, SURFACE_CONCRETE)}]})
    for i, at in enumerate(soldiers_at):
        children.append(soldier(path, i, [at[0], 0, at[1]], soldier_yaw(level, i)))
    children.append({"name": "Waypoints", "components": [{"type": "WaypointGroup"}],
                     "children": [{"name": "P%d" % i, "position": [x, 0, z]} for i, (x, z) in enumerate(waypoints)]})
    children += lights(level, path, soldiers_at, rng)
    children += level_npcs(level, path)
    children.append(ambience(place))
    children.append(place_look(place))
    children.append(ground_marks(place, spawn, rng))
    return {"name": name, "active": False, "children": children}


def spawn_point(level):
    angle = math.radians(level * 24)
    return {"name": "Spawn%02d" % level,
            "position": [round(-20 + 40 * (level / 14.0), 2), 0, round(-30 + 4 * math.sin(angle), 2)]}


# ---- Shots you can see -------------------------------------------------------------------------

def figure_reactions():
    """A figure's flinch and fall, played over its pose and only drawn."""
    return {"type": "Reactions"}


def shot_effects():
    """Muzzle flashes, tracers, puffs, blood and the marks of bullets on walls."""
    return {"name": "ShotEffects", "components": [{"type": "EffectLayer", "markCapacity": 64},
                                                  {"type": "ShotEffects"}]}


# ---- The minimap --------------------------------------------------------------------------------

def minimap():
    """The map disc, top right with a margin, and the marks drawn over it."""
    return {"name": "Minimap",
            "components": [rect((1, 1), (1, 1), (200, 200), (-24, -110), (1, 1)),
                           {"type": "Image", "color": [0.05, 0.1, 0.05, 0.7], "radial": True},
                           {"type": "MinimapDisplay", "centre": "Player", "rangeMetres": 60,
                            "marks": "Canvas/Minimap/Marks", "sightBlockers": LEVEL_MASK}],
            "children": [{"name": "Marks",
                          "components": [rect((0, 0), (1, 1), (0, 0)),
                                         {"type": "Image", "color": [1, 1, 1, 1], "catchesPresses": False}]}]}


def soldier_map_marker():
    """An enemy soldier shows on the map only once the player or an ally has seen him."""
    return {"name": "MinimapMarker", "components": [{"type": "MinimapMarker", "needsSighting": True}]}


def ally_on_minimap(ally):
    """An ally always shows on the map, and what he sees the map shows."""
    ally.setdefault("children", []).append(
        {"name": "MinimapMarker", "components": [{"type": "MinimapMarker", "color": [0.3, 0.6, 1, 1], "spotter": True}]})
    return ally


def on_minimap(obj, p):
    """A piece of cover outlined on the map."""
    obj["components"].append({"type": "MinimapOutline", "size": [p["size"][0], p["size"][2]]})
    return obj


# ---- The HUD's view of the fight ---------------------------------------------------------------

# The health bar: anchored on the left edge with a margin, so it never touches the edge at any
# screen shape (anchor min, anchor max, size, offset, pivot).
HEALTH_BAR_PLACE = ((0, 0.86), (0, 0.86), (220, 20), (24, 0), (0, 0.5))


def reticle():
    """Four ticks round a gap that follows the gun's spread, with a dark edge; the centre stays
    the scene's."""
    return {"name": "Reticle",
            "components": [rect((0.5, 0.5), (0.5, 0.5), (120, 120)),
                           {"type": "Image", "color": [1, 1, 1, 0.95], "outlineWidth": 1,
                            "outlineColor": [0, 0, 0, 0.75], "catchesPresses": False},
                           {"type": "Crosshair", "weapons": WEAPON, "player": "Player"}]}


def combat_hud():
    """The numbers and flashes of the fight, under the crosshair canvas so they hide with it."""
    def overlay(name, components, anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0)):
        return {"name": name,
                "components": [rect(anchor_min, anchor_max, size),
                               {"type": "Image", "color": [1, 1, 1, 1], "catchesPresses": False}] + components}
    ammo_place = ((1, 0), (1, 0), (180, 48), (-24, 24), (1, 0))
    return [
        # Rounds in the magazine, bottom right with a margin; the reload prompt above them.
        {"name": "AmmoText",
         "components": [rect(*ammo_place),
                        {"type": "Label", "text": "", "fontSize": 34, "color": [1, 1, 1, 1]},
                        {"type": "AmmoReadout", "weapons": WEAPON, "prompt": "Canvas/Crosshair/ReloadPrompt"}]},
        {"name": "ReloadPrompt", "active": False,
         "components": [rect((1, 0), (1, 0), (260, 36), (-24, 76), (1, 0)),
                        {"type": "Label", "text": "", "fontSize": 24, "color": [1, 0.8, 0.3, 1]}]},
        # The health as a number beside the bar.
        {"name": "HealthText",
         "components": [rect((0, 0.86), (0, 0.86), (70, 30), (24 + 220 + 8, 0), (0, 0.5)),
                        {"type": "Label", "text": "100", "fontSize": 24, "color": [1, 1, 1, 1]},
                        {"type": "HealthReadout", "player": "Player"}]},
        # "+1" beside the kill counter for a moment after each kill.
        {"name": "KillConfirm",
         "components": [rect((0.08, 0.93), (0.08, 0.93), (60, 50), (140, 0)),
                        {"type": "Label", "text": "+1", "fontSize": 34, "color": [1, 0.85, 0.2, 1]},
                        {"type": "KillConfirmation"}]},
        # A hit on the player: the screen's edge flashes red, a mark on a ring points at the shooter.
        overlay("HitFlash", []),
        overlay("HitDirection", [], (0.5, 0.5), (0.5, 0.5), (300, 300)),
        {"name": "HitFeedback",
         "components": [{"type": "PlayerHitFeedback", "edgeFlash": "Canvas/Crosshair/HitFlash",
                         "directionMark": "Canvas/Crosshair/HitDirection"}]},
    ]


def fail_cause_label():
    """The fail panel's own line on how the level was lost, written by the level controller."""
    return label("FailCause", "", (0.5, 0.668), (700, 44), font=34, color=(1, 0.85, 0.3, 1))


def subtitle_line():
    """The allies' replies as one line of text low on the screen, shown by the ReplySubtitles on
    the canvas while a reply plays."""
    return {"name": "Subtitle", "active": False,
            "components": [rect((0.5, 0.2), (0.5, 0.2), (900, 48)),
                           {"type": "Label", "text": "", "fontSize": 30, "color": [1, 1, 0.85, 1]}]}


def scene():
    levels = [level_layout(n, target) for n, target in enumerate(KILL_TARGETS)]
    spawns = [spawn_point(n) for n in range(len(KILL_TARGETS))]

    hud = [
        label("KillCounter", "0/0", (0.08, 0.93), (220, 50), font=34),
        label("Countdown", "00 : 00", (0.5, 0.93), (260, 56), font=40),
        # The goal and the controls for the first seconds; the text comes from the level table.
        dict(label("MissionHint", "", (0.5, 0.34), (700, 50), font=36),
             components=label("MissionHint", "", (0.5, 0.34), (700, 50), font=36)["components"] +
             [{"type": "MissionHint", "showSeconds": 6}],
             children=[label("Controls", "", (0.5, 0.5), (1100, 36), position=(0, -44), font=22)]),
        {"name": "HealthBarBack", "components": [rect(*HEALTH_BAR_PLACE),
                                                 {"type": "Image", "color": [0.1, 0.1, 0.1, 0.8]}]},
        {"name": "HealthBar", "components": [rect(*HEALTH_BAR_PLACE),
                                             {"type": "Image", "color": [0.2, 0.85, 0.25, 1], "fillAmount": 1}]},
        {"name": "Crosshair", "components": [rect((0, 0), (1, 1), (0, 0))],
         "children": [
             # Shows round the reticle for a moment when a shot hits a soldier or an NPC; red
             # for a head shot. Drawn first, so the reticle stays on top of it.
             {"name": "HitMarker",
              "components": [rect((0.5, 0.5), (0.5, 0.5), (40, 40)),
                             {"type": "Image", "color": [1, 1, 1, 0.95], "outlineWidth": 1,
                              "catchesPresses": False},
                             {"type": "HitMarker", "gunFire": WEAPON, "showTime": 0.2,
                              "bodyColor": [1, 1, 1, 0.95], "headColor": [1, 0.2, 0.15, 0.95]}]},
             reticle(),
             {"name": "UseIcon", "active": False,
              "components": [rect((0.5, 0.5), (0.5, 0.5), (40, 40), position=(0, -40)),
                             {"type": "Image", "color": [0.3, 0.9, 0.4, 0.9]}]},
             # The gun in hand; a tap (or a click) takes the next gun carried.
             {"name": "GunNameButton",
              "components": [rect((0.5, 0.07), (0.5, 0.07), (240, 48)),
                             {"type": "Image", "color": [0.1, 0.12, 0.16, 0.6]},
                             {"type": "Button", "onClick": [{"target": WEAPON, "component": "WeaponSet",
                                                             "operation": "NextWeapon"}]}],
              "children": [{"name": "Text",
                            "components": [rect((0.5, 0.5), (0.5, 0.5), (240, 48)),
                                           {"type": "Label", "text": "", "fontSize": 26, "color": [1, 1, 1, 1]},
                                           {"type": "WeaponNameLabel", "weapons": WEAPON}]}]},
             {"name": "PauseButton",
              "components": [rect((0.96, 0.93), (0.96, 0.93), (72, 72)),
                             {"type": "Image", "color": [0.15, 0.2, 0.3, 0.9]},
                             {"type": "Button", "onClick": [binding("PauseGame")]}],
              # Esc is the pause input itself; the button only names it.
              "children": [label("Text", "II", (0.5, 0.5), (72, 72), position=(0, 8), font=32),
                           label("Key", "Esc", (0.5, 0.5), (72, 24), position=(0, -22), font=16)]}] + combat_hud()},
        minimap(),
        # Asks for the health reward, then for a rewarded video from the live ad manager.
        {"name": "WatchVideoButton",
         # Left-anchored with the health bar's margin, so it never touches the screen's edge.
         "components": [rect((0, 0.78), (0, 0.78), (220, 56), (24, 0), (0, 0.5)),
                        {"type": "Image", "color": [0.6, 0.2, 0.8, 0.95]},
                        scene_objects.ad_manager_call(),
                        {"type": "Button", "key": "H",
                         "onClick": [binding("ShowRewardedVideo"),
                                     scene_objects.ad_manager_call_binding("Canvas/WatchVideoButton")]}],
         "children": [label("Text", "+ HEALTH  [H]", (0.5, 0.5), (220, 56), font=24)]},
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
                         color=(1, 0.4, 0.3, 1), active=False),
                   fail_cause_label()]),
    ]

    hud.append(subtitle_line())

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
        "FailCauseText": "Canvas/FailPanel/FailCause",
    }

    return {"objects": [
        {"name": "SoundManager", "components": [
            {"type": "AudioSource", "clip": "sounds/music_loop.wav", "loop": True, "playOnAwake": True},
            {"type": "SoundManager", "BgSound": "SoundManager", "ButtonClickedSound": "sounds/click.wav"}]},
        scene_objects.ad_manager(),
        scene_objects.gpg_manager_object(),
        # The fights heard: shots, reloads, impacts, near misses, confirmations; ducks the music.
        {"name": "CombatSounds", "components": [{"type": "CombatSounds"}]},
        # A battle track by level, on the sound object's music source.
        {"name": "SceneMusic", "components": [{"type": "SceneMusic", "levelTracks": [
            "sounds/library/music_battle1.ogg", "sounds/library/music_battle2.ogg"]}]},
        {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "lightType": 0, "intensity": 1.1}]},
        scene_objects.sky_object(),
        {"name": "Env", "position": [0, -0.1, 0],
         "components": [{"type": "MeshRenderer", "shape": 0, "color": "#5A6B4A", "size": [120, 0.2, 120]},
                        level_box([120, 0.2, 120])]},
        {"name": CONTROLLER, "components": [controller]},
        # The NPCs' roll call: they register here when they start.
        {"name": "NPC Manager", "components": [{"type": "NPCRegistry"}]},
        {"name": "Levels", "children": levels},
        shot_effects(),
        {"name": "Spawnpoints", "children": spawns},
        player(),
        camera_rig(),
        {"name": "Canvas", "components": [rect((0, 0), (1, 1), (0, 0)),
                                          {"type": "ReplySubtitles", "line": "Canvas/Subtitle"}], "children": hud},
    ], "settings": {"navigation": NAVIGATION}}


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "content" / "scenes" / "ShootingAlly.json"
    out.write_text(json.dumps(scene(), indent=1) + "\n")


if __name__ == "__main__":
    main()

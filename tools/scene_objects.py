"""Scene objects that several scene generators place, written once here.

    import scene_objects
    objects.append(scene_objects.ad_manager())

Each function returns one object of a scene file as a JSON dict; a generator puts it among its
scene's root objects. The persistent singletons (the ad manager, the online games connection)
are placed in every scene that can be started directly: the first copy to come alive serves the
whole run, the copies other scenes bring along destroy themselves. Their configurations are the
per-build files they name, relative to the content folder.
"""

AD_CONFIG = "ads/ads.json"
# The sequence of rewarded videos, which the watch-video buttons ask for.
REWARDED_SEQUENCE = 2
# The online games configuration of this build.
PLAY_GAMES_CONFIG = "config/play_games.json"


def ad_manager():
    return {"name": "AdManager", "components": [{"type": "AdManager", "configFile": AD_CONFIG}]}


def ad_manager_call():
    """The component a control needs to reach the live ad manager (see ad_manager_call_binding)."""
    return {"type": "AdManagerCall"}


def ad_manager_call_binding(control_path, operation="ShowSequence", argument=REWARDED_SEQUENCE):
    """A binding for a control at control_path that carries ad_manager_call(): it calls the
    manager that AdManager::Instance returns at the press, not the scene's own copy, which may
    have destroyed itself as a duplicate."""
    return {"target": control_path, "component": "AdManagerCall", "operation": operation, "argument": argument}


def gpg_manager_object():
    """The online games connection: signs the player in when its scene starts."""
    return {"name": "GPGManager",
            "components": [{"type": "GPGManager", "ConfigFile": PLAY_GAMES_CONFIG}]}


# The daylight look: a sky from a pale hazy horizon to a deep blue zenith, and fog in the haze's
# colour so distant ground fades into it.
DAY_SKY = {"sky": True, "skyTop": "#3A6CB0", "skyHorizon": "#BCCEDD", "skyGround": "#8C9A8C", "sunSize": 1.6,
           "fog": True, "fogColor": "#B3C3D0", "fogStart": 60, "fogEnd": 320}


def sky_object(look=None, name="Sky"):
    """The scene's render settings with a sky (DAY_SKY unless another look is given)."""
    return {"name": name, "components": [dict({"type": "RenderSettings"}, **(look or DAY_SKY))]}

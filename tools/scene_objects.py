"""Scene objects that every scene generator of the game includes the same way.

    import scene_objects
    objects.append(scene_objects.ad_manager())

The ad manager's object: the first copy to come alive serves the whole run, the copies other
scenes bring along destroy themselves, so every scene that can be started directly holds one.
Its configuration is the per-build file it names, relative to the content folder.
"""

AD_CONFIG = "ads/ads.json"
# The sequence of rewarded videos, which the watch-video buttons ask for.
REWARDED_SEQUENCE = 2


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

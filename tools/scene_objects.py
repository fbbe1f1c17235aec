"""Scene objects that several scene generators place, written once here.

Each function returns one object of a scene file as a JSON dict; a generator puts it among its
scene's root objects. The persistent singletons are placed in every scene that can be started
directly: the first copy keeps itself across scene loads, later copies destroy themselves.
"""

# The online games configuration of this build, relative to the content folder.
PLAY_GAMES_CONFIG = "config/play_games.json"


def gpg_manager_object():
    """The online games connection: signs the player in when its scene starts."""
    return {"name": "GPGManager",
            "components": [{"type": "GPGManager", "ConfigFile": PLAY_GAMES_CONFIG}]}

"""The settings panel's objects, for every scene generator that offers the player's settings.

settings_panel(path) returns the panel object (inactive until opened) for a scene object at
`path` (its bindings name themselves by path); open_binding(path) is the binding a button uses to
open it. Left column: master volume, music volume, look sensitivity, field of view, each with
- and + buttons; right column: invert look, fullscreen, vsync as toggles, and the difficulty, stepped round
easy, normal, hard; BACK closes it. Every
button is 64 reference pixels high (of 720), a thumb-sized target.
"""

ROW_HEIGHT = 84
BUTTON = 64


def _rect(anchor, size, position):
    return {"type": "UiRect", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": [0.5, 0.5],
            "anchoredPosition": list(position), "size": list(size)}


def _label(name, text, size, position, font=26):
    return {"name": name, "components": [_rect((0.5, 0.5), size, position),
                                         {"type": "Label", "text": text, "fontSize": font, "color": [1, 1, 1, 1]}]}


def _button(name, text, path, operation, size, position):
    return {"name": name,
            "components": [_rect((0.5, 0.5), size, position),
                           {"type": "Image", "color": [0.15, 0.2, 0.3, 0.95]},
                           {"type": "Button", "onClick": [
                               {"target": path, "component": "SettingsPanel", "operation": operation}]}],
            "children": [_label("Text", text, size, (0, 0), font=30)] if text else []}


def open_binding(path):
    return {"target": path, "component": "SettingsPanel", "operation": "Open"}


def settings_panel(path, name="SettingsPanel"):
    steps = [("MasterVolume", "MASTER VOLUME", "MasterVolume"),
             ("MusicVolume", "MUSIC VOLUME", "MusicVolume"),
             ("Sensitivity", "LOOK SENSITIVITY", "Sensitivity"),
             ("FieldOfView", "FIELD OF VIEW", "FieldOfView")]
    toggles = [("InvertLook", "INVERT LOOK", "ToggleInvertLook"),
               ("Fullscreen", "FULLSCREEN", "ToggleFullscreen"),
               ("Vsync", "VSYNC", "ToggleVsync"),
               ("Difficulty", "DIFFICULTY", "NextDifficulty")]
    children = [_label("Title", "SETTINGS", (600, 80), (0, 270), font=52)]
    top = 160
    left, right = -300, 300
    for row, (key, title, operation) in enumerate(steps):
        y = top - row * ROW_HEIGHT
        children += [
            _label(key + "Name", title, (250, BUTTON), (left - 140, y), font=24),
            _button(key + "Down", "-", path, operation + "Down", (BUTTON, BUTTON), (left + 30, y)),
            _label(key + "Value", "", (110, BUTTON), (left + 122, y), font=28),
            _button(key + "Up", "+", path, operation + "Up", (BUTTON, BUTTON), (left + 214, y)),
        ]
    for row, (key, title, operation) in enumerate(toggles):
        y = top - row * ROW_HEIGHT
        children += [
            _label(key + "Name", title, (220, BUTTON), (right - 90, y), font=24),
            _button(key + "Toggle", "", path, operation, (150, BUTTON), (right + 130, y)),
            _label(key + "Value", "", (150, BUTTON), (right + 130, y), font=28),
        ]
    children.append(_button("BackButton", "BACK", path, "Close", (260, BUTTON), (0, top - 4 * ROW_HEIGHT - 20)))
    return {"name": name, "active": False,
            "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                            "anchoredPosition": [0, 0], "size": [0, 0]},
                           {"type": "Image", "color": [0.05, 0.06, 0.08, 0.96]},
                           {"type": "SettingsPanel"}],
            "children": children}

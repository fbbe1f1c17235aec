"""The settings panel's objects, for every scene generator that offers the player's settings.

settings_panel(path) returns the panel object (inactive until opened) for a scene object at
`path` (its bindings name themselves by path); open_binding(path) is the binding a button uses to
open it. In sections: sound, look and play on the left (master volume, music volume, look sensitivity,
field of view, each with - and + buttons, and the difficulty stepped round easy, normal, hard), display on the right (invert look, fullscreen, vsync, the map's north up,
subtitles as toggles), graphics in a row below (the preset stepped in turn, shadows, render scale); BACK closes
it. Every
button is 64 reference pixels high (of 720), a thumb-sized target.
"""

ROW_HEIGHT = 76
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


def _section(name, text, position, size=(420, 40)):
    return _label(name, text, size, position, font=22)


def settings_panel(path, name="SettingsPanel"):
    steps = [("MasterVolume", "MASTER VOLUME", "MasterVolume"),
             ("MusicVolume", "MUSIC VOLUME", "MusicVolume"),
             ("Sensitivity", "LOOK SENSITIVITY", "Sensitivity"),
             ("FieldOfView", "FIELD OF VIEW", "FieldOfView")]
    toggles = [("InvertLook", "INVERT LOOK", "ToggleInvertLook"),
               ("Fullscreen", "FULLSCREEN", "ToggleFullscreen"),
               ("Vsync", "VSYNC", "ToggleVsync"),
               ("MinimapNorthUp", "MAP NORTH UP", "ToggleMinimapNorthUp"),
               ("Subtitles", "SUBTITLES", "ToggleSubtitles")]
    children = [_label("Title", "SETTINGS", (600, 80), (0, 285), font=52)]
    top = 165
    left, right = -300, 300
    children += [_section("SoundSection", "SOUND, LOOK AND PLAY", (left, top + 60)),
                 _section("DisplaySection", "DISPLAY", (right, top + 60))]
    for row, (key, title, operation) in enumerate(steps):
        y = top - row * ROW_HEIGHT
        children += [
            _label(key + "Name", title, (250, BUTTON), (left - 140, y), font=24),
            _button(key + "Down", "-", path, operation + "Down", (BUTTON, BUTTON), (left + 30, y)),
            _label(key + "Value", "", (110, BUTTON), (left + 122, y), font=28),
            _button(key + "Up", "+", path, operation + "Up", (BUTTON, BUTTON), (left + 214, y)),
        ]
    # The difficulty under the steps, one button stepping round easy, normal, hard.
    y = top - len(steps) * ROW_HEIGHT
    children += [
        _label("DifficultyName", "DIFFICULTY", (250, BUTTON), (left - 140, y), font=24),
        _button("DifficultyToggle", "", path, "NextDifficulty", (248, BUTTON), (left + 122, y)),
        _label("DifficultyValue", "", (248, BUTTON), (left + 122, y), font=28),
    ]
    for row, (key, title, operation) in enumerate(toggles):
        y = top - row * ROW_HEIGHT
        children += [
            _label(key + "Name", title, (220, BUTTON), (right - 90, y), font=24),
            _button(key + "Toggle", "", path, operation, (150, BUTTON), (right + 130, y)),
            _label(key + "Value", "", (150, BUTTON), (right + 130, y), font=28),
        ]
    # Graphics: one row under both columns.
    graphics = -255
    children += [
        _section("GraphicsSection", "GRAPHICS", (0, graphics + 62), size=(600, 40)),
        _label("GraphicsPresetName", "PRESET", (160, BUTTON), (-520, graphics), font=24),
        _button("GraphicsPresetToggle", "", path, "NextGraphicsPreset", (170, BUTTON), (-370, graphics)),
        _label("GraphicsPresetValue", "", (170, BUTTON), (-370, graphics), font=28),
        _label("ShadowsName", "SHADOWS", (160, BUTTON), (-190, graphics), font=24),
        _button("ShadowsToggle", "", path, "ToggleShadows", (120, BUTTON), (-40, graphics)),
        _label("ShadowsValue", "", (120, BUTTON), (-40, graphics), font=28),
        _label("RenderScaleName", "RENDER SCALE", (200, BUTTON), (150, graphics), font=24),
        _button("RenderScaleDown", "-", path, "RenderScaleDown", (BUTTON, BUTTON), (290, graphics)),
        _label("RenderScaleValue", "", (110, BUTTON), (380, graphics), font=28),
        _button("RenderScaleUp", "+", path, "RenderScaleUp", (BUTTON, BUTTON), (470, graphics)),
    ]
    children.append(_button("BackButton", "BACK", path, "Close", (260, BUTTON), (0, -322)))
    # Translucent: the panel it opened from shows dimmed behind it.
    return {"name": name, "active": False,
            "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                            "anchoredPosition": [0, 0], "size": [0, 0]},
                           {"type": "Image", "color": [0.03, 0.04, 0.06, 0.92]},
                           {"type": "SettingsPanel"}],
            "children": children}

#!/usr/bin/env python3
"""The game's recorded sounds (and the places' props, tools/obj_models.py), drawn from Debian
packages.

Two jobs:
  sound_library.py manifest   rewrites content/third_party.json and THIRD_PARTY.md from the
                              choice below and the package's copyright file (run after changing
                              the choice; both outputs are committed).
  sound_library.py build OUT  the build's content step: takes every file the manifest names out of
                              its installed package, applies the edit the row records, and writes
                              it under OUT (OUT/sounds/library/..., OUT/models/library/...). Exits 0
                              and says so once when a package is not installed: the game then uses
                              generated sounds, or boxes for the props.

Only files whose licence lets the game ship them are taken; the licence is read per file from the
package's copyright file, never assumed.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import obj_models  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MANIFEST = os.path.join(ROOT, "content", "third_party.json")
CREDITS = os.path.join(ROOT, "THIRD_PARTY.md")

ALLOWED_LICENCES = ["CC0-1.0", "public-domain", "CC-BY-3.0", "CC-BY-4.0", "CC-BY-SA-3.0", "CC-BY-SA-4.0",
                    "MIT", "BSD-2-Clause", "BSD-3-Clause", "OFL-1.1"]

# The packages drawn from: where their files sit once installed.
PACKAGES = {
    "ufoai-sound": {"archive": "/usr/share/games/ufoai/base/0snd.pk3",
                    "copyright": "/usr/share/doc/ufoai-sound/copyright",
                    "prefix": "base/"},
    # A General MIDI bank our own scores (tools/make_music.py) are rendered with.
    "fluidr3mono-gm-soundfont": {"archive": "/usr/share/fluidr3mono-gm-soundfont/FluidR3Mono_GM.sf3",
                                 "copyright": "/usr/share/doc/fluidr3mono-gm-soundfont/copyright"},
    # Props: free models, converted to glTF.
    obj_models.PACKAGE: {"archive": obj_models.ARCHIVE, "copyright": obj_models.COPYRIGHT},
}

# Music: our scores rendered through the bank, then levelled (sox gain, dB) so the music sits
# under the voices and the guns.
MUSIC = {"music_menu.ogg": 3, "music_battle1.ogg": -2.5, "music_battle2.ogg": -2.5}
MUSIC_AUTHOR = "Squadfire developers (score); Fluid R3 Mono GM bank: Michael Cowgill, Frank Wen and contributors"

# Our file (under sounds/library/) -> (package, file in the package, edit). An edit is a list of
# sox effects (the file is then "changed"); None keeps the recording byte for byte.
SOUNDS = {
    # One file per weapon kind.
    "fire_pistol.ogg": ("ufoai-sound", "sound/weapons/bullet-pistol.ogg", None),
    "fire_rifle.ogg": ("ufoai-sound", "sound/weapons/bullet-rifle.ogg", None),
    "fire_carbine.ogg": ("ufoai-sound", "sound/weapons/bullet-rifle-1x.ogg", None),
    "fire_smg.ogg": ("ufoai-sound", "sound/weapons/bullet-smg-1x.ogg", None),
    # A suppressed report: the same kind of gun, its crack low-passed and quieter.
    "fire_silenced.ogg": ("ufoai-sound", "sound/weapons/bullet-smg.ogg",
                          ["gain", "-4", "lowpass", "1400", "fade", "0", "0.6", "0.2"]),
    "fire_shotgun.ogg": ("ufoai-sound", "sound/weapons/bullet-shotgun.ogg", None),
    "fire_marksman.ogg": ("ufoai-sound", "sound/weapons/bullet-bolter.ogg", None),
    # The recording is a burst of five: the first shot alone, so each shot plays one.
    "fire_machinegun.ogg": ("ufoai-sound", "sound/weapons/bullet-hmg-5x.ogg",
                            ["trim", "0", "0.22", "fade", "0", "0.22", "0.06"]),
    "fire_sniper.ogg": ("ufoai-sound", "sound/weapons/bullet-sniper.ogg", None),
    "knife_swing.ogg": ("ufoai-sound", "sound/weapons/melee-swoosh.ogg", None),
    "knife_stab.ogg": ("ufoai-sound", "sound/impact/knife-bodyimpact.ogg", None),
    # Gunfire far off: the high end gone, as air takes it.
    "fire_distant.ogg": ("ufoai-sound", "sound/weapons/bullet-rifle-3x.ogg",
                         ["gain", "-3", "lowpass", "700", "lowpass", "700"]),
    # The crack of a round passing close: the sniper's first instant, its thump cut away.
    "near_miss.ogg": ("ufoai-sound", "sound/weapons/bullet-sniper.ogg",
                      ["gain", "-3", "trim", "0", "0.14", "highpass", "1800", "fade", "0", "0.14", "0.08"]),
    "reload_rifle.ogg": ("ufoai-sound", "sound/weapons/reload-rifle.ogg", None),
    "reload_pistol.ogg": ("ufoai-sound", "sound/weapons/reload-pistol.ogg", None),
    "reload_smg.ogg": ("ufoai-sound", "sound/weapons/reload-smg.ogg", None),
    "reload_shotgun.ogg": ("ufoai-sound", "sound/weapons/reload-shotgun.ogg", None),
    "reload_sniper.ogg": ("ufoai-sound", "sound/weapons/reload-sniper.ogg", None),
    "empty_click.ogg": ("ufoai-sound", "sound/ui/click_down.ogg", None),
    "hit_confirm.ogg": ("ufoai-sound", "sound/ui/click2.ogg", None),
    "kill_confirm.ogg": ("ufoai-sound", "sound/ui/beep2.ogg", None),
    "player_hurt.ogg": ("ufoai-sound", "sound/soldiers/malehurt01.ogg", None),
    # Bullet impacts by surface.
    "impact_ground.ogg": ("ufoai-sound", "sound/impact/nail-impact.ogg", None),
    "impact_concrete.ogg": ("ufoai-sound", "sound/impact/bullet-impact.ogg", None),
    "impact_metal.ogg": ("ufoai-sound", "sound/impact/knife-impact.ogg", None),
    "impact_wood.ogg": ("ufoai-sound", "sound/misc/breakwood02.ogg", ["trim", "0", "0.5", "fade", "0", "0.5", "0.2"]),
    "impact_flesh.ogg": ("ufoai-sound", "sound/impact/bullet-bodyimpact.ogg", None),
    # Ambience beds, one per level theme.
    "ambience_open.ogg": ("ufoai-sound", "sound/ambience/arcticwind.ogg", None),
    "ambience_town.ogg": ("ufoai-sound", "sound/ambience/sand-city.ogg", None),
    "ambience_industrial.ogg": ("ufoai-sound", "sound/ambience/wind_turbine.ogg", None),
    "ambience_water.ogg": ("ufoai-sound", "sound/ambience/water01.ogg", None),
}
# Footsteps: four of each surface kind (the package has no freely licensed steps on metal, so
# metal floors use the hard tile steps).
STEP_SOURCES = {"ground": "dirt", "grass": "grass", "concrete": "stone", "wood": "wood", "metal": "tile"}
for _surface, _source in STEP_SOURCES.items():
    for _i in range(1, 5):
        SOUNDS["step_%s_%d.ogg" % (_surface, _i)] = ("ufoai-sound", "sound/footsteps/%s%d.ogg" % (_source, _i), None)


def package_version(package):
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True,
                             check=False)
    except FileNotFoundError:
        return None
    return out.stdout.strip() if out.returncode == 0 and out.stdout.strip() else None


def read_copyright(path):
    """File -> (licence, authors) from a machine-readable Debian copyright file. The last stanza
    naming a file (or a pattern covering it) wins, as the format says."""
    stanzas = []
    text = open(path, encoding="utf-8").read()
    for block in re.split(r"\n\s*\n", text):
        files = re.search(r"^Files:(.*?)(?=^\S)", block + "\nX", re.M | re.S)
        licence = re.search(r"^License: *(\S+)", block, re.M)
        if not files or not licence:
            continue
        holders = re.search(r"^Copyright:(.*?)(?=^\S)", block + "\nX", re.M | re.S)
        authors = [" ".join(line.split()) for line in (holders.group(1).splitlines() if holders else [])]
        unique = list(dict.fromkeys(a for a in authors if a))
        stanzas.append((files.group(1).split(), licence.group(1), unique))
    return stanzas


def licence_of(stanzas, path):
    import fnmatch
    found = None
    for patterns, licence, authors in stanzas:
        if any(fnmatch.fnmatchcase(path, p) for p in patterns):
            found = (licence, authors)
    return found


def bank_licence(package):
    """The bank's copyright file is prose, not the machine-readable format: its own licence line
    is read."""
    text = open(PACKAGES[package]["copyright"], encoding="utf-8").read()
    if "Fluid (R3) Mono GM soundfont (MIT)" not in text or "Permission is hereby granted, free of charge" not in text:
        sys.exit("sound_library: %s no longer says the bank is under the MIT licence" % PACKAGES[package]["copyright"])
    return "MIT"


def write_manifest():
    rows = []
    bank = "fluidr3mono-gm-soundfont"
    bank_version = package_version(bank)
    if bank_version is None:
        sys.exit("sound_library: %s is not installed; run tools/setup first" % bank)
    for name in sorted(MUSIC):
        rows.append({"file": "sounds/library/" + name, "package": bank, "version": bank_version,
                     "source": "tools/make_music.py %s, rendered with FluidR3Mono_GM.sf3" % name[:-4],
                     "author": MUSIC_AUTHOR, "licence": bank_licence(bank),
                     "changed": "render fluidsynth; reverb tail folded into the start; sox gain %g" % MUSIC[name]})
    for name in sorted(SOUNDS):
        package, member, edit = SOUNDS[name]
        info = PACKAGES[package]
        version = package_version(package)
        if version is None or not os.path.exists(info["copyright"]):
            sys.exit("sound_library: %s is not installed; run tools/setup first" % package)
        found = licence_of(read_copyright(info["copyright"]), info["prefix"] + member)
        if found is None:
            sys.exit("sound_library: %s names no licence for %s" % (info["copyright"], member))
        licence, authors = found
        if licence not in ALLOWED_LICENCES:
            sys.exit("sound_library: %s of %s is %s, which the game may not ship" % (member, package, licence))
        rows.append({"file": "sounds/library/" + name, "package": package, "version": version, "source": member,
                     "author": "; ".join(authors), "licence": licence,
                     "changed": ("sox " + " ".join(edit)) if edit else "no"})
    models = obj_models.PACKAGE
    models_version = package_version(models)
    if models_version is None or not os.path.exists(obj_models.COPYRIGHT):
        sys.exit("sound_library: %s is not installed; run tools/setup first" % models)
    stanzas = read_copyright(obj_models.COPYRIGHT)
    rows += obj_models.manifest_rows(models_version, lambda path: licence_of(stanzas, path), ALLOWED_LICENCES)
    with open(MANIFEST, "w", encoding="utf-8") as out:
        json.dump({"files": rows}, out, indent=1)
        out.write("\n")
    lines = ["# Third-party content", "",
             "Files the build takes from Debian packages and ships with the game, one row each. The",
             "list is written by `tools/sound_library.py manifest` from `content/third_party.json`;",
             "`CC-BY-SA` files stay under their licence, edited copies included.", "",
             "The browser build also ships the UI font in its data file: DejaVuSans.ttf from",
             "fonts-dejavu-core (%s), by Bitstream, Inc. and the DejaVu authors, under the Bitstream" % package_version("fonts-dejavu-core"),
             "Vera font licence (free to copy, bundle and redistribute), unchanged.", "",
             "The props' models are CC0 (BlendSwap-CC-0 library of sweethome3d-furniture): no credit",
             "is required; their authors are named here all the same.", "",
             "| File | Source (package, version: file) | Author | Licence | Changed |", "|---|---|---|---|---|"]
    for row in rows:
        lines.append("| %s | %s %s: %s | %s | %s | %s |" % (row["file"], row["package"], row["version"], row["source"],
                                                         row["author"], row["licence"], row["changed"]))
    with open(CREDITS, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


def build(out_dir):
    rows = json.load(open(MANIFEST, encoding="utf-8"))["files"]
    models = [row for row in rows if row["package"] == obj_models.PACKAGE]
    rows = [row for row in rows if row not in models]
    if models and not os.path.exists(obj_models.ARCHIVE):
        print("sound_library: %s not installed: the props are drawn as boxes (tools/setup installs it)"
              % obj_models.PACKAGE)
    elif models:
        obj_models.build(models, out_dir, write_if_changed)
    missing = sorted({row["package"] for row in rows if not os.path.exists(PACKAGES[row["package"]]["archive"])})
    if missing:
        print("sound_library: %s not installed: the game uses generated sounds (tools/setup installs them)"
              % ", ".join(missing))
        return 0
    sox = shutil.which("sox")
    archives = {}
    music = [row for row in rows if row["changed"].startswith("render ")]
    if music:
        render_music(music, out_dir, sox)
    for row in rows:
        if row in music:
            continue
        target = os.path.join(out_dir, row["file"])
        os.makedirs(os.path.dirname(target), exist_ok=True)
        package = PACKAGES[row["package"]]
        archive = archives.setdefault(row["package"], zipfile.ZipFile(package["archive"]))
        data = archive.read(row["source"])
        if row["changed"] == "no":
            write_if_changed(target, data)
            continue
        if not sox:
            sys.exit("sound_library: sox is needed to make %s (tools/setup installs it)" % row["file"])
        effects = row["changed"].split()[1:]
        with tempfile.TemporaryDirectory() as tmp:
            source = os.path.join(tmp, "in.ogg")
            made = os.path.join(tmp, "out.ogg")
            open(source, "wb").write(data)
            subprocess.run([sox, "-V1", source, made] + effects, check=True)
            write_if_changed(target, open(made, "rb").read())
    shutil.copyfile(MANIFEST, os.path.join(out_dir, "third_party.json"))
    return 0


def render_music(rows, out_dir, sox):
    fluidsynth = shutil.which("fluidsynth")
    if not fluidsynth or not sox:
        sys.exit("sound_library: fluidsynth and sox are needed to render the music (tools/setup installs them)")
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import make_music
    bank = PACKAGES[rows[0]["package"]]["archive"]
    with tempfile.TemporaryDirectory() as tmp:
        scores = make_music.write_all(tmp)
        for row in rows:
            name = os.path.basename(row["file"])[:-4]
            midi, seconds = scores[name]
            gain = row["changed"].split("sox gain ")[1]
            raw, head, tail, folded = (os.path.join(tmp, name + suffix) for suffix in
                                       (".wav", "_head.wav", "_tail.wav", "_folded.wav"))
            subprocess.run([fluidsynth, "-ni", "-q", "-g", "0.6", "-r", "44100", "-F", raw, bank, midi], check=True,
                           stdout=subprocess.DEVNULL)
            # What rings past the score's end (reverb, release) is laid over its start, so the
            # track loops whole without a click or a cut tail.
            subprocess.run([sox, "-V1", raw, head, "trim", "0", "%.6f" % seconds], check=True)
            subprocess.run([sox, "-V1", raw, tail, "trim", "%.6f" % seconds], check=True)
            subprocess.run([sox, "-V1", "-m", "-v", "1", head, "-v", "1", tail, folded], check=True)
            made = os.path.join(tmp, name + ".ogg")
            subprocess.run([sox, "-V1", folded, "-C", "4", made, "gain", gain], check=True)
            target = os.path.join(out_dir, row["file"])
            os.makedirs(os.path.dirname(target), exist_ok=True)
            write_if_changed(target, open(made, "rb").read())


def write_if_changed(path, data):
    if os.path.exists(path) and open(path, "rb").read() == data:
        return
    open(path, "wb").write(data)


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "manifest":
        write_manifest()
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "build":
        return build(sys.argv[2])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())

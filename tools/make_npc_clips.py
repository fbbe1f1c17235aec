#!/usr/bin/env python3
"""Writes the NPCs' sound clips into content/sounds/ as npc_*.wav: spoken replies, taunts, alerts and the
joke (speech from espeak-ng), and synthesised footsteps and a rifle shot. Short mono 16-bit WAV
files; the ones it writes are committed, so the build never runs this. Run it by hand after
changing a line below (it needs espeak-ng):

    tools/make_npc_clips.py [output folder]
"""

import math
import pathlib
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050

# What the NPCs say, by clip name. The voice is varied per kind so allies and enemies differ.
ALLY_VOICE = ["-v", "en-us+m3", "-s", "165", "-p", "45"]
ENEMY_VOICE = ["-v", "en-gb+m7", "-s", "175", "-p", "30"]
SPEECH = {
    "follow1": (ALLY_VOICE, "Right behind you."),
    "follow2": (ALLY_VOICE, "On my way."),
    "stay1": (ALLY_VOICE, "Holding here."),
    "stay2": (ALLY_VOICE, "I'll stay put."),
    "moveto1": (ALLY_VOICE, "Moving."),
    "moveto2": (ALLY_VOICE, "Going there now."),
    "joke1": (ALLY_VOICE, "Why did the sniper bring a ladder? He heard the high ground was worth it."),
    "joke2": (ALLY_VOICE, "I told the sergeant a joke about camouflage. He never saw it coming."),
    "taunt1": (ENEMY_VOICE, "Come out!"),
    "taunt2": (ENEMY_VOICE, "You can't hide!"),
    "taunt3": (ENEMY_VOICE, "Over here!"),
    "alert1": (ENEMY_VOICE, "Contact!"),
    "alert2": (ENEMY_VOICE, "Enemy spotted!"),
}


def write_wav(path, samples, rate=RATE):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples))


def read_mono(path):
    """The samples of a 16-bit WAV in [-1, 1], the first channel only, and its rate."""
    with wave.open(str(path), "rb") as src:
        channels, width, rate = src.getnchannels(), src.getsampwidth(), src.getframerate()
        frames = src.readframes(src.getnframes())
    if width != 2:
        raise SystemExit("espeak-ng wrote %d-byte samples; 16-bit expected" % width)
    values = struct.unpack("<%dh" % (len(frames) // 2), frames)
    return [v / 32768.0 for v in values[::channels]], rate


def speak(voice, text, path):
    if not shutil.which("espeak-ng"):
        raise SystemExit("make_npc_clips: espeak-ng is not installed (apt-get install espeak-ng)")
    with tempfile.TemporaryDirectory() as tmp:
        raw = pathlib.Path(tmp) / "raw.wav"
        subprocess.run(["espeak-ng", *voice, "-w", str(raw), text], check=True)
        samples, rate = read_mono(raw)
    # Trim the silence espeak leaves at both ends, keeping a few milliseconds.
    loud = [i for i, s in enumerate(samples) if abs(s) > 0.01]
    if loud:
        pad = int(0.02 * rate)
        samples = samples[max(0, loud[0] - pad):loud[-1] + pad]
    write_wav(path, samples, rate)


def footstep(seed):
    """A boot on gravel: a short burst of noise through a falling low-pass, with a soft thump."""
    rng = random.Random(seed)
    length = int(0.14 * RATE)
    out, smooth = [], 0.0
    for i in range(length):
        t = i / RATE
        envelope = math.exp(-t * 38)
        cutoff = 0.35 * math.exp(-t * 12) + 0.05
        smooth += cutoff * (rng.uniform(-1, 1) - smooth)
        thump = 0.5 * math.sin(2 * math.pi * 70 * t) * math.exp(-t * 60)
        out.append(0.7 * envelope * (1.6 * smooth) + thump)
    return out


def shot():
    """A rifle shot: a crack of white noise, a low boom and a fading tail."""
    rng = random.Random(7)
    length = int(0.45 * RATE)
    out, smooth = [], 0.0
    for i in range(length):
        t = i / RATE
        crack = rng.uniform(-1, 1) * math.exp(-t * 55)
        smooth += 0.08 * (rng.uniform(-1, 1) - smooth)
        tail = 2.5 * smooth * math.exp(-t * 9)
        boom = 0.6 * math.sin(2 * math.pi * 55 * t) * math.exp(-t * 14)
        out.append(0.8 * (0.7 * crack + tail + boom))
    return out


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "content" / "sounds"
    folder.mkdir(parents=True, exist_ok=True)
    for name, (voice, text) in SPEECH.items():
        speak(voice, text, folder / ("npc_" + name + ".wav"))
    for n in range(1, 4):
        write_wav(folder / ("npc_step%d.wav" % n), footstep(n))
    write_wav(folder / "npc_shot.wav", shot())


if __name__ == "__main__":
    main()

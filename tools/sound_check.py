#!/usr/bin/env python3
"""Listens to a mission: records the bot's level-7 mission through OpenAL Soft's wave-file
writer and checks the recording against the sounds the game logged.

  sound_check.py SQUADFIRE WORK_DIR     runs `SQUADFIRE --autoplay --sound --level 7` with its
                                        output going to WORK_DIR/mission.wav, then checks it
  sound_check.py --check WAV LOG        checks a recording already made

Passes when there is energy at every logged shot (within earshot) and every one of the player's
steps, and the music sounds under the rest; prints each miss and exits 1 otherwise.
"""

import math
import os
import re
import struct
import subprocess
import sys

WINDOW = 0.15        # seconds of the recording read for one logged sound
SHOT_RANGE = 60.0    # metres: a shot logged farther off plays as distant fire, not checked here
STEP_RANGE = 2.5     # metres from the ear: the player's own steps


def read_wav(path):
    """Mono samples (the channels averaged) and the rate of a PCM-16 or float-32 WAV file. The
    writer's header may still give sizes of 0 when read while it runs: data runs to the end."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit("%s: not a WAV file" % path)
    offset, fmt, samples = 12, None, None
    while offset + 8 <= len(data):
        tag, size = data[offset:offset + 4], struct.unpack("<I", data[offset + 4:offset + 8])[0]
        body = offset + 8
        if tag == b"fmt ":
            code, channels, rate = struct.unpack("<HHI", data[body:body + 8])
            bits = struct.unpack("<H", data[body + 14:body + 16])[0]
            if code == 0xFFFE:
                code = struct.unpack("<H", data[body + 24:body + 26])[0]
            fmt = (code, channels, rate, bits)
        elif tag == b"data":
            end = len(data) if size == 0 or body + size > len(data) else body + size
            samples = data[body:end]
            break
        offset = body + size + (size & 1)
    if fmt is None or samples is None:
        sys.exit("%s: no format or no data" % path)
    code, channels, rate, bits = fmt
    if code == 3 and bits == 32:
        count = len(samples) // 4
        values = struct.unpack("<%df" % count, samples[:count * 4])
    elif code == 1 and bits == 16:
        count = len(samples) // 2
        values = [v / 32768.0 for v in struct.unpack("<%dh" % count, samples[:count * 2])]
    else:
        sys.exit("%s: format %d with %d bits is not read here" % (path, code, bits))
    frames = len(values) // channels
    mono = [sum(values[i * channels:(i + 1) * channels]) / channels for i in range(frames)]
    return mono, rate


def rms(mono, rate, start, length):
    a = max(0, int(start * rate))
    b = min(len(mono), int((start + length) * rate))
    if b <= a:
        return 0.0
    return math.sqrt(sum(x * x for x in mono[a:b]) / (b - a))


def high(mono):
    """The signal's changes sample to sample: a crude high-pass that keeps a step's crunch and
    drops most of the music's body."""
    return [0.0] + [mono[i] - mono[i - 1] for i in range(1, len(mono))]


def read_log(path):
    sounds = []
    for line in open(path, encoding="utf-8"):
        m = re.match(r"sound t=([0-9.]+) slot=(\S+) distance=([0-9.]+)", line)
        if m:
            sounds.append((float(m.group(1)), m.group(2), float(m.group(3))))
    return sounds


def check(wav, log):
    mono, rate = read_wav(wav)
    crunch = high(mono)
    sounds = read_log(log)
    length = len(mono) / rate
    misses = []
    shots = [s for s in sounds if s[1].startswith("fire_") and s[2] <= SHOT_RANGE and s[0] + WINDOW < length]
    steps = [s for s in sounds if s[1].startswith("step_") and s[2] <= STEP_RANGE and s[0] + WINDOW < length]
    if not shots or not steps:
        misses.append("the log has %d shots and %d of the player's steps; the mission should have both"
                      % (len(shots), len(steps)))
    # The level under the sounds: the median of the recording's windows.
    levels = sorted(rms(mono, rate, t * WINDOW, WINDOW) for t in range(int(length / WINDOW)))
    median = levels[len(levels) // 2] if levels else 0.0
    for t, slot, distance in shots:
        heard = rms(mono, rate, t - 0.02, WINDOW)
        # A shot within earshot stands well above the music and the steps.
        if heard < 2.0 * median:
            misses.append("shot %s at %.3f s (%.0f m): %.4f, under twice the recording's median %.4f"
                          % (slot, t, distance, heard, median))
    busy = [t for t, _, _ in sounds]
    louder = [t for t, slot, _ in sounds if not slot.startswith("step_")]
    for t, slot, distance in steps:
        # A step is soft: it must lift the level over the moment before it, so steps right after
        # a louder sound (a shot, a voice) are not judged.
        if any(-0.1 < t - other < 0.6 for other in louder):
            continue
        # Its onset: the crunch just after the logged time against just before it (a step's
        # attack is sharp; the previous step's tail and the music change slowly).
        heard = max(rms(crunch, rate, t + d, 0.04) for d in (-0.02, 0.0, 0.02, 0.04))
        before = rms(crunch, rate, t - 0.1, 0.06)
        if heard < 1.5 * before or heard < 1e-4:
            misses.append("step %s at %.3f s: %.4f against %.4f just before" % (slot, t, heard, before))
    # Music everywhere: the quiet windows (no logged sound near) still carry sound.
    quiet = [w * WINDOW for w in range(int(length / WINDOW))
             if all(abs(w * WINDOW - t) > 0.6 for t in busy) and w * WINDOW > 0.5]
    silent = [t for t in quiet if rms(mono, rate, t, WINDOW) < 0.003]
    if len(silent) > 0.1 * max(1, len(quiet)):
        misses.append("%d of %d quiet windows are silent (no music under them), first at %.2f s"
                      % (len(silent), len(quiet), silent[0]))
    print("sound_check: %.1f s recorded, %d shots and %d steps checked, %d quiet windows, median level %.4f"
          % (length, len(shots), len(steps), len(quiet), median))
    for miss in misses:
        print("sound_check: " + miss)
    return 1 if misses else 0


def run(squadfire, work):
    os.makedirs(work, exist_ok=True)
    wav = os.path.join(work, "mission.wav")
    log = os.path.join(work, "mission.log")
    conf = os.path.join(work, "alsoft.conf")
    with open(conf, "w") as out:
        out.write("[wave]\nfile = %s\n" % wav)
    env = dict(os.environ, ALSOFT_DRIVERS="wave", ALSOFT_CONF=conf)
    env.pop("DISPLAY", None)
    with open(log, "w") as out:
        # Level 7: the first levels' soldiers stand so near that the bot fights them from the
        # spawn with hardly a step; here it walks to the far side's rows between its fights, so
        # the recording holds both shots and a few dozen of the player's steps.
        done = subprocess.run([squadfire, "--autoplay", "--sound", "--level", "7", "--seed", "3", "--headless",
                               "--data-dir", os.path.join(work, "data")], env=env, stdout=out, timeout=600)
    if done.returncode != 0:
        print("sound_check: the mission exited with %d" % done.returncode)
        return 1
    return check(wav, log)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--check":
        return check(sys.argv[2], sys.argv[3])
    if len(sys.argv) == 3:
        return run(sys.argv[1], sys.argv[2])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The game's music, as scores of our own written to Standard MIDI files.

The content step (tools/sound_library.py build) renders each with fluidsynth through the Fluid R3
Mono General MIDI bank (MIT) into an Ogg file: a calm menu track and two battle tracks of a few
minutes each, every one ending where it can loop back to its start.

  make_music.py OUT_DIR    writes OUT_DIR/<track>.mid for every track
"""

import os
import random
import struct
import sys

TICKS = 480  # per beat

# General MIDI programs and drum keys used below.
PIANO, HARP, STRINGS, SLOW_STRINGS, PIZZICATO, TIMPANI = 0, 46, 48, 49, 45, 47
FINGERED_BASS, SYNTH_BASS = 33, 38
FRENCH_HORN, BRASS, TRUMPET = 60, 61, 56
WARM_PAD, CHOIR, TAIKO = 89, 52, 116
KICK, SNARE, CLOSED_HAT, OPEN_HAT, CRASH, LOW_TOM, HIGH_TOM, RIDE = 36, 38, 42, 46, 49, 45, 50, 51
DRUMS = 9

NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def pitch(name, octave):
    """A note name ("C", "F#", "Bb") in an octave (middle C is C4 = 60)."""
    value = NOTE[name[0]] + (1 if "#" in name else 0) - (1 if "b" in name[1:] else 0)
    return 12 * (octave + 1) + value


def minor_chord(root, octave):
    r = pitch(root, octave)
    return [r, r + 3, r + 7]


def major_chord(root, octave):
    r = pitch(root, octave)
    return [r, r + 4, r + 7]


def chord(symbol, octave):
    """"Am", "F", "C#m"..."""
    if symbol.endswith("m"):
        return minor_chord(symbol[:-1], octave)
    return major_chord(symbol, octave)


class Score:
    def __init__(self, bpm):
        self.bpm = bpm
        self.events = []  # (tick, order, bytes)
        self.programs = {}

    def program(self, channel, program):
        self.programs[channel] = program

    def note(self, channel, key, start_beats, length_beats, velocity):
        if not 0 <= key <= 127:
            return
        velocity = max(1, min(127, int(velocity)))
        on = int(round(start_beats * TICKS))
        off = on + max(1, int(round(length_beats * TICKS)) - 4)
        self.events.append((on, 1, bytes([0x90 | channel, key, velocity])))
        self.events.append((off, 0, bytes([0x80 | channel, key, 0])))

    def control(self, channel, number, value, at_beats=0):
        self.events.append((int(at_beats * TICKS), 0, bytes([0xB0 | channel, number, value])))

    def write(self, path, end_beats):
        head = [(0, -1, b"\xff\x51\x03" + struct.pack(">I", int(60_000_000 / self.bpm))[1:])]
        for channel, program in sorted(self.programs.items()):
            head.append((0, -1, bytes([0xC0 | channel, program])))
            head.append((0, -1, bytes([0xB0 | channel, 91, 40])))  # a little reverb on every part
        # Notes still ringing at the end are cut there, and the track ends on the bar line, so the
        # loop point keeps the beat.
        end = int(end_beats * TICKS)
        events = [(min(tick, end), order, data) for tick, order, data in self.events]
        tail = [(end, 2, b"\xff\x2f\x00")]
        track = bytearray()
        now = 0
        for tick, _, data in sorted(head + events, key=lambda e: (e[0], e[1])) + tail:
            track += vlq(tick - now) + data
            now = tick
        with open(path, "wb") as out:
            out.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS))
            out.write(b"MTrk" + struct.pack(">I", len(track)) + bytes(track))


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def menu():
    """Calm and wide: a pad, a slow piano arpeggio, a bass, brushed drums in the middle."""
    s = Score(84)
    s.program(0, WARM_PAD)
    s.program(1, PIANO)
    s.program(2, FINGERED_BASS)
    s.program(3, SLOW_STRINGS)
    rng = random.Random(11)
    a = ["Dm", "Bb", "F", "C"]
    b = ["Gm", "Dm", "Bb", "A"]
    form = [a, a, b, a, b, b, a, a, b, a, ["Dm", "Bb", "Gm", "A"]]
    bar = 0
    for section, progression in enumerate(form):
        for symbol in progression * 1:
            start = bar * 4
            for key in chord(symbol, 3):
                s.note(0, key, start, 4, 52)
            # An arpeggio that climbs and turns; more notes once the piece has opened up.
            notes = chord(symbol, 4) + [chord(symbol, 5)[0]]
            pattern = [0, 1, 2, 3, 2, 1, 2, 3] if section % 3 != 0 else [0, 2, 1, 3, 0, 2, 1, 3]
            for i, step in enumerate(pattern):
                if section == 0 and i % 2:
                    continue
                s.note(1, notes[step], start + i * 0.5, 0.9, 58 + rng.randint(-6, 6))
            root = chord(symbol, 2)[0]
            s.note(2, root, start, 2.5, 70)
            s.note(2, root + 7, start + 2.5, 1.5, 62)
            if 2 <= section <= 8:
                for key in chord(symbol, 4):
                    s.note(3, key + 12, start, 4, 38 if section % 2 else 46)
                # A brushed beat: soft kick, ride.
                for beat in range(4):
                    s.note(DRUMS, RIDE, start + beat, 0.5, 40 + (8 if beat == 0 else 0))
                    if beat in (0, 2):
                        s.note(DRUMS, KICK, start + beat, 0.5, 46)
                    if beat == 3 and rng.random() < 0.5:
                        s.note(DRUMS, SNARE, start + beat + 0.5, 0.25, 30)
            bar += 1
    return s, bar * 4


def battle(seed, bpm, sections, bass_program, lead_program, key_octave=2):
    """Driving: an eighth-note bass, a string ostinato, brass stabs and a melody, drums and taiko."""
    s = Score(bpm)
    s.program(0, STRINGS)
    s.program(1, bass_program)
    s.program(2, lead_program)
    s.program(3, BRASS)
    s.program(4, TAIKO)
    s.program(5, TIMPANI)
    rng = random.Random(seed)
    bar = 0
    for number, (progression, intensity) in enumerate(sections):
        for symbol in progression:
            start = bar * 4
            notes = chord(symbol, 4)
            root = chord(symbol, key_octave)[0]
            # Bass: driving eighths with an octave push at the end of the bar.
            for i in range(8):
                key = root + (12 if i in (6,) else 0)
                s.note(1, key, start + i * 0.5, 0.45, 84 if i % 2 == 0 else 70)
            # Strings: sixteenths over the chord, quieter in the breaks.
            if intensity >= 1:
                order = [0, 1, 2, 1] if number % 2 == 0 else [0, 2, 1, 2]
                for i in range(16):
                    s.note(0, notes[order[i % 4]], start + i * 0.25, 0.24, 48 + 10 * intensity + (8 if i % 4 == 0 else 0))
            # Brass stabs on the off-beats of hard sections.
            if intensity >= 2:
                for at in (0, 1.5, 3):
                    for key in chord(symbol, 3):
                        s.note(3, key, start + at, 0.4, 92)
            # A melody over the chord every second bar, made of its notes and steps between.
            if intensity >= 1 and bar % 2 == 0:
                scale = sorted(set(notes + [n + 2 for n in notes]))
                t = 0.0
                while t < 8:
                    length = rng.choice((0.5, 1, 1, 1.5, 2))
                    key = rng.choice(scale) + 12
                    s.note(2, key, start + t, min(length, 8 - t), 76 + 6 * intensity)
                    t += length
            # Drums.
            for beat in range(4):
                at = start + beat
                if intensity == 0:
                    if beat == 0:
                        s.note(5, root + 12, at, 1, 70)
                    continue
                s.note(DRUMS, KICK, at, 0.5, 100)
                if beat in (1, 3):
                    s.note(DRUMS, SNARE, at, 0.5, 96)
                for half in (0, 0.5):
                    s.note(DRUMS, CLOSED_HAT, at + half, 0.25, 60 + (10 if half == 0 else 0))
                if intensity >= 2 and beat == 2:
                    s.note(DRUMS, KICK, at + 0.5, 0.5, 90)
            if intensity >= 2:
                s.note(4, 50, start, 1, 110)
                s.note(4, 50, start + 2.5, 1, 96)
            # A fill into the next section, a crash on its first beat.
            if symbol is progression[-1] and intensity >= 1:
                for i, tom in enumerate((HIGH_TOM, HIGH_TOM, LOW_TOM, LOW_TOM)):
                    s.note(DRUMS, tom, start + 3 + i * 0.25, 0.25, 90 + 5 * i)
            if symbol is progression[0] and intensity >= 1:
                s.note(DRUMS, CRASH, start, 2, 90)
            bar += 1
    return s, bar * 4


def battle1():
    verse = ["Em", "C", "G", "D"]
    hard = ["Em", "Em", "C", "D"]
    turn = ["Am", "Em", "B", "B"]
    sections = [(verse, 0), (verse, 1), (hard, 2), (turn, 1), (verse, 1), (hard, 2), (hard, 2), (turn, 2),
                (verse, 0), (verse, 1), (turn, 1), (hard, 2), (hard, 2), (turn, 2), (verse, 1), (hard, 2),
                (hard, 2), (turn, 2), (verse, 1), (verse, 1), (hard, 2), (hard, 2), (turn, 1), (verse, 1),
                (hard, 2), (turn, 2), (verse, 0), (verse, 1)]
    return battle(7, 132, sections, SYNTH_BASS, FRENCH_HORN)


def battle2():
    a = ["Cm", "Ab", "Eb", "Bb"]
    b = ["Fm", "Cm", "G", "G"]
    c = ["Cm", "Bb", "Ab", "G"]
    sections = [(a, 0), (a, 1), (b, 1), (c, 2), (a, 2), (b, 2), (a, 0), (c, 1), (c, 2), (b, 2), (a, 1),
                (a, 2), (c, 2), (b, 1), (a, 0), (b, 1), (c, 2), (a, 2), (b, 2), (c, 2), (a, 1), (c, 1)]
    return battle(19, 120, sections, FINGERED_BASS, TRUMPET)


TRACKS = {"music_menu": menu, "music_battle1": battle1, "music_battle2": battle2}


def write_all(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    written = {}
    for name, compose in TRACKS.items():
        score, beats = compose()
        path = os.path.join(out_dir, name + ".mid")
        score.write(path, beats)
        written[name] = (path, beats * int(60_000_000 / score.bpm) / 1e6)  # as the file's tempo says
    return written


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for name, (path, seconds) in write_all(sys.argv[1]).items():
        print("%s: %.0f s" % (path, seconds))

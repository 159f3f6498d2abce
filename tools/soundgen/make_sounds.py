#!/usr/bin/env python3
"""Synthesises the default interface sounds as canonical PCM WAVE files.

Usage: make_sounds.py OUTPUT_FOLDER

Every sound is computed here (tones, chimes, clicks, filtered noise); nothing
is recorded. Each file has the plain 44-byte header ("RIFF", "WAVEfmt " with
a 16-byte PCM format, then "data"). Short interface sounds are 8-bit mono
22050 Hz or 16-bit stereo 44100 Hz; all start and end at silence.
"""

import math
import os
import random
import struct
import sys

MONO8 = (22050, 1, 8)
STEREO16 = (44100, 2, 16)


def wave_bytes(frames, fmt):
    """frames: list of (left, right) floats in -1..1."""
    rate, channels, bits = fmt
    align = channels * bits // 8
    out = bytearray()
    for left, right in frames:
        values = (left,) if channels == 1 else (left, right)
        for v in values:
            v = max(-1.0, min(1.0, v))
            if bits == 8:
                out.append(int(round(128 + v * 127)))
            else:
                out += struct.pack("<h", int(round(v * 32767)))
    header = b"RIFF" + struct.pack("<I", 36 + len(out)) + b"WAVEfmt "
    header += struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * align, align, bits)
    header += b"data" + struct.pack("<I", len(out))
    assert len(header) == 44
    return header + bytes(out)


def envelope(t, length, attack=0.004, decay=None, release=0.012):
    """Raised-cosine attack and release around an optional exponential decay."""
    if t < attack:
        a = 0.5 - 0.5 * math.cos(math.pi * t / attack)
    else:
        a = 1.0
    if decay:
        a *= math.exp(-(t - min(t, attack)) / decay)
    left = length - t
    if left < release:
        a *= 0.5 - 0.5 * math.cos(math.pi * max(left, 0.0) / release)
    return a


def bell(freq, t):
    """A soft bell: a sine with a few quieter, faster-fading partials."""
    s = math.sin(2 * math.pi * freq * t)
    s += 0.35 * math.sin(2 * math.pi * freq * 2.0 * t) * math.exp(-t / 0.15)
    s += 0.15 * math.sin(2 * math.pi * freq * 3.01 * t) * math.exp(-t / 0.08)
    return s / 1.5


def render(fmt, length, voice, width=0.0):
    """voice(t) -> sample; width delays the right channel by that many seconds."""
    rate = fmt[0]
    n = int(length * rate)
    frames = []
    for i in range(n):
        t = i / rate
        left = voice(t)
        right = voice(t - width) if width and t >= width else (left if not width else 0.0)
        frames.append((left, right))
    return frames


def notes(sequence, t, decay, level):
    """Sum of bell notes: sequence of (start, freq)."""
    s = 0.0
    for start, freq in sequence:
        u = t - start
        if u >= 0:
            s += bell(freq, u) * envelope(u, 10.0, attack=0.005, decay=decay, release=0.0)
    return level * s


def fade_edges(frames, fmt, fade=0.010):
    n = len(frames)
    k = max(1, int(fade * fmt[0]))
    for i in range(min(k, n)):
        g = 0.5 - 0.5 * math.cos(math.pi * i / k)
        frames[i] = (frames[i][0] * g, frames[i][1] * g)
        j = n - 1 - i
        frames[j] = (frames[j][0] * g, frames[j][1] * g)
    return frames


def sweep(f0, f1, length, level):
    def voice(t):
        # Phase of an exponential glide from f0 to f1.
        k = math.log(f1 / f0) / length
        phase = 2 * math.pi * f0 * (math.exp(k * t) - 1) / k
        return level * math.sin(phase) * envelope(t, length, attack=0.006, release=0.04)
    return voice


def noise_swoosh(length, level, seed):
    rng = random.Random(seed)
    state = [0.0, 0.0]

    def voice(t):
        # Two-pole low-pass noise whose cut-off falls over the sound.
        cutoff = 0.25 * (1.0 - t / length) + 0.02
        state[0] += cutoff * (rng.uniform(-1, 1) - state[0])
        state[1] += cutoff * (state[0] - state[1])
        return level * 3.0 * state[1] * envelope(t, length, attack=0.03, release=0.06)
    return voice


def click(freq, length, level, seed):
    rng = random.Random(seed)

    def voice(t):
        body = math.sin(2 * math.pi * freq * t) * math.exp(-t / 0.008)
        tick = rng.uniform(-1, 1) * math.exp(-t / 0.0015) * 0.3
        return level * (body + tick) * envelope(t, length, attack=0.0008, release=0.008)
    return voice


C5, D5, E5, F5, G5, A5, B5 = 523.25, 587.33, 659.26, 698.46, 783.99, 880.0, 987.77
C6, E6, G6 = 1046.5, 1318.5, 1568.0
A4, F4, D4 = 440.0, 349.23, 293.66


def sounds():
    alarm_pattern = [(0.0, E6), (0.18, C6), (0.36, G5), (0.54, C6)]
    alarm = [(r * 0.9 + s, f) for r in range(3) for s, f in alarm_pattern]
    return {
        "crstl-alarm.wav": (STEREO16, 3.0, lambda t: notes(alarm, t, 0.35, 0.30), 0.0004),
        "crstl-keyboard-snd.wav": (MONO8, 0.035, click(2400, 0.035, 0.35, 1), 0.0),
        "crstl-hoover.wav": (MONO8, 0.060, lambda t: 0.18 * math.sin(2 * math.pi * 1800 * t)
                             * envelope(t, 0.060, attack=0.004, decay=0.015, release=0.015), 0.0),
        "crstl-select.wav": (STEREO16, 0.110, lambda t: notes([(0.0, A5), (0.035, E6)], t, 0.03, 0.30)
                             * envelope(t, 0.110, attack=0.002, release=0.02), 0.0003),
        "crstl-wnd-minimize.wav": (MONO8, 0.20, sweep(900, 420, 0.20, 0.35), 0.0),
        "crstl-wnd-maximize.wav": (STEREO16, 0.20, sweep(420, 900, 0.20, 0.35), 0.0005),
        "crstl-wnd-restore.wav": (MONO8, 0.26, lambda t: notes([(0.0, G5), (0.09, C6)], t, 0.06, 0.35)
                                  * envelope(t, 0.26, release=0.03), 0.0),
        "crstl-wnd-stick.wav": (STEREO16, 0.14, lambda t: click(1500, 0.14, 0.3, 2)(t)
                                + notes([(0.01, E6)], t, 0.03, 0.2) * envelope(t, 0.14, release=0.02), 0.0003),
        "crstl-wnd-hide.wav": (MONO8, 0.28, noise_swoosh(0.28, 0.2, 3), 0.0),
        "crstl-msg-info.wav": (STEREO16, 0.60, lambda t: notes([(0.0, C6)], t, 0.18, 0.40)
                               * envelope(t, 0.60, release=0.05), 0.0004),
        "crstl-msg-warning.wav": (MONO8, 0.45, lambda t: notes([(0.0, A5), (0.16, A5)], t, 0.09, 0.35)
                                  * envelope(t, 0.45, release=0.05), 0.0),
        "crstl-msg-error.wav": (STEREO16, 0.50, lambda t: notes([(0.0, F4), (0.17, D4)], t, 0.12, 0.45)
                                * envelope(t, 0.50, release=0.05), 0.0004),
        "crstl-msg-question.wav": (MONO8, 0.45, lambda t: notes([(0.0, E5), (0.14, A5)], t, 0.10, 0.35)
                                   * envelope(t, 0.45, release=0.05), 0.0),
        "crstl-app-start.wav": (STEREO16, 1.3, lambda t: notes([(0.0, C5), (0.12, E5), (0.24, G5), (0.36, C6)],
                                                                 t, 0.30, 0.22)
                                * envelope(t, 1.3, release=0.2), 0.0006),
    }


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, (fmt, length, voice, width) in sounds().items():
        frames = fade_edges(render(fmt, length, voice, width), fmt)
        path = os.path.join(folder, name)
        data = wave_bytes(frames, fmt)
        # Written beside and renamed, so a reader never sees half a file.
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Generates the game's sounds into assets/sounds/ (mono, 22050 Hz, 16-bit WAV). Standard library only;
the output is deterministic, so running it again gives the same files.

    python3 tools/make_sounds.py [OUTPUT_DIR]

What each file is:

  SE_BUTTON    soft wooden tap (button press, dialog yes)
  SE_OSENAI    two low falling "bonk" tones (refusal)
  SE_HANABI    firework: a rising whistle, a soft boom and falling crackles
  SE_KATI      crisp snap with a short wooden ping (a part clicking into place)
  SE_PATI      lighter, higher snap with a tiny upward blip (picking a part up)
  SE_HIRAKU    rising two-note chime (a dialog opens)
  SE_TOZIRU    falling two-note chime (a dialog closes)
  SE_COIN      bright two-note coin
  SE_OKU       low wooden thunk (a box set down)
  SE_SWICH     double click of a small switch
  SE_CLEAR     bell arpeggio up to a held major chord (stage cleared)
  SE_BOIN      rubbery "boing" with a wobble (a refused part bounces back)
  SE_KOTON     two wooden knocks, high then low (an object placed in the house)
  SE_TUTI      two short muted beeps (a warning)
  SE_KAIHEI    soft airy swoosh with a wooden latch (the house opens or closes)
  SE_KAGI      little metallic key jingle
  SE_KIRAKIRA  cascade of glittering high pings
  SE_CRACK     dry crackle (a shell or seal breaking)
  SE_<r>_<n>   44 object jingles: short melodic motifs, each with its own notes, rhythm and timbre
               (marimba, bell, pluck, glockenspiel, kalimba, soft organ), ending on a chord
  SelectBGM    the music: a soft, warm 16-second loop (pad, bass, electric-piano arpeggio) that
               loops seamlessly from 10 ms to its end
  DummyBGM     half a second of silence (the silent loop kept running on Android)
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050
TAU = 2.0 * math.pi

# Object sounds, in the registration table's order.
OBJECT_IDS = (
    ["SE_1_%d" % n for n in range(1, 6)]
    + ["SE_2_%d" % n for n in range(2, 6)]
    + ["SE_3_%d" % n for n in range(1, 6)]
    + ["SE_4_%d" % n for n in range(2, 6)]
    + ["SE_5_%d" % n for n in range(2, 6)]
    + ["SE_6_2", "SE_6_4", "SE_6_5", "SE_7_2", "SE_7_3", "SE_8_1", "SE_8_4", "SE_8_5"]
    + ["SE_9_%d" % n for n in range(1, 4)]
    + ["SE_10_%d" % n for n in range(1, 5)]
    + ["SE_11_%d" % n for n in range(1, 4)]
    + ["SE_12_1", "SE_12_2", "SE_12_4", "SE_12_5"]
)
assert len(OBJECT_IDS) == 44

# Registered gains: a louder gain gets a quieter master so that nothing clips.
GAINS = {
    "SE_OSENAI": 1.5, "SE_PATI": 0.8, "SE_COIN": 0.3, "SE_SWICH": 0.5, "SE_TUTI": 0.5, "SE_KAIHEI": 0.5,
    "SE_KAGI": 0.8, "SE_KIRAKIRA": 0.8, "SE_CRACK": 0.8,
    "SE_1_2": 1.5, "SE_3_4": 1.5, "SE_4_2": 1.5, "SE_1_4": 1.2,
    "SE_5_5": 0.8, "SE_6_4": 0.8, "SE_8_1": 0.8, "SE_8_5": 0.8, "SE_9_2": 0.8, "SE_10_3": 0.8, "SE_12_5": 0.8,
    "SE_5_3": 0.6, "SE_5_4": 0.6, "SE_6_5": 0.6,
}


def midi(n):
    return 440.0 * 2.0 ** ((n - 69) / 12.0)


def buf(seconds):
    return [0.0] * int(seconds * RATE)


def add(dst, src, at=0.0, gain=1.0):
    start = int(at * RATE)
    end = min(len(dst), start + len(src))
    for i in range(start, end):
        dst[i] += src[i - start] * gain
    return dst


def env_perc(n, attack, decay):
    """Attack in seconds, then an exponential decay with time constant `decay`."""
    a = max(1, int(attack * RATE))
    out = []
    for i in range(n):
        if i < a:
            out.append(i / a)
        else:
            out.append(math.exp(-(i - a) / (decay * RATE)))
    return out


def fade_out(x, seconds=0.01):
    n = min(len(x), int(seconds * RATE))
    for i in range(n):
        x[len(x) - n + i] *= 1.0 - (i + 1) / n
    return x


def sine(freq, seconds, attack=0.004, decay=0.2, phase=0.0):
    n = int(seconds * RATE)
    e = env_perc(n, attack, decay)
    return [math.sin(TAU * freq * i / RATE + phase) * e[i] for i in range(n)]


def fm(freq, seconds, ratio, index, attack=0.002, decay=0.3, index_decay=0.15):
    """Two-operator FM: bells (non-integer ratios), marimbas and electric pianos (low index)."""
    n = int(seconds * RATE)
    e = env_perc(n, attack, decay)
    out = []
    for i in range(n):
        t = i / RATE
        idx = index * math.exp(-t / index_decay)
        mod = math.sin(TAU * freq * ratio * t)
        out.append(math.sin(TAU * freq * t + idx * mod) * e[i])
    return out


def marimba(freq, seconds=0.35):
    a = fm(freq, seconds, 4.0, 1.2, attack=0.001, decay=0.09, index_decay=0.02)
    b = sine(freq, seconds, attack=0.002, decay=0.12)
    return [0.6 * x + 0.5 * y for x, y in zip(a, b)]


def bell(freq, seconds=0.8):
    return fm(freq, seconds, 3.5, 2.2, attack=0.002, decay=seconds * 0.4, index_decay=0.25)


def glock(freq, seconds=0.6):
    a = sine(freq, seconds, attack=0.001, decay=seconds * 0.35)
    b = sine(freq * 2.76, seconds, attack=0.001, decay=seconds * 0.12)
    return [x + 0.35 * y for x, y in zip(a, b)]


def kalimba(freq, seconds=0.5):
    a = fm(freq, seconds, 7.0, 0.8, attack=0.001, decay=seconds * 0.3, index_decay=0.01)
    b = sine(freq, seconds, attack=0.001, decay=seconds * 0.3)
    return [0.5 * x + 0.7 * y for x, y in zip(a, b)]


def organ(freq, seconds=0.4):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        e = min(1.0, t / 0.015) * min(1.0, (seconds - t) / 0.06)
        v = math.sin(TAU * freq * t) + 0.4 * math.sin(TAU * 2 * freq * t) + 0.15 * math.sin(TAU * 3 * freq * t)
        out.append(v * e * 0.6)
    return out


def pluck(freq, seconds, rng, damping=0.996):
    """Karplus-Strong string: warm and woody."""
    period = max(2, int(RATE / freq))
    line = [rng.uniform(-1, 1) for _ in range(period)]
    mean = sum(line) / period
    line = [v - mean for v in line]
    out = []
    prev = 0.0
    for i in range(int(seconds * RATE)):
        v = line[i % period]
        nxt = line[(i + 1) % period]
        line[i % period] = damping * 0.5 * (v + nxt)
        prev = 0.6 * prev + 0.4 * v
        out.append(prev)
    return out


def noise(seconds, rng, decay=0.05, lowpass=0.5, highpass=0.0, attack=0.001):
    """Filtered noise burst: lowpass/highpass are one-pole coefficients (0 none .. near 1 strong)."""
    n = int(seconds * RATE)
    e = env_perc(n, attack, decay)
    out = []
    lp = 0.0
    hp_prev_in = 0.0
    hp = 0.0
    for i in range(n):
        x = rng.uniform(-1, 1)
        lp = lp + (1.0 - lowpass) * (x - lp)
        if highpass > 0:
            hp = highpass * (hp + lp - hp_prev_in)
            hp_prev_in = lp
            v = hp
        else:
            v = lp
        out.append(v * e[i])
    return out


def glide(f0, f1, seconds, attack=0.005, decay=0.2, vibrato=0.0, vib_rate=0.0, shape=1.0):
    n = int(seconds * RATE)
    e = env_perc(n, attack, decay)
    out = []
    ph = 0.0
    for i in range(n):
        t = i / n
        f = f0 + (f1 - f0) * (t ** shape)
        if vibrato:
            f *= 1.0 + vibrato * math.sin(TAU * vib_rate * i / RATE)
        ph += TAU * f / RATE
        out.append(math.sin(ph) * e[i])
    return out


def soft_square(freq, seconds, attack=0.003, decay=0.1):
    n = int(seconds * RATE)
    e = env_perc(n, attack, decay)
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(math.sin(TAU * freq * k * t) / k for k in (1, 3, 5, 7))
        out.append(v * 0.7 * e[i])
    return out


def dc_block(x):
    """Removes any offset (a one-pole highpass near 10 Hz)."""
    out = []
    prev_in = prev_out = 0.0
    for v in x:
        prev_out = v - prev_in + 0.997 * prev_out
        prev_in = v
        out.append(prev_out)
    return out


def trim_tail(x, floor=0.003):
    """Drops the tail once it stays below `floor` of the peak (about -50 dB), keeping 20 ms."""
    m = max((abs(v) for v in x), default=0.0)
    last = 0
    for i, v in enumerate(x):
        if abs(v) > m * floor:
            last = i
    return x[: min(len(x), last + int(0.02 * RATE))]


def normalise(x, peak):
    m = max((abs(v) for v in x), default=0.0)
    if m <= 0:
        return x
    k = peak / m
    return [v * k for v in x]


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        data = bytearray()
        for v in samples:
            v = max(-1.0, min(1.0, v))
            data += struct.pack("<h", int(round(v * 32767)))
        w.writeframes(bytes(data))


# --- effects ------------------------------------------------------------------------------------


def se_button(rng):
    x = buf(0.16)
    add(x, marimba(midi(79), 0.16))
    add(x, noise(0.01, rng, decay=0.003, lowpass=0.3), gain=0.25)
    return x


def se_osenai(rng):
    x = buf(0.42)
    add(x, soft_square(midi(52), 0.2, decay=0.08))
    add(x, soft_square(midi(47), 0.24, decay=0.1), at=0.16)
    return x


def se_hanabi(rng):
    x = buf(0.95)
    add(x, glide(900, 1800, 0.3, attack=0.05, decay=0.4), gain=0.25)
    add(x, noise(0.6, rng, decay=0.18, lowpass=0.93), at=0.3, gain=1.2)
    add(x, sine(70, 0.5, attack=0.003, decay=0.12), at=0.3, gain=0.8)
    for k in range(26):
        t = 0.36 + rng.random() * 0.55
        add(x, noise(0.02, rng, decay=0.004, lowpass=0.1, highpass=0.6), at=t, gain=0.5 * (1.0 - (t - 0.36) / 0.6))
    return x


def se_kati(rng):
    x = buf(0.12)
    add(x, noise(0.012, rng, decay=0.002, lowpass=0.05, highpass=0.7), gain=1.0)
    add(x, sine(2100, 0.1, attack=0.0005, decay=0.018), gain=0.7)
    add(x, sine(1150, 0.1, attack=0.0005, decay=0.03), gain=0.4)
    return x


def se_pati(rng):
    x = buf(0.14)
    add(x, noise(0.01, rng, decay=0.0015, lowpass=0.02, highpass=0.8), gain=0.8)
    add(x, sine(3200, 0.06, attack=0.0005, decay=0.01), gain=0.5)
    add(x, glide(900, 1500, 0.08, attack=0.002, decay=0.04), at=0.02, gain=0.5)
    return x


def se_hiraku(rng):
    x = buf(0.45)
    add(x, glock(midi(72), 0.3), gain=0.8)
    add(x, glock(midi(79), 0.35), at=0.08)
    return x


def se_toziru(rng):
    x = buf(0.45)
    add(x, glock(midi(79), 0.3), gain=0.8)
    add(x, glock(midi(72), 0.35), at=0.08)
    return x


def se_coin(rng):
    x = buf(0.45)
    add(x, soft_square(midi(83), 0.08, decay=0.2), gain=0.7)
    add(x, soft_square(midi(88), 0.36, decay=0.12), at=0.07, gain=0.7)
    return x


def se_oku(rng):
    x = buf(0.28)
    add(x, marimba(midi(50), 0.28), gain=1.0)
    add(x, noise(0.05, rng, decay=0.012, lowpass=0.9), gain=0.8)
    add(x, sine(95, 0.2, attack=0.002, decay=0.05), gain=0.6)
    return x


def se_swich(rng):
    x = buf(0.1)
    for at, f in ((0.0, 2600), (0.045, 1900)):
        add(x, noise(0.006, rng, decay=0.0012, lowpass=0.05, highpass=0.6), at=at, gain=0.8)
        add(x, sine(f, 0.04, attack=0.0005, decay=0.008), at=at, gain=0.5)
    return x


def se_clear(rng):
    x = buf(0.98)
    notes = [72, 76, 79, 84]
    for k, n in enumerate(notes):
        add(x, bell(midi(n), 0.9 - k * 0.08), at=k * 0.08, gain=0.7)
    for n in (72, 76, 79):
        add(x, organ(midi(n), 0.6), at=0.34, gain=0.35)
    return x


def se_boin(rng):
    x = buf(0.45)
    add(x, glide(520, 180, 0.45, attack=0.004, decay=0.22, vibrato=0.06, vib_rate=14, shape=0.5))
    return x


def se_koton(rng):
    x = buf(0.32)
    add(x, marimba(midi(76), 0.16))
    add(x, marimba(midi(69), 0.2), at=0.11)
    add(x, noise(0.02, rng, decay=0.004, lowpass=0.5), gain=0.3)
    add(x, noise(0.02, rng, decay=0.004, lowpass=0.5), at=0.11, gain=0.3)
    return x


def se_tuti(rng):
    x = buf(0.32)
    add(x, soft_square(midi(64), 0.09, attack=0.003, decay=0.04), gain=0.8)
    add(x, soft_square(midi(64), 0.09, attack=0.003, decay=0.04), at=0.16, gain=0.8)
    return x


def se_kaihei(rng):
    x = buf(0.62)
    n = len(x)
    # Swoosh: noise whose lowpass opens and closes.
    lp = 0.0
    for i in range(n):
        t = i / n
        cutoff = 0.97 - 0.25 * math.sin(math.pi * t)
        lp = lp + (1.0 - cutoff) * (rng.uniform(-1, 1) - lp)
        x[i] += lp * math.sin(math.pi * t) ** 1.5 * 2.0
    add(x, marimba(midi(55), 0.2), at=0.4, gain=0.35)
    return x


def se_kagi(rng):
    x = buf(0.55)
    for k, f in enumerate((2300, 3100, 2650, 3500)):
        add(x, fm(f, 0.35, 1.41, 1.5, attack=0.001, decay=0.09, index_decay=0.05), at=k * 0.05 + rng.random() * 0.02,
            gain=0.5)
    return x


def se_kirakira(rng):
    x = buf(0.85)
    scale = [96, 93, 91, 88, 86, 84, 81, 79]
    for k, n in enumerate(scale):
        add(x, sine(midi(n), 0.35, attack=0.001, decay=0.07), at=k * 0.06, gain=0.5)
        add(x, sine(midi(n + 12), 0.2, attack=0.001, decay=0.03), at=k * 0.06 + 0.02, gain=0.2)
    return x


def se_crack(rng):
    x = buf(0.38)
    add(x, noise(0.05, rng, decay=0.01, lowpass=0.2, highpass=0.5), gain=1.0)
    for k in range(10):
        t = 0.02 + rng.random() * 0.28
        add(x, noise(0.012, rng, decay=0.003, lowpass=0.1, highpass=0.7), at=t, gain=0.6 * (1.0 - t / 0.3))
    add(x, sine(180, 0.1, attack=0.001, decay=0.02), gain=0.3)
    return x


EFFECTS = {
    "SE_BUTTON": se_button, "SE_OSENAI": se_osenai, "SE_HANABI": se_hanabi, "SE_KATI": se_kati,
    "SE_PATI": se_pati, "SE_HIRAKU": se_hiraku, "SE_TOZIRU": se_toziru, "SE_COIN": se_coin, "SE_OKU": se_oku,
    "SE_SWICH": se_swich, "SE_CLEAR": se_clear, "SE_BOIN": se_boin, "SE_KOTON": se_koton, "SE_TUTI": se_tuti,
    "SE_KAIHEI": se_kaihei, "SE_KAGI": se_kagi, "SE_KIRAKIRA": se_kirakira, "SE_CRACK": se_crack,
}

# --- object jingles ---------------------------------------------------------------------------

PENTATONIC = [0, 2, 4, 7, 9]


def object_jingle(index, rng):
    """A distinct motif per object: key, contour, rhythm and timbre all follow from its index."""
    timbres = ["marimba", "bell", "pluck", "glock", "kalimba", "organ"]
    timbre = timbres[index % len(timbres)]
    root = 60 + [0, 2, 5, 7, 9, 3, 10][index % 7]  # C, D, F, G, A, E-flat, B-flat
    octave = 12 if timbre in ("glock", "bell") and index % 3 else 0
    count = 3 + (index * 7) % 3
    contours = [(0, 1, 2, 3, 4), (4, 2, 3, 1, 2), (0, 2, 1, 3, 4), (2, 0, 3, 1, 4), (0, 3, 1, 4, 2), (4, 3, 1, 2, 0),
                (1, 2, 0, 4, 3), (0, 4, 2, 3, 1)]
    contour = contours[(index * 5 + index // 8) % len(contours)][:count]
    step = [0.085, 0.1, 0.115, 0.075][(index // 3) % 4]
    swing = 0.02 if index % 4 == 1 else 0.0
    x = buf(0.95)
    t = 0.0
    last = root
    for k, c in enumerate(contour):
        note = root + octave + PENTATONIC[c % 5] + (12 if c >= 5 else 0)
        last = note
        add(x, voice(timbre, midi(note), 0.35, rng), at=t, gain=0.7)
        t += step + (swing if k % 2 == 0 else -swing)
    # Closing chord on the root, with the last note on top.
    for n in (root + octave - 12, root + octave + 4 + (index % 2) * 3, last):
        add(x, voice(timbre, midi(n), 0.95 - t, rng), at=t, gain=0.45)
    return fade_out(x, 0.03)


def voice(timbre, freq, seconds, rng):
    seconds = max(0.05, seconds)
    if timbre == "marimba":
        return marimba(freq, seconds)
    if timbre == "bell":
        return bell(freq, seconds)
    if timbre == "pluck":
        return pluck(freq, seconds, rng)
    if timbre == "glock":
        return glock(freq, seconds)
    if timbre == "kalimba":
        return kalimba(freq, seconds)
    return organ(freq, seconds)


# --- music --------------------------------------------------------------------------------------

LOOP_START = 0.010  # the game starts and loops the music from 10 ms


def select_bgm(rng):
    """16 s at 120 bpm: eight bars of C, Am, F, G, C, Am, Dm, G. Rendered on a circle, so the end flows
    into the beginning; then the last 10 ms are put in front, so that a loop from 10 ms is seamless."""
    beat = 0.5
    period = 32 * beat
    n = int(period * RATE)
    x = [0.0] * n

    def add_wrapped(src, at, gain):
        start = int(at * RATE)
        for i, v in enumerate(src):
            x[(start + i) % n] += v * gain

    chords = [
        (48, [60, 64, 67, 71]), (45, [57, 60, 64, 67]), (41, [57, 60, 65, 69]), (43, [59, 62, 67, 71]),
        (48, [60, 64, 67, 72]), (45, [60, 64, 69, 72]), (50, [57, 62, 65, 69]), (43, [55, 59, 62, 65]),
    ]
    for bar, (bass, notes) in enumerate(chords):
        t0 = bar * 4 * beat
        # Pad: soft sines, slightly detuned, slow swell over the bar.
        m = int(4 * beat * RATE * 1.15)
        for note in notes:
            f = midi(note)
            pad = []
            for i in range(m):
                tt = i / RATE
                e = math.sin(math.pi * min(1.0, i / m)) ** 1.2
                v = math.sin(TAU * f * tt) + 0.5 * math.sin(TAU * f * 1.003 * tt + 1.0)
                v += 0.18 * math.sin(TAU * 2 * f * tt)
                pad.append(v * e)
            add_wrapped(pad, t0, 0.045)
        # Bass on beats 1 and 3.
        for b in (0, 2):
            add_wrapped(sine(midi(bass), 1.0, attack=0.01, decay=0.35), t0 + b * beat, 0.32)
        # Electric-piano arpeggio in eighths.
        pattern = [0, 1, 2, 3, 2, 1, 2, 3]
        for k, p in enumerate(pattern):
            note = notes[p] + (12 if bar % 2 and k >= 4 else 0)
            add_wrapped(fm(midi(note), 0.6, 1.0, 1.1, attack=0.003, decay=0.22, index_decay=0.12),
                        t0 + k * beat / 2, 0.11 if k % 2 else 0.14)
        # A gentle wooden tick on the off-beats.
        for b in range(4):
            add_wrapped(marimba(midi(84), 0.06), t0 + b * beat + beat / 2, 0.03)
    # Slow melody bell every two bars.
    melody = [(0, 76), (3, 74), (4, 72), (8, 72), (11, 71), (12, 69), (16, 77), (19, 76), (20, 72), (24, 74),
              (27, 71), (28, 67)]
    for b, note in melody:
        add_wrapped(bell(midi(note), 1.4), b * beat, 0.09)
    x = normalise(x, 0.7)
    lead = int(LOOP_START * RATE)
    return x[n - lead:] + x


def dummy_bgm(rng):
    return buf(0.5)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "sounds")
    os.makedirs(out, exist_ok=True)
    made = []
    for name, fn in EFFECTS.items():
        rng = random.Random(name)
        x = normalise(fade_out(trim_tail(dc_block(fn(rng))), 0.008), 0.62 / max(1.0, GAINS.get(name, 1.0)) * (1.3 if name == "SE_COIN" else 1.0))
        write(os.path.join(out, name + ".wav"), x)
        made.append(name)
    for i, name in enumerate(OBJECT_IDS):
        rng = random.Random(name)
        x = normalise(fade_out(trim_tail(dc_block(object_jingle(i, rng))), 0.02), 0.62 / max(1.0, GAINS.get(name, 1.0)))
        write(os.path.join(out, name + ".wav"), x)
        made.append(name)
    write(os.path.join(out, "SelectBGM.wav"), select_bgm(random.Random("SelectBGM")))
    write(os.path.join(out, "DummyBGM.wav"), dummy_bgm(None))
    made += ["SelectBGM", "DummyBGM"]
    print("wrote %d sounds to %s" % (len(made), os.path.normpath(out)))


if __name__ == "__main__":
    main()

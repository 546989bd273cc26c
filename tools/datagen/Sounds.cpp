// Sound effects and music of the demo data set: RIFF WAVE, PCM 16-bit mono
// 22,050 Hz, synthesised here (noise bursts, sweeps, thumps, short loops).
#include <cmath>
#include <string>
#include <vector>

#include "gfx/Utils.h"
#include "platform/Bytes.h"
#include "tools/datagen/AssetNames.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/Raster.h"

namespace datagen {
namespace {

// Turns a table of effects and a table of songs into WAV files. Sound is held as a Wave of
// doubles, one per sample and nominally within -1 to 1, until EncodeWav makes bytes of it. An
// effect passes through its row's make function, RemoveDc, Normalise and FadeEnds, in that order;
// a song passes through RenderSong and RemoveDc. Filters and sweeps keep state between samples, so
// each stream needs its own instance, stepped once per sample in time order. Noise generators have
// fixed seeds, so a repeated run computes the same samples.
constexpr int32_t kRate = 22050;
constexpr double kTau = 6.28318530717958647692;

using Wave = std::vector<double>;

std::vector<uint8_t> EncodeWav(const Wave& w) {
  plat::ByteWriter out;
  uint32_t dataSize = uint32_t(w.size() * 2);
  out.Raw("RIFF", 4);
  // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8
  // for the data chunk's header, then the samples.
  out.U32(36 + dataSize);
  out.Raw("WAVE", 4);
  out.Raw("fmt ", 4);
  out.U32(16);
  out.U16(1);  // PCM
  out.U16(1);  // mono
  out.U32(kRate);
  out.U32(kRate * 2);
  out.U16(2);
  out.U16(16);
  out.Raw("data", 4);
  out.U32(dataSize);
  for (double v : w) {
    // Clamp before scaling: 1.2 would become about 39320, which does not fit 16 bits and would
    // flip to a loud negative sample.
    double c = v < -1 ? -1 : v > 1 ? 1 : v;
    out.U16(uint16_t(int16_t(SafeRound(c * 32767.0))));
  }
  return std::move(out.Bytes());
}

// Truncates to whole samples, so 0.15 s gives 3307, not 3307.5. Lengths must not be negative.
size_t Samples(double seconds) { return size_t(seconds * kRate); }
double Time(size_t i) { return double(i) / kRate; }

// Oscillators on a phase in cycles.
// Pulse wave without DC: its mean over a cycle is 0 whatever the duty.
double Square(double ph, double duty = 0.5) { return (std::fmod(ph, 1.0) < duty ? 1.0 : -1.0) - (2 * duty - 1); }
double Saw(double ph) { return 2.0 * std::fmod(ph, 1.0) - 1.0; }
// Starts at -1 for phase 0, crosses 0 at 0.25, peaks at 0.5 and returns. The callers' attack ramps
// hide the jump from silence to -1.
double Tri(double ph) {
  double f = std::fmod(ph, 1.0);
  return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
}

// One-pole low-pass with cut-off in Hz.
struct LowPass {
  double y = 0;
  double Step(double x, double hz) {
    // Share of the distance to the input covered in one sample; at 1800 Hz it is about 0.4. It is
    // worked out per call, so the cut-off may move while y carries on.
    double a = 1.0 - std::exp(-kTau * hz / kRate);
    y += a * (x - y);
    return y;
  }
};

// Two-pole resonator (band-pass) around hz with bandwidth bw.
struct Resonator {
  double y1 = 0, y2 = 0;
  double Step(double x, double hz, double bw) {
    // Pole radius: below 1 for any positive bw, so the ringing dies away, and nearer 1 for a
    // narrow band (about 0.987 at 90 Hz). The factor (1 - r) on the input offsets the gain that a
    // narrow band would add.
    double r = std::exp(-kTau * bw / 2 / kRate);
    double c = 2 * r * std::cos(kTau * hz / kRate);
    double y = (1 - r) * x + c * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// Frequency sweep: an oscillator whose frequency moves exponentially from f0 to f1 over `len` seconds.
struct Sweep {
  // Cycles are summed sample by sample because the frequency changes; multiplying the current
  // frequency by t would give the wrong pitch.
  double phase = 0;
  double Next(double f0, double f1, double t, double len) {
    // Equal times give equal pitch ratios: from 200 to 1200 Hz the midpoint is about 490 Hz, not
    // 700. Both frequencies must be above 0; after len the pitch stays at f1.
    double f = f0 * std::pow(f1 / f0, std::min(t / len, 1.0));
    phase += f / kRate;
    return phase;
  }
};

// A falling sine plus low-passed noise, each with its own decay rate per second. A decay of 14
// brings the body to about 37% after 71 ms, while a noiseDecay of 30 takes 33 ms, so the noise
// forms the attack.
Wave Thump(double len, double f0, double f1, double decay, double noiseAmt, double noiseDecay, double cut,
           uint32_t seed) {
  Wave w(Samples(len));
  Lcg rnd(seed);
  Sweep osc;
  LowPass lp;
  for (size_t i = 0; i < w.size(); ++i) {
    double t = Time(i);
    double body = std::sin(kTau * osc.Next(f0, f1, t, len)) * std::exp(-t * decay);
    double noise = lp.Step(rnd.Signed(), cut) * std::exp(-t * noiseDecay) * noiseAmt;
    w[i] = 0.8 * body + noise;
  }
  return w;
}

// Noise through a resonator whose centre glides from f0 to f1. The bandwidth stays at 60% of the
// centre, so the character holds while the pitch moves.
Wave Whoosh(double len, double f0, double f1, double amp, uint32_t seed) {
  Wave w(Samples(len));
  Lcg rnd(seed);
  Resonator bp;
  for (size_t i = 0; i < w.size(); ++i) {
    double t = Time(i), u = t / len;
    double env = std::sin(std::min(u, 1.0) * 3.14159265358979) * (1 - u * 0.3);
    double hz = f0 * std::pow(f1 / f0, u);
    w[i] = bp.Step(rnd.Signed(), hz, hz * 0.6) * env * amp;
  }
  return w;
}

// A sawtooth with a little noise feeds three parallel resonators, the formants of a voice. Each
// needs its own state, so they cannot share one filter.
Wave Shout(double len, double f0, double f1, uint32_t seed) {
  Wave w(Samples(len));
  Lcg rnd(seed);
  Sweep osc;
  Resonator f1r, f2r, f3r;
  for (size_t i = 0; i < w.size(); ++i) {
    double t = Time(i), u = t / len;
    // Both ends of the sweep are scaled by the same factor, so the glide is kept and the pitch
    // wavers by 3% six times a second.
    double vib = 1 + 0.03 * std::sin(kTau * 6 * t);
    double src = Saw(osc.Next(f0 * vib, f1 * vib, t, len)) + 0.15 * rnd.Signed();
    // "u" to "a": the first formant opens after the start.
    double fa = 350 + 400 * std::min(u * 4, 1.0);
    double v = f1r.Step(src, fa, 90) * 1.0 + f2r.Step(src, 1150, 120) * 0.6 + f3r.Step(src, 2500, 200) * 0.25;
    // 20 ms attack, full level up to 60% of the length, then a straight fall to zero: at u = 0.8
    // the level is one half.
    double env = std::min(t / 0.02, 1.0) * (u < 0.6 ? 1.0 : (1 - u) / 0.4);
    w[i] = v * env * 2.2;
  }
  return w;
}

// Plays notes, given as pairs of frequency and seconds, one after another with a silent gap. The
// square wave restarts at phase 0 on each note.
Wave Tones(const std::vector<std::pair<double, double>>& notes, double gap, double duty, double decay) {
  double total = 0;
  for (const auto& n : notes) total += n.second + gap;
  Wave w(Samples(total + 0.05));
  size_t at = 0;
  for (const auto& n : notes) {
    size_t len = Samples(n.second);
    for (size_t i = 0; i < len && at + i < w.size(); ++i) {
      double t = Time(i);
      // 4 ms attack, exponential decay, and a release over the last 10 ms that brings the level
      // close to 0 before the next note.
      double env = std::min(t / 0.004, 1.0) * std::exp(-t * decay) * std::min((n.second - t) / 0.01, 1.0);
      w[at + i] += 0.45 * Square(n.first * t, duty) * env;
    }
    at += len + Samples(gap);
  }
  return w;
}

// Removes the mean, so a wave starts and ends at rest.
void RemoveDc(Wave& w) {
  double sum = 0;
  for (double v : w) sum += v;
  double mean = w.empty() ? 0 : sum / double(w.size());
  for (double& v : w) v -= mean;
}

// Short fades at both ends of a one-shot effect: no click when it starts or stops.
void FadeEnds(Wave& w) {
  // About 22 samples in and 132 out, capped at the wave's size so that very short or empty waves
  // stay in bounds. The first and last samples become exactly 0.
  size_t in = std::min(Samples(0.001), w.size()), out = std::min(Samples(0.006), w.size());
  for (size_t i = 0; i < in; ++i) w[i] *= double(i) / double(in);
  for (size_t i = 0; i < out; ++i) w[w.size() - 1 - i] *= double(i) / double(out);
}

// Scales the loudest sample to peak. A silent wave is left alone, which avoids a division by zero.
void Normalise(Wave& w, double peak) {
  double m = 0;
  for (double v : w) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (double& v : w) v *= peak / m;
}

struct Effect {
  // File name without extension; GenerateSounds and SoundEffectNames both append ".wav".
  const char* name;
  Wave (*make)();
};

// Row order is also the order of SoundEffectNames, which GenerateTexts writes to SoundList1.txt,
// so moving a row changes that list.
const Effect kEffects[] = {
    {"se01", [] { return Thump(0.22, 90, 45, 14, 0.9, 30, 1800, 1); }},
    {"se02", [] { return Thump(0.15, 160, 80, 24, 1.0, 55, 3000, 2); }},
    {"se04", [] { return Thump(0.35, 70, 35, 9, 0.7, 14, 700, 3); }},
    {"se05",
     [] {
       Wave w(Samples(0.2));
       Lcg rnd(5);
       for (size_t i = 0; i < w.size(); ++i) {
         double t = Time(i);
         w[i] = (0.35 * Square(880 * t) + 0.25 * Square(1330 * t, 0.3)) * std::exp(-t * 18) +
                0.5 * rnd.Signed() * std::exp(-t * 90);
       }
       return w;
     }},
    {"ska", [] { return Whoosh(0.14, 1800, 700, 3.0, 6); }},
    {"ska2", [] { return Whoosh(0.12, 2600, 1000, 3.0, 7); }},
    {"ska3", [] { return Whoosh(0.2, 900, 400, 3.2, 8); }},
    {"ura0", [] { return Shout(0.32, 190, 150, 9); }},
    {"ura1", [] { return Shout(0.42, 160, 110, 10); }},
    {"throw",
     [] {
       Wave w = Whoosh(0.3, 600, 2000, 2.0, 11);
       Sweep osc;
       for (size_t i = 0; i < w.size(); ++i) {
         double t = Time(i);
         w[i] += 0.3 * Tri(osc.Next(300, 900, t, 0.3)) * (1 - t / 0.3);
       }
       return w;
     }},
    {"charge",
     [] {
       Wave w(Samples(0.5));
       Sweep osc;
       for (size_t i = 0; i < w.size(); ++i) {
         double t = Time(i);
         // Tremolo: the level swings between 0.2 and 1.0 thirty times a second.
         double trem = 0.6 + 0.4 * std::sin(kTau * 30 * t);
         w[i] = 0.4 * Square(osc.Next(200, 1200, t, 0.5), 0.3) * trem * std::min((0.5 - t) / 0.05, 1.0);
       }
       return w;
     }},
    {"step_jump", [] { return Thump(0.08, 220, 120, 40, 0.8, 80, 2500, 12); }},
    {"down0",
     [] {
       Wave a = Thump(0.45, 65, 32, 8, 0.8, 12, 600, 13);
       Wave b = Thump(0.2, 80, 40, 16, 0.6, 25, 800, 14);
       // The second, softer thump starts at 0.16 s and ends at 0.36 s, inside the first one's 0.45
       // s, so it is not cut off.
       size_t off = Samples(0.16);
       for (size_t i = 0; i < b.size() && off + i < a.size(); ++i) a[off + i] += 0.6 * b[i];
       return a;
     }},
    {"levelup", [] { return Tones({{523.25, 0.1}, {659.25, 0.1}, {783.99, 0.1}, {1046.5, 0.35}}, 0.015, 0.5, 4); }},
    {"burning",
     [] {
       Wave w(Samples(0.9));
       Lcg rnd(15);
       LowPass lp;
       for (size_t i = 0; i < w.size(); ++i) {
         double t = Time(i), u = t / 0.9;
         // Rises to its peak of 0.8 at one fifth of the length, then falls in a straight line to
         // 0.
         double env = std::min(u * 5, 1.0) * (1 - u);
         double roar = lp.Step(rnd.Signed(), 500 + 1500 * (1 - u));
         // One sample in 400 on average becomes a click, about 55 a second.
         double crackle = (rnd.Below(400) == 0) ? rnd.Signed() * 0.8 : 0;
         w[i] = (roar * 2.5 + crackle) * env;
       }
       return w;
     }},
    {"bubu",
     [] {
       Wave w(Samples(0.66));
       for (size_t i = 0; i < w.size(); ++i) {
         double t = Time(i);
         bool on = t < 0.26 || (t > 0.36 && t < 0.62);
         w[i] = on ? 0.4 * Square(98 * t) + 0.15 * Square(196 * t, 0.3) : 0;
       }
       return w;
     }},
    {"don", [] { return Thump(0.25, 120, 60, 11, 0.3, 40, 1200, 16); }},
    {"click", [] { return Tones({{2000, 0.02}}, 0.0, 0.5, 60); }},
    {"coin", [] { return Tones({{987.77, 0.07}, {1318.5, 0.35}}, 0.0, 0.5, 6); }},
    {"po",
     [] {
       Wave w(Samples(0.12));
       Sweep osc;
       for (size_t i = 0; i < w.size(); ++i) {
         double t = Time(i);
         w[i] = 0.5 * std::sin(kTau * osc.Next(640, 400, t, 0.12)) * std::exp(-t * 25);
       }
       return w;
     }},
};

// ---------------------------------------------------------------------------
// Music: four bars looped seamlessly (notes ringing past the end wrap round).

struct Song {
  // Unlike an effect's name, this one includes the extension.
  const char* name;
  double bpm;
  int32_t chords[4][3];  // one triad (MIDI notes) per bar
  // The patterns are indexed modulo 32 or 16, so a string shorter than that would be read past its
  // end.
  const char* lead;      // 32 steps (two bars, repeated): 0-3 chord tone (+12 for 4-7), '.' rest, '-' hold
  const char* bass;      // 16 steps per bar: 'r' root, 'f' fifth, 'o' octave, '.', '-'
  const char* drums;     // 16 steps per bar: 'k' kick, 's' snare, 'h' hat, 'x' kick + hat, 'S' snare + hat
  double leadDuty;
  int32_t leadOctave;    // added to the chord tones of the lead, in semitones
};

const Song kSongs[] = {
    {"title.wav", 120, {{57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 56, 59}},
     "0-2-4---3-2-1---4-5-6---5-4-2---", "r--rr--rr--rr-o-", "k...s...k.k.s...", 0.25, 12},
    {"r03.wav", 150, {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}},
     "02420242135313531242124202420246", "r.o.r.o.r.o.r.o.", "x.h.S.h.x.h.S.hh", 0.5, 12},
    {"newbgm.wav", 120, {{62, 66, 69}, {59, 62, 66}, {55, 59, 62}, {57, 61, 64}},
     "4---2---1-2-0---5---4---2-1-2---", "r-------f-------", "k.......s.......", 0.5, 12},
    {"stage1.wav", 150, {{52, 55, 59}, {48, 52, 55}, {50, 54, 57}, {47, 51, 54}},
     "0.0.2.0.3-2.1.2.4.4.2.4.5-4.2.1.", "rrorrrorrrorrfor", "x.h.S.hxx.h.S.hh", 0.25, 12},
    {"boss.wav", 180, {{50, 53, 57}, {46, 50, 53}, {48, 52, 55}, {45, 49, 52}},
     "0202420246420202131353135753131.", "rrrorrrorrrorrro", "xhxhShxhxhxhShSS", 0.3, 12},
};

double Midi(int32_t n) { return 440.0 * std::pow(2.0, (n - 69) / 12.0); }

struct Voice {
  double start;  // seconds
  // Does not include the 0.08 s release that VoiceSample adds.
  double length;
  double freq;
  int32_t kind;  // 0 lead, 1 bass, 2 pad
  double duty;
};

// t counts from the note's start. The level rises over 6 ms, and after v.length it fades to 0 over
// 80 ms; outside that span the result is 0. Only the lead uses duty.
double VoiceSample(const Voice& v, double t) {
  if (t < 0 || t > v.length + 0.08) return 0;
  double env = std::min(t / 0.006, 1.0);
  if (t > v.length) env *= 1 - (t - v.length) / 0.08;
  switch (v.kind) {
    case 0: return 0.16 * Square(v.freq * t, v.duty) * env * (0.7 + 0.3 * std::exp(-t * 6));
    case 1: return 0.24 * Tri(v.freq * t) * env + 0.05 * Saw(v.freq * t) * env;
    default: return 0.07 * Tri(v.freq * t) * env;
  }
}

Wave RenderSong(const Song& s) {
  // Length of a sixteenth note: 0.125 s at 120 bpm, which makes the 64 steps 8 s or 176400
  // samples.
  const double step = 60.0 / s.bpm / 4.0;
  const size_t total = size_t(SafeRound(64 * step * kRate));
  Wave w(total, 0.0);
  std::vector<Voice> voices;
  auto addNotes = [&](const char* pat, int32_t len, int32_t kind, auto toneOf) {
    for (int32_t i = 0; i < 64; ++i) {
      char c = pat[i % len];
      if (c == '.' || c == '-') continue;
      // Counts the '-' marks that follow, wrapping at the pattern's end and stopping at one bar.
      // In "4---" the note holds 4 steps, 0.49 s at 120 bpm after the 10 ms cut.
      int32_t hold = 1;
      while (hold < 16 && pat[(i + hold) % len] == '-') ++hold;
      int32_t note = toneOf(c, i / 16);
      // toneOf returns 0 for a character it does not know, which drops the note.
      if (note <= 0) continue;
      voices.push_back({i * step, hold * step - 0.01, Midi(note), kind, s.leadDuty});
    }
  };
  addNotes(s.lead, 32, 0, [&](char c, int32_t bar) {
    int32_t k = c - '0';
    if (k < 0 || k > 7) return 0;
    const int32_t* ch = s.chords[bar];
    int32_t tones[4] = {ch[0], ch[1], ch[2], ch[0] + 12};
    // With the chord 57, 60, 64 and leadOctave 12, '5' picks 60 and adds 12 twice, giving 84. '3'
    // and '4' give the same pitch, the root an octave up.
    return tones[k % 4] + (k >= 4 ? 12 : 0) + s.leadOctave;
  });
  addNotes(s.bass, 16, 1, [&](char c, int32_t bar) {
    // Two octaves below the chord's root: 57 becomes 33, which is 55 Hz.
    int32_t root = s.chords[bar][0] - 24;
    return c == 'r' ? root : c == 'f' ? root + 7 : c == 'o' ? root + 12 : 0;
  });
  for (int32_t bar = 0; bar < 4; ++bar)
    for (int32_t k = 0; k < 3; ++k) voices.push_back({bar * 16 * step, 16 * step - 0.02, Midi(s.chords[bar][k]), 2, 0.5});
  for (const Voice& v : voices) {
    // The length covers the release, and the modulo below carries the tail of a late note to the
    // start. At 120 bpm the last chord ends at 8.06 s, so 0.06 s of it sounds over the loop's
    // opening.
    size_t from = size_t(v.start * kRate), len = size_t((v.length + 0.08) * kRate);
    for (size_t i = 0; i < len; ++i) w[(from + i) % total] += VoiceSample(v, Time(i));
  }
  // Drums.
  Lcg rnd(uint32_t(s.bpm));
  for (int32_t i = 0; i < 64; ++i) {
    char c = s.drums[i % 16];
    // Rounded from the step number each time, not summed up: at 180 bpm a step is 1837.5 samples,
    // and adding rounded steps would drift.
    size_t from = size_t(SafeRound(i * step * kRate));
    bool kick = c == 'k' || c == 'x', snare = c == 's' || c == 'S', hat = c == 'h' || c == 'x' || c == 'S';
    for (size_t j = 0; j < Samples(0.18); ++j) {
      double t = Time(j), v = 0;
      // The bracket is the integral of 45 + 105 * exp(-30t), so the kick drops from 150 Hz towards
      // 45 Hz without a break in phase.
      if (kick) v += 0.5 * std::sin(kTau * (45 * t + 105 * (1 - std::exp(-t * 30)) / 30)) * std::exp(-t * 18);
      if (snare) v += (0.25 * rnd.Signed() + 0.15 * std::sin(kTau * 185 * t)) * std::exp(-t * 28);
      if (hat && t < 0.04) v += 0.08 * rnd.Signed() * std::exp(-t * 90);
      w[(from + j) % total] += v;
    }
  }
  // Bends the finished mix softly into -0.9 to 0.9, whatever number of voices overlap, which is
  // why songs skip Normalise. It must follow all the mixing.
  for (double& v : w) v = std::tanh(v * 1.1) * 0.9;
  return w;
}

}  // namespace

void GenerateSounds(const std::string& root) {
  MakeDir(root + "sound");
  MakeDir(root + "music");
  for (const Effect& e : kEffects) {
    Wave w = e.make();
    // The order matters: removing the mean shifts the peak, so Normalise comes after it, and it
    // would lift faded ends off zero, so FadeEnds comes last. Fading only lowers samples, so the
    // peak stays within 0.85.
    RemoveDc(w);
    Normalise(w, 0.85);
    FadeEnds(w);
    WriteIfChanged(root + "sound/" + e.name + ".wav", EncodeWav(w));
  }
  for (const Song& s : kSongs) {
    Wave w = RenderSong(s);
    // No FadeEnds here: it would cut a dip into the music at each return to the start.
    RemoveDc(w);
    WriteIfChanged(root + "music/" + s.name, EncodeWav(w));
  }
}

std::vector<std::string> SoundEffectNames() {
  std::vector<std::string> names;
  for (const Effect& e : kEffects) names.push_back(std::string(e.name) + ".wav");
  return names;
}

std::vector<std::string> MusicNames() {
  std::vector<std::string> names;
  for (const Song& s : kSongs) names.push_back(s.name);
  return names;
}

}  // namespace datagen

/*
 * Synthesises the demo's sound effects and two music tracks from sines and seeded noise and writes
 * them as WAV files with the sound list. Small helpers make or change a buffer of float samples,
 * the effect functions layer them, and most finish with Normalize so their inner amplitudes matter
 * only relative to each other. Looped sounds need their end to run on into their start, which is
 * why they use AddWrapped, LoopFrequency and FilterLoop, while one-shot sounds use FadeEdges. The
 * kSounds table drives both the list and the files, so a sound added there appears in both. Fixed
 * seeds keep the noise repeatable.
 */
#include "tools/DemoSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "tools/DemoFiles.h"
#include "tools/DemoSpeech.h"
#include "tools/WavSynth.h"
#include "tools/WavWriter.h"

namespace {

constexpr double kRate = 22050.0;
// One blade pass of the four-bladed main rotor at 350 RPM is 945 frames, so
// rotor loops are whole numbers of blade passes.
constexpr int kBladePass = 945;

using Signal = std::vector<float>;

// Truncates to whole frames: 0.03 s is 661.5 frames and gives 661.
int Frames(double seconds) { return int(seconds * kRate); }

// Adds an event into a loop, wrapping past its end.
void AddWrapped(Signal& loop, int at, const Signal& event) {
  // The last of 24 blade passes starts at frame 21735 of 22680, so a slap of about 2646 frames
  // runs on over the first 1700 or so. Cutting it there would click at each repeat.
  for (size_t i = 0; i < event.size(); ++i) loop[(at + i) % loop.size()] += event[i];
}

// Tau is the time in seconds in which the amplitude falls to about 37 percent.
Signal Decay(int frames, double hz, double tau, double amp) {
  Signal s(frames);
  for (int i = 0; i < frames; ++i) {
    double t = i / kRate;
    s[i] = float(amp * std::sin(kTwoPi * hz * t) * std::exp(-t / tau));
  }
  return s;
}

// The filter is passed by value, so a burst works on its own copy and leaves no filter state
// behind for the caller.
Signal NoiseBurst(int frames, uint32_t seed, Biquad filter, double tau, double amp) {
  SynthNoise n(seed);
  Signal s(frames);
  for (int i = 0; i < frames; ++i)
    s[i] = float(amp * filter.Run(n.Next()) * std::exp(-(i / kRate) / tau));
  return s;
}

// Whatever reaches past the end of the target is dropped and the target never grows, unlike
// AddWrapped, which carries it to the start.
void Mix(Signal& into, const Signal& add, double gain = 1.0, int at = 0) {
  for (size_t i = 0; i < add.size() && at + i < into.size(); ++i) into[at + i] += float(add[i] * gain);
}

// In a loop an unfitted tone would generally stop in mid-cycle and click at the seam, so fitLoop
// lets LoopFrequency adjust it to the buffer's length.
void AddTone(Signal& s, double wanted, double amp, bool fitLoop) {
  double f = fitLoop ? LoopFrequency(wanted, int(s.size()), kRate) : wanted;
  for (size_t i = 0; i < s.size(); ++i) s[i] += float(amp * std::sin(kTwoPi * f * i / kRate));
}

Signal LoopNoise(int frames, uint32_t seed, Biquad filter, double amp) {
  SynthNoise n(seed);
  Signal s(frames);
  for (float& x : s) x = n.Next();
  // The noise is filtered as a complete loop, not sample by sample as in NoiseBurst, since a
  // filter started from rest would make the beginning differ from the end.
  FilterLoop(s, filter);
  for (float& x : s) x *= float(amp);
  return s;
}

// The rotor's blade slap: a short low thump with a puff of noise per blade.
void AddBladeSlaps(Signal& loop, double amp, double noiseCutoff, uint32_t seed) {
  // Slightly unequal blades give the beat of a turning rotor. The pattern repeats every four
  // passes, so the loop should hold a multiple of four; 24 passes are six whole turns.
  const double pattern[4] = {1.0, 0.86, 0.95, 0.8};
  int passes = int(loop.size()) / kBladePass;
  for (int k = 0; k < passes; ++k) {
    double a = amp * pattern[k % 4];
    // A slap lasts 0.12 s but the blades pass every 0.043 s, so up to three overlap and the thump
    // never quite stops.
    Signal thump = Decay(Frames(0.12), 62.0, 0.03, a);
    // Adding k to the seed gives each slap its own noise; one seed for all would sound like a
    // machine repeating a sample.
    Mix(thump, NoiseBurst(Frames(0.12), seed + k, Biquad::LowPass(noiseCutoff, 0.7, kRate), 0.02,
                          a * 1.6));
    AddWrapped(loop, k * kBladePass, thump);
  }
}

Signal EngineOutside() {
  Signal s(kBladePass * 24, 0.0f);
  AddBladeSlaps(s, 0.7, 900.0, 100);
  AddTone(s, 1750.0, 0.05, true);
  AddTone(s, 3500.0, 0.02, true);
  AddTone(s, 105.0, 0.08, true);
  AddTone(s, 210.0, 0.04, true);
  Mix(s, LoopNoise(int(s.size()), 7, Biquad::LowPass(700.0, 0.7, kRate), 0.5));
  Normalize(s, 0.8f);
  return s;
}

// The same rotor heard from inside: slaps at half the strength, more turbine whine and a final
// low-pass over the whole mix. That filter comes after the tones on purpose, so the 2625 Hz one is
// dulled as well.
Signal EngineCockpit() {
  Signal s(kBladePass * 24, 0.0f);
  AddBladeSlaps(s, 0.35, 500.0, 200);
  AddTone(s, 1750.0, 0.09, true);
  AddTone(s, 2625.0, 0.03, true);
  AddTone(s, 52.0, 0.12, true);
  Mix(s, LoopNoise(int(s.size()), 8, Biquad::LowPass(400.0, 0.7, kRate), 0.6));
  FilterLoop(s, Biquad::LowPass(1800.0, 0.7, kRate));
  Normalize(s, 0.7f);
  return s;
}

Signal EngineIdle(bool cockpit) {
  Signal s(Frames(1.0), 0.0f);
  AddTone(s, 900.0, cockpit ? 0.12 : 0.08, true);
  AddTone(s, 1800.0, 0.03, true);
  // Slow rotor at idle: ten soft swishes a second.
  double f = LoopFrequency(10.0, int(s.size()), kRate);
  Signal swish = LoopNoise(int(s.size()), cockpit ? 11 : 12,
                           Biquad::LowPass(cockpit ? 300.0 : 600.0, 0.7, kRate), 0.6);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] += swish[i] * float(0.5 + 0.5 * std::pow(std::sin(kTwoPi * f * i / kRate), 2.0));
  if (cockpit) FilterLoop(s, Biquad::LowPass(1500.0, 0.7, kRate));
  Normalize(s, 0.6f);
  return s;
}

// A whine gliding along a frequency curve, with an amplitude curve.
Signal Glide(double seconds, const std::function<double(double)>& hz,
             const std::function<double(double)>& amp) {
  Signal s(Frames(seconds));
  // The phase is summed step by step because the pitch changes; computing sin(hz(t) * t) directly
  // would give a wrong pitch while gliding.
  double phase = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = i / kRate;
    phase += kTwoPi * hz(t) / kRate;
    s[i] = float(amp(t) * (std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase)));
  }
  return s;
}

Signal EngineStart() {
  // The whine climbs from 250 Hz towards 1750 Hz, the tone in the running engine loops, and is at
  // about 1690 Hz after 7 s.
  Signal s = Glide(7.0, [](double t) { return 250.0 + 1500.0 * (1.0 - std::exp(-t / 2.2)); },
                   [](double t) { return 0.25 * std::min(1.0, t / 0.4); });
  // Ignition: a crackle between 0.6 and 1.4 s, then a growing rumble.
  Mix(s, NoiseBurst(Frames(0.8), 31, Biquad::BandPass(1800.0, 1.0, kRate), 0.25, 0.5), 1.0,
      Frames(0.6));
  SynthNoise n(32);
  Biquad low = Biquad::LowPass(300.0, 0.7, kRate);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = i / kRate;
    // The rumble grows linearly and reaches full strength at 6 s.
    s[i] += float(low.Run(n.Next()) * 0.8 * std::min(1.0, t / 6.0));
  }
  // Both fade lengths are in frames. The long one at the end lets the start sound give way softly.
  FadeEdges(s, 200, Frames(0.8));
  Normalize(s, 0.8f);
  return s;
}

Signal EngineEnd() {
  // The mirror of the start: from 1780 Hz down to about 140 Hz after 6 s, fading as it slows.
  Signal s = Glide(6.0, [](double t) { return 80.0 + 1700.0 * std::exp(-t / 1.8); },
                   [](double t) { return 0.3 * std::exp(-t / 2.2); });
  SynthNoise n(41);
  Biquad low = Biquad::LowPass(350.0, 0.7, kRate);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = i / kRate;
    s[i] += float(low.Run(n.Next()) * 0.7 * std::exp(-t / 1.5));
  }
  FadeEdges(s, 200, Frames(0.5));
  Normalize(s, 0.8f);
  return s;
}

Signal DoorSlide() {
  Signal s = LoopNoise(Frames(0.5), 51, Biquad::LowPass(260.0, 0.8, kRate), 1.0);
  double roll = LoopFrequency(14.0, int(s.size()), kRate);
  Signal rattle = LoopNoise(int(s.size()), 52, Biquad::BandPass(2200.0, 2.0, kRate), 0.6);
  for (size_t i = 0; i < s.size(); ++i) {
    // The factor swings between 0.6 and 1.0 and so gives the rattle a weight of 0.05 to 0.45: it
    // peaks with the rumble, like rollers passing joints.
    double m = 0.6 + 0.4 * std::fabs(std::sin(kTwoPi * roll * i / kRate));
    s[i] = float(s[i] * m + rattle[i] * (m - 0.55));
  }
  Normalize(s, 0.6f);
  return s;
}

// A thud with metal ringing, for doors, gear and boom locks.
Signal Clunk(double thumpHz, std::initializer_list<double> partials, uint32_t seed) {
  // Builds a low thump, a very short noise hit for the contact and a ringing tone per partial.
  // Each further partial is weaker, 0.25, 0.175, 0.1225, so list the most prominent first.
  Signal s = Decay(Frames(0.5), thumpHz, 0.06, 0.8);
  Mix(s, NoiseBurst(Frames(0.05), seed, Biquad::LowPass(1500.0, 0.7, kRate), 0.008, 1.2));
  double a = 0.25;
  for (double p : partials) {
    Mix(s, Decay(Frames(0.5), p, 0.12, a));
    a *= 0.7;
  }
  FadeEdges(s, 20, 400);
  Normalize(s, 0.85f);
  return s;
}

// An electric motor: a buzz with a whine on top.
Signal Motor(double seconds, double buzzHz, double whineHz, uint32_t seed) {
  Signal s(Frames(seconds), 0.0f);
  double f = LoopFrequency(buzzHz, int(s.size()), kRate);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = float(0.4 * std::tanh(3.0 * std::sin(kTwoPi * f * i / kRate)));
  FilterLoop(s, Biquad::LowPass(1500.0, 0.7, kRate));
  AddTone(s, whineHz, 0.08, true);
  Mix(s, LoopNoise(int(s.size()), seed, Biquad::HighPass(3000.0, 0.7, kRate), 0.08));
  Normalize(s, 0.6f);
  return s;
}

Signal Winch() {
  Signal s = Motor(0.5, 340.0, 1700.0, 61);
  double chatter = LoopFrequency(40.0, int(s.size()), kRate);
  Signal cable = LoopNoise(int(s.size()), 62, Biquad::BandPass(3000.0, 3.0, kRate), 0.8);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] += cable[i] * float(std::max(0.0, std::sin(kTwoPi * chatter * i / kRate)));
  Normalize(s, 0.6f);
  return s;
}

// Starting glides from 150 to 340 Hz, the buzz of the Winch loop, and stopping from 340 down to
// 100 Hz. Keep these in step with Winch, or the pitch jumps between the sounds.
Signal WinchChange(bool starting) {
  Signal s = Glide(0.35,
                   [starting](double t) { return starting ? 150.0 + 190.0 * t / 0.35 : 340.0 - 240.0 * t / 0.35; },
                   [starting](double t) { return starting ? 0.3 * t / 0.35 : 0.3 * (1.0 - t / 0.35); });
  // The click comes at the very start, or, when stopping, ends 0.3 s in, just before the sound is
  // over.
  Mix(s, NoiseBurst(Frames(0.03), starting ? 71 : 72, Biquad::BandPass(2500.0, 1.5, kRate), 0.005, 1.0),
      1.0, starting ? 0 : Frames(0.3) - Frames(0.03));
  FadeEdges(s, 30, 200);
  Normalize(s, 0.6f);
  return s;
}

Signal MasterWarning() {
  Signal s(Frames(0.8), 0.0f);
  // Two beeps of 0.15 s, 0.4 s apart in a loop of 0.8 s, leave equal pauses of 0.25 s, so the
  // repeat is even across the seam.
  for (double start : {0.0, 0.4}) {
    int a = Frames(start), n = Frames(0.15);
    for (int i = 0; i < n; ++i) {
      double t = i / kRate;
      // Ramps of 110 frames, about 5 ms, at both ends of a beep keep it from clicking. No
      // FadeEdges is needed, and the peak stays just under 0.5 without Normalize.
      double env = std::min({1.0, i / 110.0, (n - i) / 110.0});
      s[a + i] += float(env * 0.5 * std::tanh(2.5 * std::sin(kTwoPi * 1000.0 * t)));
    }
  }
  return s;
}

Signal GroundCollision() {
  Signal s(Frames(0.8), 0.0f);
  SynthNoise n(81), grain(82);
  Biquad band = Biquad::BandPass(900.0, 0.8, kRate);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = i / kRate;
    // A second noise switches the level between full and 0.35 from sample to sample, which
    // roughens the scrape.
    double g = grain.Next() > 0.6f ? 1.0 : 0.35;
    s[i] = float(band.Run(n.Next()) * g * std::exp(-t / 0.25));
  }
  Mix(s, Decay(Frames(0.4), 55.0, 0.08, 0.6));
  FadeEdges(s, 10, 600);
  Normalize(s, 0.9f);
  return s;
}

// Layers a sharp crack, a 3 s rumble and a deep thump, then scatters small crackles over the rest.
Signal Explosion() {
  Signal s(Frames(3.0), 0.0f);
  Mix(s, NoiseBurst(Frames(0.3), 91, Biquad::HighPass(800.0, 0.7, kRate), 0.05, 1.0));
  Mix(s, NoiseBurst(Frames(3.0), 92, Biquad::LowPass(220.0, 0.7, kRate), 0.8, 3.0));
  Mix(s, Decay(Frames(2.0), 42.0, 0.5, 0.8));
  SynthNoise crackle(93);
  // Starts after the opening crack has died away. The frame number serves as the crackle's seed,
  // so no two share the same one, and Mix cuts those near the end.
  for (size_t i = Frames(0.3); i < s.size(); ++i)
    if (crackle.Next() > 0.9985f) Mix(s, NoiseBurst(Frames(0.02), uint32_t(i), Biquad::BandPass(2500.0, 1.0, kRate), 0.004, 0.5), 1.0, int(i));
  FadeEdges(s, 10, Frames(0.6));
  Normalize(s, 0.95f);
  return s;
}

Signal Click() {
  Signal s = NoiseBurst(Frames(0.04), 5, Biquad::BandPass(2500.0, 1.2, kRate), 0.004, 1.0);
  FadeEdges(s, 5, 100);
  Normalize(s, 0.3f);
  return s;
}

// A row supplies both a line of the sound list and the WAV file "<name>.wav". The maker is a plain
// function pointer, so a lambda in the table must not capture anything.
struct DemoSound {
  const char* name;
  double referenceDistance;
  double gain;
  int looped;
  double updateRate;
  Signal (*make)();
};

// Entry 0 stands in for any name the list lacks: a soft click.
const DemoSound kSounds[] = {
    {"click", 10.0, 0.5, 0, 10.0, Click},
    {"engine_cockpit", 20.0, 1.0, 1, 30.0, EngineCockpit},
    {"engine_outside", 40.0, 1.0, 1, 15.0, EngineOutside},
    {"enginestart", 40.0, 1.0, 0, 10.0, EngineStart},
    {"engineend", 40.0, 1.0, 0, 10.0, EngineEnd},
    {"engineidle", 30.0, 0.8, 1, 10.0, [] { return EngineIdle(false); }},
    {"engineidle_cockpit", 20.0, 0.8, 1, 10.0, [] { return EngineIdle(true); }},
    {"door", 8.0, 0.8, 1, 15.0, DoorSlide},
    {"door_dunk", 8.0, 1.0, 0, 10.0, [] { return Clunk(70.0, {480.0, 910.0}, 53); }},
    {"hjul", 8.0, 0.7, 1, 10.0, [] { return Motor(0.5, 210.0, 1260.0, 54); }},
    {"hjul_dunk", 8.0, 0.9, 0, 10.0, [] { return Clunk(90.0, {820.0, 1370.0, 2210.0}, 55); }},
    {"hoist", 10.0, 0.8, 1, 10.0, [] { return Motor(1.0, 120.0, 760.0, 56); }},
    {"hoist_dunk", 10.0, 0.9, 0, 10.0, [] { return Clunk(80.0, {640.0, 1100.0}, 57); }},
    {"rope", 10.0, 0.8, 1, 10.0, Winch},
    {"rope_beg", 10.0, 0.8, 0, 10.0, [] { return WinchChange(true); }},
    {"rope_end", 10.0, 0.8, 0, 10.0, [] { return WinchChange(false); }},
    {"master_warning", 10.0, 0.6, 1, 10.0, MasterWarning},
    {"col_ground", 30.0, 1.0, 0, 15.0, GroundCollision},
    {"heli_explode", 100.0, 1.0, 0, 15.0, Explosion},
};

// --- music -----------------------------------------------------------------

double Note(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

struct Stereo {
  Signal left, right;
  explicit Stereo(int frames) : left(frames, 0.0f), right(frames, 0.0f) {}
  void Add(const Signal& s, int at, double gain, double pan) {
    // Panning only lowers the far side: at 0 both channels get the full gain, at 0.5 the left gets
    // half and the right stays full. Pan should stay within -1 to 1, beyond which the far side
    // turns negative.
    Mix(left, s, gain * (1.0 - std::max(0.0, pan)), at);
    Mix(right, s, gain * (1.0 + std::min(0.0, pan)), at);
  }
  Signal Interleaved() {
    float peak = 0.0f;
    // One peak is taken over both channels and one factor applied to both, since scaling them
    // separately would shift the stereo balance. A silent track keeps a factor of 1 and avoids
    // dividing by zero.
    for (size_t i = 0; i < left.size(); ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    float k = peak > 0.0f ? 0.8f / peak : 1.0f;
    Signal out(left.size() * 2);
    for (size_t i = 0; i < left.size(); ++i) {
      out[2 * i] = left[i] * k;
      out[2 * i + 1] = right[i] * k;
    }
    return out;
  }
};

// A soft pad chord: two slightly detuned saws per note through a low-pass.
Signal Pad(std::initializer_list<int> notes, double seconds, double detune) {
  Signal s(Frames(seconds), 0.0f);
  for (int m : notes) {
    // Two copies slightly apart in pitch beat slowly against each other. For A at 220 Hz a detune
    // of 0.003 gives 219.34 and 220.66 Hz, a beat of about 1.3 per second.
    for (double d : {1.0 - detune, 1.0 + detune}) {
      double f = Note(m) * d, phase = 0.0;
      for (size_t i = 0; i < s.size(); ++i) {
        phase += f / kRate;
        // The fractional part of the phase, stretched to -1..1, is the sawtooth.
        s[i] += float(0.15 * (2.0 * (phase - std::floor(phase)) - 1.0));
      }
    }
  }
  Biquad low = Biquad::LowPass(1100.0, 0.7, kRate);
  for (float& x : s) x = low.Run(x);
  int fade = Frames(0.6);
  FadeEdges(s, fade, fade);
  return s;
}

// A sine with a weaker octave above it under an exponential decay; the end fade removes what is
// left when the note is cut off before it has died away.
Signal Pluck(int midi, double seconds, double tau) {
  Signal s(Frames(seconds));
  double f = Note(midi);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = i / kRate;
    s[i] = float((std::sin(kTwoPi * f * t) + 0.3 * std::sin(kTwoPi * 2 * f * t)) * std::exp(-t / tau));
  }
  FadeEdges(s, 40, 200);
  return s;
}

// The menus: a calm A minor progression with an arpeggio.
Signal MenuTrack() {
  // Four bars of 4 s, one chord each, make 16 s.
  const double bar = 4.0;
  Stereo out(Frames(bar * 4));
  const std::initializer_list<int> chords[4] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
  const int arpeggio[4][4] = {{69, 72, 76, 72}, {65, 69, 72, 69}, {64, 67, 72, 67}, {67, 71, 74, 71}};
  for (int c = 0; c < 4; ++c) {
    int at = Frames(c * bar);
    // The pad outlasts its bar by 0.6 s, the length of its fades, so neighbouring chords
    // cross-fade. The last one's tail is cut at the end of the track.
    Signal pad = Pad(chords[c], bar + 0.6, 0.003);
    out.Add(pad, at, 0.6, -0.3);
    // The second copy leans to the other side and comes 120 frames, about 5 ms, later, which
    // widens the sound.
    out.Add(pad, at + 120, 0.6, 0.3);
    for (int b = 0; b < 8; ++b)
      out.Add(Pluck(arpeggio[c][b % 4], 0.9, 0.35), at + Frames(b * 0.5), 0.35, b % 2 ? 0.5 : -0.5);
  }
  return out.Interleaved();
}

// Flight: a driving D minor groove at 120 beats a minute.
Signal FlightTrack() {
  const double beat = 0.5;
  // 32 beats of half a second, 16 s in all.
  Stereo out(Frames(beat * 32));
  const int roots[4] = {38, 34, 36, 33};  // D, B flat, C, A
  const int lead[16] = {74, 72, 69, 72, 70, 69, 65, 67, 72, 70, 67, 64, 69, 68, 69, 73};
  for (int b = 0; b < 32; ++b) {
    int at = Frames(b * beat);
    // Kick on every beat, snare on two and four, hat on the off-beat.
    Signal kick = Glide(0.25, [](double t) { return 50.0 + 90.0 * std::exp(-t / 0.03); },
                        [](double t) { return std::exp(-t / 0.09); });
    FadeEdges(kick, 20, 600);
    out.Add(kick, at, 0.9, 0.0);
    if (b % 2 == 1) {
      Signal snare = NoiseBurst(Frames(0.2), 300 + b, Biquad::BandPass(1800.0, 0.7, kRate), 0.05, 1.0);
      Mix(snare, Decay(Frames(0.2), 190.0, 0.04, 0.5));
      FadeEdges(snare, 10, 400);
      out.Add(snare, at, 0.5, 0.1);
    }
    // Seeds starting at 500 keep the hat's noise apart from the snare's, which starts at 300.
    out.Add(NoiseBurst(Frames(0.06), 500 + b, Biquad::HighPass(7000.0, 0.7, kRate), 0.015, 1.0),
            at + Frames(beat / 2), 0.12, -0.4);
    // Each root holds for 8 beats, so the four of them fill the 32 beats exactly.
    int root = roots[(b / 8) % 4];
    for (int e = 0; e < 2; ++e) {
      // The second note of a beat is an octave higher. At 0.24 s the notes are just shorter than
      // the half beat of 0.25 s and don't run into each other.
      Signal bass = Pluck(root + (e ? 12 : 0), 0.24, 0.12);
      out.Add(bass, at + Frames(e * beat / 2), 0.55, 0.0);
    }
    // A lead note comes on every second beat, so the 16 entries last for the whole track.
    if (b % 2 == 0) out.Add(Pluck(lead[b / 2], 0.9, 0.3), at, 0.3, 0.35);
  }
  return out.Interleaved();
}

// Three heading lines, then a row per sound in table order. The order matters, as the first entry
// is the fallback.
std::string SoundList() {
  std::string list =
      "Sound list\r\n"
      "name                file                     refdist  gain  looped  rate\r\n"
      "-------------------------------------------------------------------------\r\n";
  for (const DemoSound& s : kSounds) {
    char line[160];
    std::snprintf(line, sizeof line, "%-19s %-24s %7.1f %5.2f %7d %5.1f\r\n", s.name,
                  (std::string(s.name) + ".wav").c_str(), s.referenceDistance, s.gain, s.looped,
                  s.updateRate);
    list += line;
  }
  return list;
}

}  // namespace

// Writes the list, the effects, the music and finally the speech, and returns false at the first
// failure, leaving the files already written in place.
bool GenerateDemoSounds(const std::string& dirName, std::string& error) {
  std::filesystem::path dir(dirName);
  if (!WriteDemoFile(dir / "lists" / "sounds.tx", SoundList(), error)) return false;
  for (const DemoSound& s : kSounds) {
    // Effects are mono and music has two channels, which must match the interleaved samples that
    // the track functions return.
    std::string wav = BuildWav(1, 16, uint32_t(kRate), s.make());
    if (!WriteDemoFile(dir / "sounds" / (std::string(s.name) + ".wav"), wav, error)) return false;
  }
  if (!WriteDemoFile(dir / "music" / "track02.wav", BuildWav(2, 16, uint32_t(kRate), MenuTrack()), error))
    return false;
  if (!WriteDemoFile(dir / "music" / "track03.wav", BuildWav(2, 16, uint32_t(kRate), FlightTrack()), error))
    return false;
  return GenerateDemoSpeech(dirName, error);
}

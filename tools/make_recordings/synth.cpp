/*
 * Mixes sound into a track by addition, so notes and bursts can overlap in any order. Tonal notes
 * sum sine partials that share one running phase, while noise passes random numbers through
 * one-pole filters. Both walk the frames from onset to the end of the release, weight each sample
 * by the envelope and hand it to a common routine that cuts or wraps it. Sums may exceed full
 * scale until normalise is run over the finished channels.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace recordings {

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;
/// MIDI note of the tuning reference A4.
constexpr double referenceNote = 69.0;
/// Frequency of A4 in hertz.
constexpr double referenceFrequency = 440.0;
constexpr double semitonesPerOctave = 12.0;
/// Partials are kept below this fraction of the sample rate, so nothing folds back as aliasing.
constexpr double highestPartialShare = 0.45;
/// Seconds over which a vibrato grows from nothing to its full depth.
constexpr double vibratoFadeIn = 0.2;
/// Range of the 32-bit generator, used to map its output onto ±1.
constexpr double generatorHalfRange = 2147483648.0;

/// 0 at 0, 1 at 1, with zero slope at both ends.
double smoothStep(double x) {
    return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

/// Adds one sample at `frame`, cut or wrapped at the end of the track.
void put(Track& track, long frame, double value, Overflow overflow) {
    const auto size = static_cast<long>(track.size());
    if (overflow == Overflow::Wrap) {
        // C++ remainders keep the sign of the dividend, hence the second step: with 10 frames,
        // frame -1 gives -1, then 9. The track must not be empty, as its size is the divisor.
        track[static_cast<std::size_t>(((frame % size) + size) % size)] += value;
    } else if (frame >= 0 && frame < size) {
        track[static_cast<std::size_t>(frame)] += value;
    }
}

// Rounding up picks the first frame at or after the onset, so note time does not start negative. A
// start at 2.3 frames begins on frame 3.
long firstFrame(double start, int rate) {
    return static_cast<long>(std::ceil(start * rate));
}

long endFrame(double start, double gate, const Envelope& envelope, int rate) {
    return static_cast<long>(std::ceil((start + gate + envelope.release) * rate));
}

double vibratoSemitones(const Instrument& instrument, double time) {
    const double sinceOnset = time - instrument.vibratoDelay;
    if (instrument.vibratoDepth == 0.0 || sinceOnset <= 0.0) {
        return 0.0;
    }
    // With a depth of 0.12 semitones, 0.1 s after the onset gives 0.06. The sine also starts at
    // zero there, so the pitch does not jump.
    const double depth = instrument.vibratoDepth * std::min(1.0, sinceOnset / vibratoFadeIn);
    return depth * std::sin(twoPi * instrument.vibratoRate * sinceOnset);
}

// The clamp holds the final pitch through the release. From 150 Hz with glide 0.33, the pitch is
// about 86 Hz halfway through the gate and 49.5 Hz from key-up on.
double frequencyAt(const Instrument& instrument, const Note& note, double time) {
    const double slide = std::pow(note.glide, std::clamp(time / note.gate, 0.0, 1.0));
    return note.frequency * slide *
           std::pow(2.0, vibratoSemitones(instrument, time) / semitonesPerOctave);
}

/// The partials that stay below the aliasing limit even at the note's highest pitch.
std::vector<Partial> audiblePartials(const Instrument& instrument, const Note& note, int rate) {
    // A downward glide is highest at its start, hence the max with 1. At rate 22050 the limit is
    // 9922.5 Hz, so a steady 1000 Hz note keeps harmonic 9 and loses 10.
    const double highest = note.frequency * std::max(1.0, note.glide) *
                           std::pow(2.0, instrument.vibratoDepth / semitonesPerOctave);
    std::vector<Partial> kept;
    std::copy_if(instrument.partials.begin(), instrument.partials.end(), std::back_inserter(kept),
                 [&](const Partial& p) { return p.ratio * highest < highestPartialShare * rate; });
    return kept;
}

/// A one-pole low-pass filter; its complement is the matching high-pass.
class OnePole {
public:
    OnePole(double corner, int rate) : coefficient(1.0 - std::exp(-twoPi * corner / rate)) {}
    // Every call advances the state, also through highPass, so a filter object serves one signal
    // and takes each sample once, in order.
    double lowPass(double input) { return state += coefficient * (input - state); }
    double highPass(double input) { return input - lowPass(input); }

private:
    double coefficient;
    double state = 0.0;
};

} // namespace

double noteFrequency(double midiNote) {
    return referenceFrequency * std::pow(2.0, (midiNote - referenceNote) / semitonesPerOctave);
}

// The count is the highest harmonic tried, not the number returned. At duty 0.25, harmonics 4 and
// 8 vanish; the threshold catches the tiny rounding residue sin leaves there.
std::vector<Partial> pulsePartials(int count, double duty) {
    std::vector<Partial> partials;
    for (int k = 1; k <= count; ++k) {
        const double level = std::sin(std::numbers::pi * k * duty) / k;
        if (std::abs(level) > 1e-9) {
            partials.push_back({.ratio = double(k), .level = level});
        }
    }
    return partials;
}

std::vector<Partial> sawPartials(int count) {
    std::vector<Partial> partials;
    for (int k = 1; k <= count; ++k) {
        partials.push_back({.ratio = double(k), .level = 1.0 / k});
    }
    return partials;
}

std::vector<Partial> trianglePartials(int count) {
    std::vector<Partial> partials;
    for (int k = 1; k <= count; k += 2) {
        // Signs alternate over the odd harmonics: 1, -1/9, 1/25, -1/49.
        const double sign = (k / 2) % 2 == 0 ? 1.0 : -1.0;
        partials.push_back({.ratio = double(k), .level = sign / (k * k)});
    }
    return partials;
}

double Envelope::level(double time, double gate) const {
    if (time < 0.0) {
        return 0.0;
    }
    // The three factors multiply, so a key released during the attack fades from the level
    // reached. Zero attack or release skips its division.
    const double rise = time < attack ? smoothStep(time / attack) : 1.0;
    const double held = sustain + (1.0 - sustain) * std::exp(-std::max(0.0, time - attack) / decay);
    const double afterKeyUp = time - gate;
    const double fall = afterKeyUp <= 0.0       ? 1.0
                        : afterKeyUp >= release ? 0.0
                                                : 1.0 - smoothStep(afterKeyUp / release);
    return rise * held * fall;
}

void addNote(Track& track, int rate, const Instrument& instrument, const Note& note,
             Overflow overflow) {
    const std::vector<Partial> partials = audiblePartials(instrument, note, rate);
    const long end = endFrame(note.start, note.gate, instrument.envelope, rate);
    double phase = 0.0;
    for (long frame = firstFrame(note.start, rate); frame < end; ++frame) {
        const double time = double(frame) / rate - note.start;
        double sum = 0.0;
        for (const Partial& partial : partials) {
            sum += partial.level * std::exp(-partial.extraDecay * time) *
                   std::sin(partial.ratio * phase);
        }
        put(track, frame, note.level * instrument.envelope.level(time, note.gate) * sum, overflow);
        // Phase is accumulated because the frequency changes from frame to frame; computing it
        // from time alone would bend the pitch wrongly. It is left unwrapped, since a jump of one
        // turn would break partials with fractional ratios.
        phase += twoPi * frequencyAt(instrument, note, time) / rate;
    }
}

void addNoise(Track& track, int rate, std::mt19937& random, const Envelope& envelope,
              const NoiseBurst& burst, Overflow overflow) {
    OnePole lowCut(burst.lowCorner, rate);
    // Two equal low-passes in series make the upper cut steeper than the lower one.
    OnePole highCut1(burst.highCorner, rate);
    OnePole highCut2(burst.highCorner, rate);
    const long end = endFrame(burst.start, burst.gate, envelope, rate);
    for (long frame = firstFrame(burst.start, rate); frame < end; ++frame) {
        const double time = double(frame) / rate - burst.start;
        // One number is drawn per frame from the caller's generator, so the order and length of
        // earlier bursts affect later ones.
        const double white = double(random()) / generatorHalfRange - 1.0;
        const double band = highCut2.lowPass(highCut1.lowPass(lowCut.highPass(white)));
        put(track, frame, burst.level * envelope.level(time, burst.gate) * band, overflow);
    }
}

void normalise(std::vector<Track>& channels, double peak) {
    double loudest = 0.0;
    for (const Track& track : channels) {
        for (double sample : track) {
            loudest = std::max(loudest, std::abs(sample));
        }
    }
    // One gain for all channels preserves their balance: a loudest sample of 1.4 with peak 0.7
    // halves everything.
    for (Track& track : channels) {
        for (double& sample : track) {
            sample *= peak / loudest;
        }
    }
}

} // namespace recordings

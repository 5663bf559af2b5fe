// A small additive synthesiser: notes made of sine partials under a click-free envelope, and
// filtered noise bursts for the percussive parts. Everything is rendered in double precision at
// full scale ±1 and only quantised when the file is written.
#pragma once

#include <random>
#include <vector>

namespace recordings {

/// One channel of samples, full scale ±1.
using Track = std::vector<double>;

/// Frequency in hertz of a MIDI note number (69 is A4, 440 Hz).
double noteFrequency(double midiNote);

/// One sine component of a tone.
struct Partial {
    double ratio;            ///< frequency as a multiple of the note's
    double level;            ///< amplitude relative to the note's level
    double extraDecay = 0.0; ///< per second on top of the envelope: bells lose their top first
};

/// The chip waves as sums of harmonics; harmonics above what the sample rate can hold are
/// dropped when a note is rendered.
std::vector<Partial> pulsePartials(int count, double duty);
std::vector<Partial> sawPartials(int count);
std::vector<Partial> trianglePartials(int count);

/// Smooth attack, exponential fall toward the sustain level while the key is held, then a smooth
/// release to exact silence: no note starts or stops with a click.
struct Envelope {
    double attack;  ///< seconds to full level
    double decay;   ///< time constant in seconds of the fall toward sustain
    double sustain; ///< level held while the key is down, 0..1
    double release; ///< seconds from key-up to silence

    /// Level at `time` seconds after the start of a note held for `gate` seconds.
    double level(double time, double gate) const;
};

struct Instrument {
    std::vector<Partial> partials;
    Envelope envelope;
    double vibratoDepth = 0.0; ///< semitones either way
    double vibratoRate = 0.0;  ///< hertz
    double vibratoDelay = 0.0; ///< seconds before the vibrato fades in
};

/// One played note; its pitch slides exponentially by `glide` (end / start frequency) over the
/// gate.
struct Note {
    double start;     ///< seconds
    double gate;      ///< seconds the key is held; the release follows
    double frequency; ///< hertz at the start
    double level;
    double glide = 1.0;
};

/// A burst of noise between two corner frequencies.
struct NoiseBurst {
    double start; ///< seconds
    double gate;  ///< seconds; the envelope's release follows
    double level;
    double lowCorner;  ///< hertz below which the noise is cut
    double highCorner; ///< hertz above which the noise is cut
};

/// What happens to sound that runs past the end of a track: cut off, or wrapped round to the
/// start, which makes a loop of the track's length play as one continuous piece.
enum class Overflow { Cut, Wrap };

void addNote(Track& track, int rate, const Instrument& instrument, const Note& note,
             Overflow overflow = Overflow::Cut);

void addNoise(Track& track, int rate, std::mt19937& random, const Envelope& envelope,
              const NoiseBurst& burst, Overflow overflow = Overflow::Cut);

/// Scales all channels together so the loudest sample reaches `peak` (fraction of full scale).
void normalise(std::vector<Track>& channels, double peak);

} // namespace recordings

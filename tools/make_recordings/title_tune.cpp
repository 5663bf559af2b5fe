// The title music: sixteen bars in C major at about 131 beats a minute, lead, octave bass, a
// chip arpeggio from the fifth bar on, and light drums. Every part is rendered onto a track
// exactly one loop long with its tails wrapped round to the start, so the track is one period
// of an endless piece and the end runs into the start without a step.
#include "pitch.h"
#include "recordings.h"

namespace recordings {

namespace {

constexpr Format tuneFormat{
    .channels = 1, .rate = 22050, .bitsPerSample = 16, .sampleBytes = 1290470};
/// Peak of the music: a little under the effects, which it never plays with anyway.
constexpr double tunePeak = 0.7;
/// Noise of the drums comes from its own seeded generator.
constexpr unsigned drumSeed = 4;
constexpr int bars = 16;
/// The grid is eighth notes.
constexpr int slotsPerBar = 8;
constexpr int slotsPerLoop = bars * slotsPerBar;
/// Bar (counted from 0) where the arpeggio joins in.
constexpr int arpeggioEntryBar = 4;
/// Seconds of silence between the end of a note's release and the next slot, so notes speak.
constexpr double articulation = 0.02;
/// Mix: the lead on top, the bass close under it, the arpeggio a shimmer in the background.
constexpr double leadLevel = 0.5;
constexpr double bassLevel = 0.45;
constexpr double arpeggioLevel = 0.11;
constexpr int octave = 12;

struct Chord {
    int bass;
    int tones[4]; ///< arpeggio notes, low to high
};

constexpr Chord cMajor{C3, {C5, E5, G5, C6}};
constexpr Chord aMinor{A2, {A4, C5, E5, A5}};
constexpr Chord fMajor{F2, {F4, A4, C5, F5}};
constexpr Chord gMajor{G2, {G4, B4, D5, G5}};
constexpr Chord eMinor{E2, {E4, G4, B4, E5}};

/// One chord a bar; the last bar's G leads back into the first bar's C.
constexpr Chord progression[bars] = {cMajor, aMinor, fMajor, gMajor, cMajor, aMinor,
                                     fMajor, gMajor, fMajor, gMajor, eMinor, aMinor,
                                     fMajor, gMajor, cMajor, gMajor};

struct MelodyNote {
    int slot;
    int length; ///< in slots
    int pitch;
};

constexpr MelodyNote melody[] = {
    {0, 2, E5},   {2, 2, G5},   {4, 2, C6},   {6, 2, G5},                // C
    {8, 3, A5},   {11, 1, G5},  {12, 2, E5},  {14, 2, C5},               // Am
    {16, 2, F5},  {18, 2, A5},  {20, 2, C6},  {22, 2, A5},               // F
    {24, 3, G5},  {27, 1, F5},  {28, 2, E5},  {30, 2, D5},               // G
    {32, 2, E5},  {34, 2, G5},  {36, 2, C6},  {38, 2, E6},               // C
    {40, 3, D6},  {43, 1, C6},  {44, 4, A5},                             // Am
    {48, 2, F5},  {50, 1, A5},  {51, 1, C6},  {52, 2, D6},  {54, 2, C6}, // F
    {56, 2, B5},  {58, 2, A5},  {60, 4, G5},                             // G
    {64, 2, A5},  {66, 1, A5},  {67, 1, G5},  {68, 2, A5},  {70, 2, C6}, // F
    {72, 2, B5},  {74, 2, G5},  {76, 2, D5},  {78, 2, G5},               // G
    {80, 2, G5},  {82, 2, B5},  {84, 3, E6},  {87, 1, D6},               // Em
    {88, 2, C6},  {90, 1, B5},  {91, 1, A5},  {92, 4, E5},               // Am
    {96, 2, F5},  {98, 2, A5},  {100, 2, C6}, {102, 2, F6},              // F
    {104, 2, E6}, {106, 2, D6}, {108, 2, B5}, {110, 2, G5},              // G
    {112, 3, C6}, {115, 1, B5}, {116, 2, C6}, {118, 2, E6},              // C
    {120, 2, D6}, {122, 2, B5}, {124, 2, G5}, {126, 2, D5},              // G, back to E5
};

const Instrument lead{.partials = pulsePartials(10, 0.25),
                      .envelope = {.attack = 0.008, .decay = 0.3, .sustain = 0.6, .release = 0.04},
                      .vibratoDepth = 0.12,
                      .vibratoRate = 5.5,
                      .vibratoDelay = 0.18};
const Instrument bass{
    .partials = trianglePartials(9),
    .envelope = {.attack = 0.005, .decay = 0.12, .sustain = 0.55, .release = 0.03}};
const Instrument arpeggio{
    .partials = pulsePartials(8, 0.125),
    .envelope = {.attack = 0.002, .decay = 0.04, .sustain = 0.0, .release = 0.015}};
const Instrument kick{
    .partials = {{.ratio = 1.0, .level = 1.0}},
    .envelope = {.attack = 0.001, .decay = 0.07, .sustain = 0.0, .release = 0.04}};
const Envelope snareEnvelope{.attack = 0.001, .decay = 0.045, .sustain = 0.0, .release = 0.04};
const Envelope hatEnvelope{.attack = 0.0005, .decay = 0.012, .sustain = 0.0, .release = 0.015};

class TitleTune {
public:
    TitleTune() : recording(silence(tuneFormat)) {}

    Recording make() {
        addMelody();
        addBass();
        addArpeggio();
        addDrums();
        normalise(recording.channels, tunePeak);
        return std::move(recording);
    }

private:
    double slotSeconds() const { return double(track().size()) / recording.rate / slotsPerLoop; }
    double slotStart(double slot) const { return slot * slotSeconds(); }

    /// Key-down time that lets the release end just before the next note is due.
    double gateFor(double slots, const Instrument& instrument) const {
        return slots * slotSeconds() - instrument.envelope.release - articulation;
    }

    void play(const Instrument& instrument, double slot, double slots, int pitch, double level) {
        addNote(track(), recording.rate, instrument,
                {.start = slotStart(slot),
                 .gate = gateFor(slots, instrument),
                 .frequency = noteFrequency(pitch),
                 .level = level},
                Overflow::Wrap);
    }

    void addMelody() {
        for (const MelodyNote& note : melody) {
            play(lead, note.slot, note.length, note.pitch, leadLevel);
        }
    }

    /// Octave-jumping eighths on the chord's root.
    void addBass() {
        for (int bar = 0; bar < bars; ++bar) {
            for (int eighth = 0; eighth < slotsPerBar; ++eighth) {
                const int jump = eighth % 2 == 0 ? 0 : octave;
                play(bass, bar * slotsPerBar + eighth, 1, progression[bar].bass + jump, bassLevel);
            }
        }
    }

    /// Sixteenths running up the chord.
    void addArpeggio() {
        for (int bar = arpeggioEntryBar; bar < bars; ++bar) {
            for (int sixteenth = 0; sixteenth < 2 * slotsPerBar; ++sixteenth) {
                play(arpeggio, bar * slotsPerBar + sixteenth / 2.0, 0.5,
                     progression[bar].tones[sixteenth % 4], arpeggioLevel);
            }
        }
    }

    void addKick(int slot) {
        addNote(track(), recording.rate, kick,
                {.start = slotStart(slot),
                 .gate = 0.06,
                 .frequency = 150.0,
                 .level = 0.6,
                 .glide = 0.33},
                Overflow::Wrap);
    }

    void addSnare(std::mt19937& random, int slot) {
        addNoise(track(), recording.rate, random, snareEnvelope,
                 {.start = slotStart(slot),
                  .gate = 0.03,
                  .level = 0.5,
                  .lowCorner = 900,
                  .highCorner = 6000},
                 Overflow::Wrap);
    }

    void addHat(std::mt19937& random, int slot) {
        addNoise(track(), recording.rate, random, hatEnvelope,
                 {.start = slotStart(slot),
                  .gate = 0.005,
                  .level = 0.35,
                  .lowCorner = 6000,
                  .highCorner = 10000},
                 Overflow::Wrap);
    }

    /// Kick on one and three, snare on two and four, hats on the off-beats; the last bar ends in
    /// a double snare that throws the loop back to its start.
    void addDrums() {
        std::mt19937 random(drumSeed);
        for (int bar = 0; bar < bars; ++bar) {
            const int first = bar * slotsPerBar;
            const bool lastBar = bar == bars - 1;
            addKick(first);
            addKick(first + 4);
            addSnare(random, first + 2);
            addSnare(random, first + 6);
            for (int offBeat = 1; offBeat < slotsPerBar; offBeat += 2) {
                if (lastBar && offBeat == slotsPerBar - 1) {
                    addSnare(random, first + offBeat);
                } else {
                    addHat(random, first + offBeat);
                }
            }
        }
    }

    Track& track() { return recording.channels[0]; }
    const Track& track() const { return recording.channels[0]; }

    Recording recording;
};

} // namespace

Recording makeTitleTune() {
    return TitleTune().make();
}

} // namespace recordings

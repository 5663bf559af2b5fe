#include "recordings.h"

#include "pitch.h"

#include <cmath>
#include <numbers>
#include <span>

namespace recordings {

namespace {

/// Peak of the short effects: loud and clear, with headroom against clipping.
constexpr double effectPeak = 0.85;
/// Each recording with noise in it draws from its own generator, seeded so every run is the same.
constexpr unsigned hitSeed = 1;
constexpr unsigned skipSeed = 2;
constexpr unsigned selectSeed = 3;
/// Cents in an octave, for detuning.
constexpr double centsPerOctave = 1200.0;

constexpr Format hitFormat{.channels = 1, .rate = 22050, .bitsPerSample = 8, .sampleBytes = 554};
constexpr Format skipFormat{.channels = 1, .rate = 22050, .bitsPerSample = 8, .sampleBytes = 816};
constexpr Format missFormat{.channels = 1, .rate = 22050, .bitsPerSample = 8, .sampleBytes = 4370};
constexpr Format startFormat{
    .channels = 1, .rate = 11025, .bitsPerSample = 8, .sampleBytes = 26280};
constexpr Format gameOverFormat{
    .channels = 2, .rate = 44100, .bitsPerSample = 16, .sampleBytes = 816412};
constexpr Format lifeFormat{
    .channels = 2, .rate = 22050, .bitsPerSample = 16, .sampleBytes = 93152};
constexpr Format selectFormat{
    .channels = 1, .rate = 44100, .bitsPerSample = 16, .sampleBytes = 5228};
constexpr Format levelUpFormat{
    .channels = 1, .rate = 22050, .bitsPerSample = 16, .sampleBytes = 49234};

Recording finished(Recording recording, double peak) {
    normalise(recording.channels, peak);
    return recording;
}

/// One note of an effect's score.
struct Step {
    double start; ///< seconds
    double gate;  ///< seconds the key is held
    int pitch;
    double level;
    double pan = 0.0; ///< -1 left .. +1 right; only stereo recordings use it
};

/// Plays the steps into the recording. In stereo each note is placed by its pan at constant
/// power, its right channel tuned `detuneCents` above its left for width.
void play(Recording& recording, const Instrument& instrument, std::span<const Step> steps,
          double detuneCents = 0.0) {
    for (const Step& step : steps) {
        const Note note{.start = step.start,
                        .gate = step.gate,
                        .frequency = noteFrequency(step.pitch),
                        .level = step.level};
        if (recording.channels.size() == 1) {
            addNote(recording.channels[0], recording.rate, instrument, note);
            continue;
        }
        const double angle = (step.pan + 1.0) * std::numbers::pi / 4.0;
        const double spread = std::pow(2.0, detuneCents / 2.0 / centsPerOctave);
        addNote(recording.channels[0], recording.rate, instrument,
                {.start = note.start,
                 .gate = note.gate,
                 .frequency = note.frequency / spread,
                 .level = note.level * std::cos(angle)});
        addNote(recording.channels[1], recording.rate, instrument,
                {.start = note.start,
                 .gate = note.gate,
                 .frequency = note.frequency * spread,
                 .level = note.level * std::sin(angle)});
    }
}

/// A ball hit: a bright, glassy ping sliding down a fourth, over a tick of high noise.
Recording makeHit() {
    Recording hit = silence(hitFormat);
    const Instrument ping{
        .partials = {{.ratio = 1, .level = 1.0},
                     {.ratio = 2, .level = 0.45},
                     {.ratio = 3, .level = 0.25}},
        .envelope = {.attack = 0.001, .decay = 0.008, .sustain = 0.15, .release = 0.006}};
    addNote(
        hit.channels[0], hit.rate, ping,
        {.start = 0.0, .gate = 0.018, .frequency = noteFrequency(C7), .level = 1.0, .glide = 0.75});
    std::mt19937 random(hitSeed);
    addNoise(hit.channels[0], hit.rate, random,
             {.attack = 0.0005, .decay = 0.002, .sustain = 0.0, .release = 0.002},
             {.start = 0.0, .gate = 0.003, .level = 0.8, .lowCorner = 3000, .highCorner = 9000});
    return finished(std::move(hit), effectPeak);
}

/// A ball let go: a dull, low thump an octave down, with a puff of muffled noise.
Recording makeSkip() {
    Recording skip = silence(skipFormat);
    const Instrument thump{
        .partials = {{.ratio = 1, .level = 1.0}, {.ratio = 2, .level = 0.25}},
        .envelope = {.attack = 0.003, .decay = 0.015, .sustain = 0.3, .release = 0.008}};
    addNote(
        skip.channels[0], skip.rate, thump,
        {.start = 0.0, .gate = 0.028, .frequency = noteFrequency(A3), .level = 1.0, .glide = 0.5});
    std::mt19937 random(skipSeed);
    addNoise(skip.channels[0], skip.rate, random,
             {.attack = 0.002, .decay = 0.008, .sustain = 0.0, .release = 0.006},
             {.start = 0.0, .gate = 0.012, .level = 1.2, .lowCorner = 60, .highCorner = 700});
    return finished(std::move(skip), effectPeak);
}

/// A shot into nothing: a hollow square tone falling two octaves with a wobble.
Recording makeMiss() {
    Recording miss = silence(missFormat);
    const Instrument fall{
        .partials = pulsePartials(9, 0.5),
        .envelope = {.attack = 0.004, .decay = 0.12, .sustain = 0.45, .release = 0.02},
        .vibratoDepth = 0.4,
        .vibratoRate = 22.0};
    addNote(
        miss.channels[0], miss.rate, fall,
        {.start = 0.0, .gate = 0.175, .frequency = noteFrequency(E5), .level = 1.0, .glide = 0.25});
    return finished(std::move(miss), effectPeak);
}

/// The start of a game: a rising C major run over two octaves into a held, shimmering chord.
Recording makeStart() {
    Recording start = silence(startFormat);
    const Instrument chip{
        .partials = pulsePartials(7, 0.25),
        .envelope = {.attack = 0.004, .decay = 0.08, .sustain = 0.5, .release = 0.03}};
    constexpr Step run[] = {{0.0, 0.07, C4, 0.6}, {0.1, 0.07, E4, 0.6}, {0.2, 0.07, G4, 0.6},
                            {0.3, 0.07, C5, 0.6}, {0.4, 0.07, E5, 0.6}, {0.5, 0.07, G5, 0.6}};
    play(start, chip, run);
    Instrument held = chip;
    held.envelope = {.attack = 0.01, .decay = 0.6, .sustain = 0.3, .release = 0.35};
    held.vibratoDepth = 0.15;
    held.vibratoRate = 5.5;
    held.vibratoDelay = 0.25;
    constexpr Step chord[] = {{0.62, 1.38, C3, 0.3},
                              {0.62, 1.38, C5, 0.3},
                              {0.62, 1.38, E5, 0.3},
                              {0.62, 1.38, G5, 0.3},
                              {0.62, 1.38, C6, 0.3}};
    play(start, held, chord);
    return finished(std::move(start), effectPeak);
}

/// The last life lost: a slow minor phrase falling to the tonic over a wide, soft chord pad
/// (A minor, E major, A minor).
Recording makeGameOver() {
    Recording gameOver = silence(gameOverFormat);
    const Instrument voice{
        .partials = trianglePartials(9),
        .envelope = {.attack = 0.04, .decay = 0.5, .sustain = 0.7, .release = 0.25},
        .vibratoDepth = 0.2,
        .vibratoRate = 5.0,
        .vibratoDelay = 0.2};
    constexpr Step phrase[] = {{0.0, 0.5, E5, 0.8},
                               {0.6, 0.5, C5, 0.8},
                               {1.2, 0.5, A4, 0.8},
                               {1.8, 0.5, Gs4, 0.8},
                               {2.4, 1.5, A4, 0.8}};
    play(gameOver, voice, phrase);
    const Instrument pad{
        .partials = sawPartials(12),
        .envelope = {.attack = 0.25, .decay = 1.0, .sustain = 0.8, .release = 0.6}};
    constexpr Step chords[] = {
        {0.0, 1.1, A2, 0.12, -0.2}, {0.0, 1.1, C4, 0.12, -0.7}, {0.0, 1.1, E4, 0.12, 0.7},
        {1.2, 1.1, E2, 0.12, -0.2}, {1.2, 1.1, B3, 0.12, -0.7}, {1.2, 1.1, E4, 0.12, 0.7},
        {2.4, 1.5, A2, 0.12, -0.2}, {2.4, 1.5, C4, 0.12, -0.7}, {2.4, 1.5, E4, 0.12, 0.7}};
    play(gameOver, pad, chords, 8.0);
    return finished(std::move(gameOver), effectPeak);
}

/// A bonus picked up: a warm bell arpeggio rolling up a D major chord from left to right over
/// a low D, every bell ringing on to the same end.
Recording makeLife() {
    Recording life = silence(lifeFormat);
    const Instrument bell{
        .partials = {{.ratio = 1.0, .level = 1.0},
                     {.ratio = 2.0, .level = 0.4, .extraDecay = 3.0},
                     {.ratio = 3.0, .level = 0.18, .extraDecay = 6.0},
                     {.ratio = 4.2, .level = 0.1, .extraDecay = 10.0},
                     {.ratio = 5.4, .level = 0.05, .extraDecay = 14.0}},
        .envelope = {.attack = 0.003, .decay = 0.35, .sustain = 0.0, .release = 0.18}};
    constexpr Step arpeggio[] = {{0.0, 0.85, D4, 0.35, 0.0},
                                 {0.0, 0.85, D5, 0.5, -0.6},
                                 {0.09, 0.76, Fs5, 0.5, -0.2},
                                 {0.18, 0.67, A5, 0.5, 0.2},
                                 {0.27, 0.58, D6, 0.5, 0.6}};
    play(life, bell, arpeggio, 4.0);
    return finished(std::move(life), effectPeak);
}

/// A menu choice: a crisp, short two-tone click.
Recording makeSelect() {
    Recording select = silence(selectFormat);
    const Instrument click{
        .partials = {{.ratio = 1.0, .level = 1.0}, {.ratio = 0.5, .level = 0.5}},
        .envelope = {.attack = 0.0006, .decay = 0.007, .sustain = 0.05, .release = 0.012}};
    addNote(
        select.channels[0], select.rate, click,
        {.start = 0.0, .gate = 0.04, .frequency = noteFrequency(E7), .level = 1.0, .glide = 0.8});
    std::mt19937 random(selectSeed);
    addNoise(select.channels[0], select.rate, random,
             {.attack = 0.0003, .decay = 0.001, .sustain = 0.0, .release = 0.0015},
             {.start = 0.0, .gate = 0.0015, .level = 0.6, .lowCorner = 4000, .highCorner = 16000});
    return finished(std::move(select), effectPeak);
}

/// A new level: a quick, cheerful climb up C major that turns and lands on a high C over an
/// E that ring on.
Recording makeLevelUp() {
    Recording levelUp = silence(levelUpFormat);
    const Instrument chip{
        .partials = pulsePartials(8, 0.25),
        .envelope = {.attack = 0.003, .decay = 0.06, .sustain = 0.55, .release = 0.02}};
    constexpr Step climb[] = {{0.00, 0.05, G4, 0.5}, {0.07, 0.05, C5, 0.5}, {0.14, 0.05, E5, 0.5},
                              {0.21, 0.05, G5, 0.5}, {0.28, 0.07, C6, 0.5}, {0.38, 0.07, E5, 0.5},
                              {0.46, 0.07, G5, 0.5}};
    play(levelUp, chip, climb);
    Instrument ringing = chip;
    ringing.envelope = {.attack = 0.003, .decay = 0.2, .sustain = 0.5, .release = 0.22};
    ringing.vibratoDepth = 0.12;
    ringing.vibratoRate = 6.5;
    ringing.vibratoDelay = 0.15;
    constexpr Step landing[] = {{0.56, 0.30, C6, 0.5}, {0.56, 0.30, E5, 0.25}};
    play(levelUp, ringing, landing);
    return finished(std::move(levelUp), effectPeak);
}

} // namespace

Recording silence(const Format& format) {
    const int frames = format.sampleBytes / (format.channels * format.bitsPerSample / 8);
    return {.rate = format.rate,
            .bitsPerSample = format.bitsPerSample,
            .channels = std::vector<Track>(static_cast<std::size_t>(format.channels),
                                           Track(static_cast<std::size_t>(frames), 0.0))};
}

std::vector<NamedRecording> allRecordings() {
    std::vector<NamedRecording> all;
    all.push_back({"hit.wav", makeHit()});
    all.push_back({"skip.wav", makeSkip()});
    all.push_back({"miss.wav", makeMiss()});
    all.push_back({"start.wav", makeStart()});
    all.push_back({"begin.wav", makeTitleTune()});
    all.push_back({"gameover.wav", makeGameOver()});
    all.push_back({"life.wav", makeLife()});
    all.push_back({"select.wav", makeSelect()});
    all.push_back({"levelup.wav", makeLevelUp()});
    return all;
}

} // namespace recordings

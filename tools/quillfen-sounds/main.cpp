// quillfen-sounds SOUNDS_FOLDER: synthesises every clip the sound table names (effects at
// their table lengths, and the music, bird and footstep loops) into 16-bit mono WAV files
// in that folder. Deterministic: the same table always writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// Reads sounds.json and renders its clips in code. main looks up a recipe by effect name, or takes
// Music, Birds or Footsteps for a loop, and emit hands it a silent buffer of the clip's length and
// a fresh noise source. Tone, Burst and Voice add their sound to that buffer, so layers mix and
// whatever passes its end is cut. WriteWav then scales the sum to a common peak, so gains inside a
// recipe matter only relative to each other.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

// A small seeded generator: the same noise every run.
struct Noise {
    std::uint32_t state = 0x9e3779b9u;
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Dividing by 2^31 gives 0 to 2, so the result lies from -1 up to just below 1.
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

Samples Silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * kRate), 0.0); }

// Attack, then an exponential fall to nothing by the end.
double Envelope(double t, double length, double attack, double decay) {
    // Rises in a line to 1 at the end of the attack, where the second branch also starts at 1, so
    // the two join without a jump. With an attack of 0 this branch is not taken and nothing is
    // divided by zero.
    if (t < attack) return t / attack;
    // The exponential alone would not reach zero, so a straight line down to the end multiplies
    // it. With length 0.06, attack 0.001 and decay 0.02, t = 0.021 gives 0.368 * 0.661 = 0.24. The
    // 1e-6 covers a length no longer than the attack.
    return std::exp(-(t - attack) / decay) * std::max(0.0, 1.0 - (t - attack) / std::max(1e-6, length - attack));
}

// A tone gliding from f0 to f1 with a few harmonics; `bright` weights the upper ones.
void Tone(Samples& out, double start, double length, double f0, double f1, double gain, double bright = 0.3,
          double attack = 0.005, double decay = 0.15) {
    // Phase is summed step by step because the frequency moves; taking the sine of 2 pi f t with a
    // changing f would sweep too far.
    double phase = 0;
    auto begin = static_cast<std::size_t>(start * kRate);
    for (std::size_t i = 0; i < static_cast<std::size_t>(length * kRate) && begin + i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = f0 + (f1 - f0) * (t / length);
        phase += 2 * kPi * f / kRate;
        double v = std::sin(phase) + bright * std::sin(2 * phase) + bright * bright * std::sin(3 * phase);
        // Dividing by the sum of the harmonic weights keeps the wave within gain: with bright 0.3
        // that sum is 1 + 0.3 + 0.09 = 1.39.
        out[begin + i] += gain * Envelope(t, length, attack, decay) * v / (1 + bright + bright * bright);
    }
}

// A burst of noise through a one-pole low-pass (lower `cutoff`, duller) and a high-pass.
void Burst(Samples& out, double start, double length, double gain, double cutoff, double decay, Noise& noise,
           double highpass = 0.0) {
    double low = 0, prev = 0, high = 0;
    // The share of the gap to the new noise value that the low-pass closes per sample: a cutoff of
    // 700 gives 1 - exp(-0.199) = 0.18.
    double a = 1 - std::exp(-2 * kPi * cutoff / kRate);
    double h = std::exp(-2 * kPi * highpass / kRate);
    auto begin = static_cast<std::size_t>(start * kRate);
    for (std::size_t i = 0; i < static_cast<std::size_t>(length * kRate) && begin + i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        low += a * (noise.Next() - low);
        // The high-pass lets changes in low through and makes a steady level fade by h each step.
        // It needs the previous low, so prev is updated only afterwards. With highpass 0 it is
        // skipped.
        high = highpass > 0 ? h * (high + low - prev) : low;
        prev = low;
        out[begin + i] += gain * Envelope(t, length, 0.002, decay) * high;
    }
}

// A voice: a buzzing source through two vowel formants, its pitch following a contour.
void Voice(Samples& out, double start, double length, double pitch, double rise, double f1, double f2, double gain) {
    // A two-pole filter that rings at f and fades faster with a wider bandwidth. The pole radius r
    // must stay below 1 or the output would not die away; a bandwidth of 90 gives about 0.987.
    struct Resonator {
        double y1 = 0, y2 = 0, b1 = 0, b2 = 0, a0 = 0;
        Resonator(double f, double bandwidth) {
            double r = std::exp(-kPi * bandwidth / kRate);
            b1 = 2 * r * std::cos(2 * kPi * f / kRate);
            b2 = -r * r;
            a0 = 1 - r;
        }
        double Step(double x) {
            double y = a0 * x + b1 * y1 + b2 * y2;
            y2 = y1;
            y1 = y;
            return y;
        }
    } r1(f1, 90), r2(f2, 120);
    double phase = 0;
    auto begin = static_cast<std::size_t>(start * kRate);
    for (std::size_t i = 0; i < static_cast<std::size_t>(length * kRate) && begin + i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate, u = t / length;
        // The pitch is nominal at u = 0.3 and moves by rise over the clip: 125 with rise 0.45 goes
        // from 125 * 0.865 = 108 to 125 * 1.315 = 164. The last factor is a vibrato of 2 percent
        // at 5.5 Hz.
        double f = pitch * (1 + rise * (u - 0.3)) * (1 + 0.02 * std::sin(2 * kPi * 5.5 * t));
        // Counts cycles here, not radians, so that the fractional part gives the sawtooth from -1
        // to 1.
        phase += f / kRate;
        double saw = 2 * (phase - std::floor(phase)) - 1;
        double env = std::sin(kPi * std::min(1.0, u * 1.2)) * (u < 0.85 ? 1.0 : (1 - u) / 0.15);
        out[begin + i] += gain * env * (r1.Step(saw) * 1.2 + r2.Step(saw) * 0.7);
    }
}

// Twelve notes double the frequency, so 69 is 440 Hz and 81 is 880 Hz.
double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// The recipes, by the sound table's names.
std::map<std::string, std::function<void(Samples&, Noise&)>> Recipes() {
    // The keys must match the effect names in sounds.json exactly. Times are seconds from the
    // clip's start, while the clip's length comes from the table.
    std::map<std::string, std::function<void(Samples&, Noise&)>> r;
    r["Tap"] = [](Samples& s, Noise&) { Tone(s, 0, 0.06, 1400, 1100, 0.5, 0.2, 0.001, 0.02); };
    r["PlayerJump"] = [](Samples& s, Noise& n) { Burst(s, 0, 0.15, 0.5, 700, 0.05, n); };
    r["OrderArrival"] = [](Samples& s, Noise&) {
        Tone(s, 0, 0.22, Midi(76), Midi(76), 0.45, 0.3, 0.005, 0.12);
        Tone(s, 0.2, 0.3, Midi(72), Midi(72), 0.45, 0.3, 0.005, 0.16);
    };
    r["BoxThrow"] = [](Samples& s, Noise& n) { Burst(s, 0, 0.25, 0.5, 2500, 0.08, n, 400); };
    r["BoxPick"] = [](Samples& s, Noise& n) {
        Burst(s, 0, 0.12, 0.6, 900, 0.03, n);
        Tone(s, 0, 0.1, 180, 140, 0.3, 0.1, 0.002, 0.03);
    };
    r["BoxOpening"] = [](Samples& s, Noise& n) {
        Burst(s, 0, 0.14, 0.45, 3000, 0.05, n, 800);
        Burst(s, 0.12, 0.18, 0.5, 1800, 0.06, n, 300);
    };
    r["ItemPlacement"] = [](Samples& s, Noise& n) {
        Tone(s, 0, 0.08, 520, 480, 0.4, 0.4, 0.001, 0.025);
        Burst(s, 0, 0.04, 0.25, 2000, 0.01, n);
    };
    r["ItemScan"] = [](Samples& s, Noise&) { Tone(s, 0, 0.12, 2300, 2300, 0.35, 0.05, 0.002, 0.2); };
    r["POS_Open"] = [](Samples& s, Noise&) {
        Tone(s, 0, 0.1, Midi(84), Midi(84), 0.35, 0.1, 0.002, 0.06);
        Tone(s, 0.09, 0.11, Midi(88), Midi(88), 0.35, 0.1, 0.002, 0.06);
    };
    r["POS_ButtonTap"] = [](Samples& s, Noise&) { Tone(s, 0, 0.05, 1800, 1800, 0.35, 0.1, 0.001, 0.015); };
    r["CashTrayOpen"] = [](Samples& s, Noise& n) {
        Burst(s, 0, 0.25, 0.35, 1500, 0.1, n, 200);
        Tone(s, 0.22, 0.13, Midi(93), Midi(93), 0.4, 0.2, 0.001, 0.05);
    };
    r["CurrencyNoteTap"] = [](Samples& s, Noise& n) { Burst(s, 0, 0.08, 0.5, 5000, 0.02, n, 1500); };
    r["CurrencyCoinTap"] = [](Samples& s, Noise&) {
        Tone(s, 0, 0.08, 3200, 3150, 0.3, 0.2, 0.001, 0.03);
        Tone(s, 0, 0.08, 4700, 4650, 0.2, 0.1, 0.001, 0.02);
    };
    r["ShopOpenClosed"] = [](Samples& s, Noise& n) {
        Burst(s, 0, 0.55, 0.35, 900, 0.25, n, 80);  // the shutter rolling
        for (int i = 0; i < 10; ++i) Burst(s, i * 0.05, 0.03, 0.2, 2500, 0.008, n, 600);
    };
    r["DayEnd"] = [](Samples& s, Noise&) {
        const int notes[] = {72, 67, 64, 60};
        for (int i = 0; i < 4; ++i) Tone(s, i * 0.18, 0.36, Midi(notes[i]), Midi(notes[i]), 0.35, 0.35, 0.01, 0.2);
    };
    r["TrashThrow"] = [](Samples& s, Noise& n) {
        Burst(s, 0, 0.3, 0.55, 1200, 0.08, n);
        Tone(s, 0, 0.25, 260, 180, 0.3, 0.5, 0.002, 0.07);
    };
    r["CheckoutAlert"] = [](Samples& s, Noise&) {
        Tone(s, 0, 0.14, Midi(81), Midi(81), 0.35, 0.2, 0.003, 0.1);
        Tone(s, 0.14, 0.16, Midi(86), Midi(86), 0.35, 0.2, 0.003, 0.12);
    };
    r["StructureSellSound"] = [](Samples& s, Noise&) {
        const int notes[] = {67, 71, 74, 79};
        for (int i = 0; i < 4; ++i) Tone(s, i * 0.07, 0.25, Midi(notes[i]), Midi(notes[i]), 0.3, 0.2, 0.003, 0.1);
    };
    r["PriceSliderAdjustment"] = [](Samples& s, Noise&) { Tone(s, 0, 0.03, 2600, 2400, 0.25, 0.1, 0.001, 0.01); };
    r["CustomerShopEnter"] = [](Samples& s, Noise&) {
        Tone(s, 0, 0.4, Midi(88), Midi(88), 0.3, 0.1, 0.002, 0.18);  // the door chime
        Tone(s, 0.12, 0.28, Midi(84), Midi(84), 0.3, 0.1, 0.002, 0.15);
    };
    // Reactions: an "mm!" rising when pleased, level when neutral, falling when not.
    auto reaction = [](double pitch, double rise, double f1, double f2) {
        // Takes the length from the buffer, so the voice spans whatever the table gives. The
        // captures are copies because reaction's arguments are gone when the recipe runs.
        return [=](Samples& s, Noise&) { Voice(s, 0, static_cast<double>(s.size()) / kRate, pitch, rise, f1, f2, 0.5); };
    };
    r["Reaction_Male_Good"] = reaction(125, 0.45, 600, 1200);
    r["Reaction_Male_Normal"] = reaction(115, 0.0, 500, 1500);
    r["Reaction_Male_Bad"] = reaction(120, -0.4, 700, 1100);
    r["Reaction_Female_Good"] = reaction(230, 0.45, 700, 1400);
    r["Reaction_Female_Normal"] = reaction(215, 0.0, 600, 1700);
    r["Reaction_Female_Bad"] = reaction(225, -0.4, 800, 1300);
    r["LevelUp"] = [](Samples& s, Noise&) {
        const int notes[] = {60, 64, 67, 72, 76, 79};
        for (int i = 0; i < 6; ++i) Tone(s, i * 0.08, 0.5, Midi(notes[i]), Midi(notes[i]), 0.28, 0.3, 0.004, 0.25);
        Tone(s, 0.5, 0.5, Midi(84), Midi(84), 0.25, 0.2, 0.01, 0.3);
    };
    r["Prompt_Negative"] = [](Samples& s, Noise&) {
        Tone(s, 0, 0.11, 330, 300, 0.4, 0.6, 0.003, 0.08);
        Tone(s, 0.12, 0.13, 262, 240, 0.4, 0.6, 0.003, 0.09);
    };
    r["Alert_Completed"] = [](Samples& s, Noise&) {
        Tone(s, 0, 0.2, Midi(79), Midi(79), 0.32, 0.25, 0.003, 0.12);
        Tone(s, 0.12, 0.38, Midi(84), Midi(84), 0.32, 0.25, 0.003, 0.2);
    };
    r["Order_Placed"] = [](Samples& s, Noise&) {
        Tone(s, 0, 0.15, Midi(72), Midi(72), 0.32, 0.2, 0.003, 0.1);
        Tone(s, 0.1, 0.25, Midi(79), Midi(79), 0.32, 0.2, 0.003, 0.12);
    };
    r["Box_Drop"] = [](Samples& s, Noise& n) {
        Burst(s, 0, 0.2, 0.7, 600, 0.05, n);
        Tone(s, 0, 0.15, 110, 80, 0.4, 0.2, 0.001, 0.04);
    };
    r["Items_Placed_Counter"] = [](Samples& s, Noise& n) {
        Burst(s, 0, 0.07, 0.4, 1500, 0.02, n);
        Burst(s, 0.08, 0.07, 0.35, 1500, 0.02, n);
    };
    r["Story_Sound"] = [](Samples& s, Noise&) {
        const int notes[] = {69, 74, 78, 81};
        for (int i = 0; i < 4; ++i) Tone(s, i * 0.12, 0.45, Midi(notes[i]), Midi(notes[i]), 0.25, 0.15, 0.02, 0.3);
    };
    // Copies the recipe, so it must come after Story_Sound is set; earlier it would copy an empty
    // function, and calling that throws.
    r["Nolly_Intro"] = r["Story_Sound"];
    return r;
}

// Four bars of a light shop tune that loops without a seam: every note ends inside the loop.
void Music(Samples& s) {
    // Four bars of four beats, stretched to the buffer: 8 s gives beats of 0.5 s.
    const double beat = static_cast<double>(s.size()) / kRate / 16.0;
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    for (int bar = 0; bar < 4; ++bar) {
        Tone(s, bar * 4 * beat, 3.6 * beat, Midi(chords[bar][0] - 24), Midi(chords[bar][0] - 24), 0.22, 0.5, 0.01, 0.5);
        for (int step = 0; step < 8; ++step) {
            // Cycles through the chord and goes up an octave in the second half: bar 0 plays 60,
            // 64, 67, 60, 76, 79, 72, 76. The last step of the tune starts at beat 15.5 and ends
            // at 15.95, before the loop's 16.
            int note = chords[bar][step % 3] + (step >= 4 ? 12 : 0);
            Tone(s, (bar * 4 + step * 0.5) * beat, 0.45 * beat, Midi(note), Midi(note), 0.12, 0.2, 0.004, 0.12);
        }
    }
}

// Chirps at seeded times: quick upward sweeps with a warble.
void Birds(Samples& s, Noise& n) {
    double length = static_cast<double>(s.size()) / kRate;
    // Groups start 0.35 to 0.65 s apart. Stopping 0.4 s before the end leaves room for the longest
    // group, four chirps lasting 3 * 0.07 + 0.06 = 0.27 s.
    for (double t = 0.1; t < length - 0.4; t += 0.35 + 0.3 * (n.Next() * 0.5 + 0.5)) {
        double f = 2800 + 900 * n.Next();
        // The noise is mapped to 0 up to just below 1, so this gives 2, 3 or 4.
        int chirps = 2 + static_cast<int>((n.Next() * 0.5 + 0.5) * 3);
        for (int c = 0; c < chirps; ++c) Tone(s, t + c * 0.07, 0.06, f, f * 1.35, 0.12, 0.05, 0.005, 0.03);
    }
}

// Two soft steps a second on a hard floor.
void Footsteps(Samples& s, Noise& n) {
    double length = static_cast<double>(s.size()) / kRate;
    // Advances by half the clip, so the steps land at 0 and in the middle and the gap stays even
    // when the loop repeats.
    for (double t = 0; t < length - 0.1; t += length / 2) {
        Burst(s, t, 0.12, 0.5, 500, 0.03, n);
        Tone(s, t, 0.08, 90, 70, 0.25, 0.1, 0.001, 0.02);
    }
}

bool WriteWav(const std::string& file, const Samples& s) {
    // Starts above zero so that a silent clip does not divide by zero.
    double peak = 1e-9;
    for (double v : s) peak = std::max(peak, std::abs(v));
    // Every clip at the same peak: the table's volumes set how loud each plays.
    double scale = 0.8 / peak * 32767.0;
    std::ofstream out(file, std::ios::binary);
    // Copies the value's bytes as they lie in memory, which fits WAV's little-endian fields on a
    // little-endian host.
    auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::uint32_t bytes = static_cast<std::uint32_t>(s.size() * 2);
    out.write("RIFF", 4);
    // The size of what follows this field. Half a second has 11025 samples, so 22050 data bytes
    // and 22086 here.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (double v : s) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(v * scale, -32767.0, 32767.0)))));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quillfen-sounds SOUNDS_FOLDER (with its sounds.json)\n");
        return 2;
    }
    std::string folder = argv[1];
    std::ifstream in(folder + "/sounds.json");
    // With exceptions off, a missing or malformed file gives a discarded value, which the next
    // test catches together with tables lacking a section.
    nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
    if (table.is_discarded() || !table.contains("effects") || !table.contains("loops")) {
        std::fprintf(stderr, "quillfen-sounds: %s/sounds.json is not a sound table\n", folder.c_str());
        return 1;
    }
    auto recipes = Recipes();
    int written = 0, failed = 0;
    auto emit = [&](const std::string& name, const nlohmann::json& entry, const std::function<void(Samples&, Noise&)>& make) {
        Samples s = Silence(entry.value("length", 0.5));
        Noise noise;
        // Each clip has its own generator, seeded from its name, so its noise does not depend on
        // which clips came before it.
        noise.state ^= static_cast<std::uint32_t>(std::hash<std::string>{}(name) & 0xffffffffu) | 1u;
        make(s, noise);
        std::string file = folder + "/" + entry.value("clip", name + ".wav");
        if (WriteWav(file, s)) ++written;
        else ++failed, std::fprintf(stderr, "quillfen-sounds: cannot write %s\n", file.c_str());
    };
    for (auto& [name, entry] : table["effects"].items()) {
        auto it = recipes.find(name);
        if (it == recipes.end()) {
            std::fprintf(stderr, "quillfen-sounds: no recipe for %s\n", name.c_str());
            // Counted but not fatal: the other clips are still written, and the exit status
            // becomes 1 at the end.
            ++failed;
            continue;
        }
        emit(name, entry, it->second);
    }
    const auto& loops = table["loops"];
    // A loop the table leaves out is skipped and does not count as a failure.
    if (loops.contains("music")) emit("music", loops["music"], [](Samples& s, Noise&) { Music(s); });
    if (loops.contains("birds")) emit("birds", loops["birds"], Birds);
    if (loops.contains("footsteps")) emit("footsteps", loops["footsteps"], Footsteps);
    std::printf("quillfen-sounds: %d clips written to %s\n", written, folder.c_str());
    return failed ? 1 : 0;
}

// Writes the conversion's end sound: a half-second two-tone chime as 16-bit
// mono PCM in a RIFF WAV file, the same bytes on every run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr int kSamples = kRate / 2;

void PutLe(std::vector<unsigned char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

std::vector<unsigned char> Chime() {
    std::vector<unsigned char> wav;
    const uint32_t dataBytes = kSamples * 2;
    for (char c : {'R', 'I', 'F', 'F'}) wav.push_back(static_cast<unsigned char>(c));
    PutLe(wav, 36 + dataBytes, 4);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) wav.push_back(static_cast<unsigned char>(c));
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);  // PCM
    PutLe(wav, 1, 2);  // mono
    PutLe(wav, kRate, 4);
    PutLe(wav, kRate * 2, 4);
    PutLe(wav, 2, 2);
    PutLe(wav, 16, 2);
    for (char c : {'d', 'a', 't', 'a'}) wav.push_back(static_cast<unsigned char>(c));
    PutLe(wav, dataBytes, 4);
    const double pi = std::acos(-1.0);
    for (int i = 0; i < kSamples; ++i) {
        // The higher tone for the first half, the lower for the second, each fading out.
        const bool first = i < kSamples / 2;
        const double frequency = first ? 1318.5 : 987.8;
        const int within = first ? i : i - kSamples / 2;
        const double fade = 1.0 - double(within) / (kSamples / 2);
        const double value = std::sin(2 * pi * frequency * i / kRate) * fade * 0.4;
        PutLe(wav, static_cast<uint16_t>(static_cast<int16_t>(std::lround(value * 32767))), 2);
    }
    return wav;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_finish_sound <output.wav>\n");
        return 2;
    }
    const std::vector<unsigned char> wav = Chime();
    FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr || std::fwrite(wav.data(), 1, wav.size(), file) != wav.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "make_finish_sound: %s not written\n", argv[1]);
        return 1;
    }
    return 0;
}

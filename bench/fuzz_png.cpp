// Random fuzzing of the host's PNG and picture decoding for MINUTES: mutations of the seed
// pictures (bytes flipped, set, inserted, deleted and repeated, header numbers swapped for
// huge ones, and half the time every chunk's checksum made right again so the decoder
// reads past it) through the target the replay test uses. Each input is written to
// CURRENT first, so that when a crash ends this program bench/fuzz.sh keeps the input that
// did it; an input that runs past ten seconds or fails without a message is kept here.
// Usage: bench_fuzz_png MINUTES SEED FINDINGS_FOLDER SEEDS_FOLDER CURRENT
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz_picture_target.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

Bytes readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t be32(const Bytes& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

void putBe32(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 24);
    b[at + 1] = static_cast<std::uint8_t>(v >> 16);
    b[at + 2] = static_cast<std::uint8_t>(v >> 8);
    b[at + 3] = static_cast<std::uint8_t>(v);
}

// Every chunk's checksum computed again, where the chunk lengths still make sense.
void fixChecksums(Bytes& b) {
    std::size_t at = 8;
    while (at + 12 <= b.size()) {
        const std::uint32_t length = be32(b, at);
        if (length > b.size() - at - 12) {
            return;
        }
        const auto crc = crc32(0, b.data() + at + 4, length + 4);
        putBe32(b, at + 8 + length, static_cast<std::uint32_t>(crc));
        at += 12 + length;
    }
}

Bytes mutate(const Bytes& input, std::mt19937& random) {
    Bytes b = input;
    auto below = [&](std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    const int steps = 1 + static_cast<int>(below(4));
    for (int step = 0; step < steps && !b.empty(); ++step) {
        const std::size_t at = below(b.size());
        const std::size_t span = 1 + below(std::min<std::size_t>(32, b.size() - at));
        switch (below(7)) {
            case 0:
                b[at] ^= static_cast<std::uint8_t>(1U << below(8));
                break;
            case 1:
                b[at] = std::array<std::uint8_t, 5>{0, 1, 0x7f, 0x80, 0xff}[below(5)];
                break;
            case 2:
                b.insert(b.begin() + static_cast<long>(at), span,
                         static_cast<std::uint8_t>(below(256)));
                break;
            case 3:
                b.erase(b.begin() + static_cast<long>(at),
                        b.begin() + static_cast<long>(at + span));
                break;
            case 4: {
                const Bytes run(b.begin() + static_cast<long>(at),
                                b.begin() + static_cast<long>(at + span));
                for (std::size_t times = 2 + below(50); times > 0; --times) {
                    b.insert(b.begin() + static_cast<long>(at), run.begin(), run.end());
                }
                break;
            }
            case 5:
                // The header's width, height, depth and colour type.
                if (b.size() >= 29) {
                    const std::size_t field = 16 + below(13);
                    b[field] = static_cast<std::uint8_t>(below(256));
                }
                break;
            default:
                b.resize(at + 1);
        }
    }
    if (below(2) == 0) {
        fixChecksums(b);
    }
    if (b.size() > (1U << 20)) {
        b.resize(1U << 20);
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: bench_fuzz_png MINUTES SEED FINDINGS SEEDS CURRENT\n");
        return 2;
    }
    const double minutes = std::atof(argv[1]);
    std::mt19937 random(static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)));
    const std::filesystem::path findings = argv[3];
    const std::filesystem::path current = argv[5];
    std::vector<Bytes> seeds;
    for (const auto& dir : {std::filesystem::path(argv[4]), findings}) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.is_regular_file()) {
                seeds.push_back(readFile(entry.path()));
            }
        }
    }
    const auto until = Clock::now() + std::chrono::duration<double, std::ratio<60>>(minutes);
    long inputs = 0;
    long decoded = 0;
    long faults = 0;
    while (Clock::now() < until) {
        const Bytes input = mutate(seeds[random() % seeds.size()], random);
        writeFile(current, input);
        const auto started = Clock::now();
        const auto outcome = vk::testing::runPictureTarget(input);
        ++inputs;
        decoded += outcome.decoded ? 1 : 0;
        const bool slow = Clock::now() - started > std::chrono::seconds(10);
        if (slow || (!outcome.decoded && outcome.error.empty())) {
            ++faults;
            char name[64];
            std::snprintf(
                name, sizeof name, "finding-%08x.png",
                static_cast<unsigned>(crc32(0, input.data(), static_cast<uInt>(input.size()))));
            writeFile(findings / name, input);
            std::printf("finding %s: %s\n", name,
                        slow ? "over ten seconds" : "refused without a message");
        }
    }
    std::printf("PNG and pictures: %ld inputs, %ld decoded, %ld faults\n", inputs, decoded, faults);
    std::filesystem::remove(current);
    return 0;
}

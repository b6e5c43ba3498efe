/*
 * Builds a repeatable list of WAV images, whole and damaged, as input for tests. Each image from
 * seeds() goes into the list intact and then cut at places around its chunks; Mutator fills the
 * rest with damaged copies. chunkHeaders() and chunkEnd() steer both the cuts and much of the
 * damage to the chunk boundaries. The random choices come from one generator, so adding, dropping
 * or reordering a pick() can change the images made after it.
 */
#include "damaged_waves.h"

#include <algorithm>
#include <random>

namespace {

struct Seed {
    const char* name;
    Bytes image;
};

// extra2 and extra24 lengthen the 16-byte fmt chunk to 18 and 40 bytes. The fact bytes DC 05 00 00
// read as 0x5DC = 1500, the number of one-byte samples in that seed's data.
std::vector<Seed> seeds() {
    const PcmFormat mono8 = pcmFormat(1, 8, 300);
    const PcmFormat stereo16 = pcmFormat(2, 16, 100);
    const PcmFormat mono16 = pcmFormat(1, 16, 250);
    const Bytes extra2 = {0, 0};
    const Bytes extra24(24, 0x11);
    return {
        {"8-bit mono, fmt 16", pcmWave(pattern(1500), mono8)},
        {"16-bit stereo, fmt 18",
         riffImage({chunk("fmt ", formatData(stereo16, extra2)), chunk("data", pattern(2400))})},
        {"16-bit mono, fmt 40",
         riffImage({chunk("fmt ", formatData(mono16, extra24)), chunk("data", pattern(1202))})},
        {"LIST, fact and JUNK around the chunks",
         riffImage({chunk("LIST", textBytes("INFOISFT\x05\0\0\0sox\0\0")),
                    chunk("fmt ", formatData(mono8)), chunk("fact", {0xDC, 5, 0, 0}),
                    chunk("JUNK", Bytes(28, 0)), chunk("data", pattern(1500))})},
        {"data before fmt",
         riffImage({chunk("data", pattern(900)), chunk("fmt ", formatData(stereo16))})},
        {"odd chunks and odd data",
         riffImage({chunk("odd ", {1, 2, 3}), chunk("fmt ", formatData(mono8)),
                    chunk("bext", Bytes(7, 9)), chunk("data", pattern(1001))})},
        {"two data chunks", riffImage({chunk("fmt ", formatData(mono8)),
                                       chunk("data", pattern(700)), chunk("data", pattern(50))})},
        {"tiny data", pcmWave(pattern(6), mono8)},
    };
}

// Lowest byte first: 1500 becomes DC 05 00 00. The caller ensures that four bytes fit at the
// offset.
void putDword(Bytes& image, size_t offset, DWORD value) {
    for (int i = 0; i < 4; ++i)
        image[offset + i] = static_cast<BYTE>(value >> (8 * i));
}

// Header offsets of the chunks of an undamaged image.
std::vector<size_t> chunkHeaders(const Bytes& image) {
    std::vector<size_t> headers;
    // The 64-bit offset keeps a size near 0xFFFFFFFF from wrapping the sum where size_t has 32
    // bits. Each turn advances at least 8 bytes, so the walk ends even on an image that an earlier
    // round damaged.
    for (unsigned long long offset = 12; offset + 8 <= image.size();) {
        headers.push_back(static_cast<size_t>(offset));
        const DWORD size = dwordAt(image, static_cast<size_t>(offset) + 4);
        offset += 8ull + size + (size & 1);
    }
    return headers;
}

// Includes the pad byte of an odd size: a header at 12 with size 3 ends at 24. A size that lies is
// held to the image's end.
size_t chunkEnd(const Bytes& image, size_t header) {
    const DWORD size = dwordAt(image, header + 4);
    return static_cast<size_t>(
        std::min<unsigned long long>(image.size(), header + 8ull + size + (size & 1)));
}

class Mutator {
  public:
    explicit Mutator(unsigned seed) : random(seed) {}

    // Damage of one random kind, sometimes two or three in a row.
    DamagedWave mutate(const Seed& seed) {
        DamagedWave input{seed.name, seed.image};
        const int rounds = pick(4) == 0 ? 2 + pick(2) : 1;
        for (int round = 0; round < rounds; ++round)
            damage(input);
        return input;
    }

    // Both bounds of the distribution are inclusive, so the result is 0 to count - 1. A count of 0
    // would wrap to the full DWORD range.
    DWORD pick(DWORD count) { return std::uniform_int_distribution<DWORD>(0, count - 1)(random); }

  private:
    void damage(DamagedWave& input) {
        Bytes& image = input.image;
        // An earlier round may have cut the image this short; it then stays as it is and its
        // description gains nothing.
        if (image.size() < 16)
            return;
        const std::vector<size_t> headers = chunkHeaders(image);
        // Offset of a size field: a random chunk's, or the RIFF size at 4 when no chunk header
        // fits.
        const size_t header = headers.empty() ? 4 : headers[pick(headers.size())] + 4;
        switch (pick(7)) {
        case 0: {
            const int flips = 1 + pick(4);
            for (int i = 0; i < flips; ++i)
                image[pick(image.size())] ^= static_cast<BYTE>(1 << pick(8));
            input.description += " / bit flips";
            return;
        }
        case 1:
            setSize(input, header, interestingSize(dwordAt(image, header)));
            return;
        case 2:
            setSize(input, 4, interestingSize(dwordAt(image, 4)));
            return;
        case 3: {
            const size_t cut = headers.empty() ? pick(image.size()) : cutPoint(image, headers);
            // A cut point can lie past the end, where resize alone would lengthen the image with
            // zeros.
            image.resize(std::min(cut, image.size()));
            input.description += " / cut at " + std::to_string(cut);
            return;
        }
        case 4: {
            if (headers.empty())
                return;
            const size_t from = headers[pick(headers.size())];
            // A separate copy is needed because insert must not be given a range of the vector it
            // is changing.
            const Bytes copy(image.begin() + from, image.begin() + chunkEnd(image, from));
            const size_t to = pick(2) ? headers[pick(headers.size())] : image.size();
            image.insert(image.begin() + to, copy.begin(), copy.end());
            if (pick(2))
                setRiffSize(image, static_cast<DWORD>(image.size() - 8));
            input.description +=
                " / chunk at " + std::to_string(from) + " copied to " + std::to_string(to);
            return;
        }
        case 5: {
            const size_t at = pick(image.size());
            image.insert(image.begin() + at, static_cast<BYTE>(pick(256)));
            input.description += " / byte inserted at " + std::to_string(at);
            return;
        }
        default: {
            const size_t at = 12 + pick(image.size() > 12 ? image.size() - 12 : 1);
            if (at < image.size())
                image.erase(image.begin() + at);
            input.description += " / byte removed at " + std::to_string(at);
            return;
        }
        }
    }

    void setSize(DamagedWave& input, size_t at, DWORD size) {
        if (at + 4 > input.image.size())
            return;
        putDword(input.image, at, size);
        input.description += " / size at " + std::to_string(at) + " = " + std::to_string(size);
    }

    // Neighbours of the present size, sizes around a 16-byte fmt chunk, and limits where 32-bit
    // sums go wrong: 0xFFFFFFF8 plus the 8 header bytes wraps to 0. For size 0, size - 1 is
    // 0xFFFFFFFF.
    DWORD interestingSize(DWORD size) {
        const DWORD sizes[] = {0,
                               1,
                               size + 1,
                               size - 1,
                               size | 1,
                               size * 2,
                               size / 2,
                               15,
                               16,
                               17,
                               0x7FFFFFFF,
                               0x80000000,
                               0xFFFFFFFF,
                               0xFFFFFFF8,
                               0xFFFFFFF0 - pick(64),
                               0x0FFFFFFF,
                               pick(0xFFFFFFFF)};
        return sizes[pick(sizeof sizes / sizeof *sizes)];
    }

    // Cuts before the id, after it, after the size, one byte into the data, after 16 data bytes,
    // and one byte before or at the chunk's end. headers must not be empty.
    size_t cutPoint(const Bytes& image, const std::vector<size_t>& headers) {
        const size_t header = headers[pick(headers.size())];
        const size_t points[] = {header,
                                 header + 4,
                                 header + 8,
                                 header + 9,
                                 header + 24,
                                 chunkEnd(image, header) - 1,
                                 chunkEnd(image, header)};
        return points[pick(sizeof points / sizeof *points)];
    }

    std::mt19937 random;
};

} // namespace

std::vector<DamagedWave> damagedWaves(size_t count) {
    const std::vector<Seed> all = seeds();
    std::vector<DamagedWave> made;
    for (const Seed& seed : all) {
        made.push_back({seed.name, seed.image});
        for (size_t header : chunkHeaders(seed.image)) {
            // The RIFF size is left alone, so a cut image claims more bytes than it has. A first
            // chunk cut at its header leaves 12 bytes.
            for (size_t cut : {header, header + 4, header + 8, chunkEnd(seed.image, header) - 1}) {
                made.push_back({std::string(seed.name) + " / cut at " + std::to_string(cut),
                                Bytes(seed.image.begin(), seed.image.begin() + cut)});
            }
        }
    }
    Mutator mutator(20261215);
    // A count below the number of seeds and cuts adds nothing and trims nothing, so the list can
    // be longer than count.
    while (made.size() < count)
        made.push_back(mutator.mutate(all[mutator.pick(all.size())]));
    return made;
}

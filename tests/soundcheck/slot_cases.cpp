/*
 * Builds WAV images by copying one mono 8-bit 8000 Hz format, bending a field in each copy and
 * wrapping it around shared sample bytes; a few entries vary the data length or use a whole other
 * format instead. The order of the list matters to programs that number the cases by position.
 */
#include "slot_cases.h"

namespace {

const Bytes samples = pattern(1000);

} // namespace

std::vector<SlotCase> slotCases() {
    const PcmFormat mono8 = pcmFormat(1, 8, 8000);
    PcmFormat noByteRate = mono8, hugeByteRate = mono8, oddByteRate = mono8, hugeBlock = mono8,
              wrongBlock = mono8, noChannels = mono8, noRate = mono8, bits12 = mono8;
    noByteRate.averageBytes = 0;
    hugeByteRate.averageBytes = 0x90000000;
    oddByteRate.averageBytes = 1234;
    hugeBlock.blockAlign = 9000;
    wrongBlock.blockAlign = 3;
    noChannels.channels = 0;
    noRate.rate = 0;
    // Twelve bits need two bytes per mono sample, so the block grows too and only the depth is
    // unusual.
    bits12.bits = 12;
    bits12.blockAlign = 2;
    // The zero-filled data holds whole blocks: 1200 bytes are 200 blocks of 24-bit stereo or 300
    // of 32-bit mono.
    return {
        {"empty data", pcmWave({}, mono8)},
        {"2 bytes of data", pcmWave(Bytes(2, 0x80), mono8)},
        {"0 average bytes per second", pcmWave(samples, noByteRate)},
        {"average bytes per second past 2 GiB", pcmWave(samples, hugeByteRate)},
        {"average bytes per second unlike the rate", pcmWave(samples, oddByteRate)},
        {"block larger than a stream half", pcmWave(samples, hugeBlock)},
        {"block alignment unlike the channels", pcmWave(samples, wrongBlock)},
        {"0 channels", pcmWave(samples, noChannels)},
        {"0 samples per second", pcmWave(samples, noRate)},
        {"12 bits per sample", pcmWave(samples, bits12)},
        {"24-bit PCM", pcmWave(Bytes(1200), pcmFormat(2, 24, 48000))},
        {"32-bit PCM", pcmWave(Bytes(1200), pcmFormat(1, 32, 48000))},
        {"16-bit stereo at 96 kHz", pcmWave(Bytes(4000), pcmFormat(2, 16, 96000))},
    };
}

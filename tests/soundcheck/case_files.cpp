// wave_case_files FOLDER: writes every image of the reader's and the slots'
// fixture tables into FOLDER as reader-NN-NAME.wav and slot-NN-NAME.wav, for
// tests that run programs over them.
#include "slot_cases.h"
#include "wave_cases.h"

#include <stdio.h>

#include <fstream>
#include <string>

namespace {

std::string fileName(const char* table, int index, const char* name) {
    char number[8];
    snprintf(number, sizeof number, "-%02d-", index);
    std::string file = table + std::string(number);
    // A character other than a letter or digit becomes '-', so the third slot case, "0 average
    // bytes per second", lands in slot-02-0-average-bytes-per-second.wav. The cast is needed
    // because isalnum is undefined for negative char values.
    for (const char* c = name; *c; ++c)
        file += isalnum(static_cast<unsigned char>(*c)) ? *c : '-';
    return file + ".wav";
}

bool write(const std::string& folder, const std::string& name, const Bytes& image) {
    std::ofstream file(folder + "\\" + name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    // A stream that failed to open ignores the write and stays failed, so this one test covers
    // both.
    return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: wave_case_files FOLDER\n", stderr);
        return 1;
    }
    bool written = true;
    int index = 0;
    // write() stands left of && so that the remaining images are still tried after one has failed.
    for (const ReaderCase& c : readerCases())
        written = write(argv[1], fileName("reader", index++, c.name), c.image) && written;
    // The number is a case's position in its own table.
    index = 0;
    for (const SlotCase& c : slotCases())
        written = write(argv[1], fileName("slot", index++, c.name), c.image) && written;
    if (!written)
        fprintf(stderr, "wave_case_files: cannot write into %s\n", argv[1]);
    return written ? 0 : 1;
}

// soundcheck's answers against the fake DirectSound. Each answer must be the
// library's own: dsStaticLoad and dsStreamLoad, on the same fake device, load
// the file exactly when the check says yes. A refusal must say why.
#include "library_fixture.h"
#include "report.h"
#include "slot_cases.h"
#include "sound_check.h"
#include "verdict_wording.h"
#include "wave_cases.h"

extern const char kProgramName[] = "soundcheck_test";

namespace {

// The check's texts, to compare and print as the library's tests do theirs.
std::string text(const Text& t) {
    return t.c_str();
}

// What the fake device does wrong, if anything; check() turns the value into scripted results of
// DirectSound calls.
enum class Device { plays, refusesBuffers, refusesLocks, absent };

class SoundCheck : public LibraryTest {
  protected:
    FileCheck check(const std::string& path, Device device = Device::plays) {
        if (device == Device::absent)
            sound.script.set("DirectSoundCreate", DSERR_NODRIVER);
        if (device == Device::refusesBuffers)
            sound.script.set("CreateSoundBuffer", DSERR_BADFORMAT);
        if (device == Device::refusesLocks)
            sound.newBuffers.set("Lock", DSERR_INVALIDPARAM);
        CheckDevice checkDevice;
        return checkFile(path.c_str(), checkDevice);
    }

    // The exports on the same device load the file exactly where the check says yes.
    void expectTheLibraryAgrees(const std::string& path, const FileCheck& checked) {
        ASSERT_EQ(dsInit(nullptr), 1);
        EXPECT_EQ(dsStaticLoad(path.c_str(), 0), checked.staticSlot.answer == Answer::yes)
            << "static: " << text(checked.staticSlot.reason);
        EXPECT_EQ(dsStreamLoad(path.c_str(), 0), checked.streamSlot.answer == Answer::yes)
            << "stream: " << text(checked.streamSlot.reason);
        dsKill();
    }
};

// These constants are initialised from top to bottom and build on one another, so their order must
// stay.
const Bytes samples = pattern(1000);
const Chunk fmt = chunk("fmt ", formatData(PcmFormat()));
const Chunk data = chunk("data", samples);
// 1044 bytes: the RIFF header takes 12, the 'fmt ' chunk 8 + 16 from offset 12, and the 'data'
// chunk 8 + 1000 from offset 36. The cut lengths, RIFF sizes and offsets in the cases below are
// counted from this layout.
const Bytes minimal = pcmWave(samples);

// One image on one device, with the answer expected for each slot. The reasons are searched for as
// fragments, so a case can name just the telling part of a message.
struct ReasonCase {
    const char* name;
    Bytes image;
    Device device;
    Answer staticAnswer;
    const char* staticReason; // a part of the reason
    Answer streamAnswer;
    const char* streamReason;
};

PcmFormat withTag(WORD tag) {
    PcmFormat format;
    format.tag = tag;
    return format;
}

// Sets the two fields that decide the stream buffer, which holds twice the average bytes per
// second: 8000 gives 16000 bytes in halves of 8000, too small for a 9000-byte block; 0 gives no
// buffer at all; 0x90000000 doubles to 4831838208, past the 4294967296 of 4 GiB.
PcmFormat withRates(DWORD averageBytes, WORD blockAlign) {
    PcmFormat format;
    format.averageBytes = averageBytes;
    format.blockAlign = blockAlign;
    return format;
}

std::vector<ReasonCase> reasonCases() {
    const Answer no = Answer::no, yes = Answer::yes, unknown = Answer::unknown;
    // Padded to 40 bytes so that the image is longer than a RIFF header and is refused for its
    // first four letters, not for its length as the 10-byte case is.
    const Bytes ogg = [] {
        Bytes image = textBytes("OggS");
        image.resize(40);
        return image;
    }();
    // Images that cannot be read come first and get the same answer for both slots; then come
    // sizes on which the slots differ, and last the failing devices. A RIFF size counts from
    // offset 8, so 28 ends the RIFF chunk at 36, just where 'data' would begin, and 4 ends it at
    // 12, before 'fmt '. A cut at 30 leaves 10 of the 16 format bytes.
    return {
        {"empty file", {}, Device::plays, no, "the file is empty", no, "the file is empty"},
        {"RIFF header cut", truncated(minimal, 10), Device::plays, no, "holds only 10 bytes", no,
         "holds only 10 bytes"},
        {"RIFX", riffImage({fmt, data}, "WAVE", "RIFX"), Device::plays, no, "big-endian RIFF", no,
         "big-endian RIFF"},
        {"RF64", riffImage({fmt, data}, "WAVE", "RF64"), Device::plays, no, "64-bit RIFF", no,
         "64-bit RIFF"},
        {"Ogg", ogg, Device::plays, no, "not a RIFF file: it starts with 'OggS'", no, "'OggS'"},
        {"AVI", riffImage({fmt, data}, "AVI "), Device::plays, no, "form 'AVI ', not 'WAVE'", no,
         "form 'AVI '"},
        {"no fmt", riffImage({data}), Device::plays, no, "no 'fmt ' chunk in the file (1020 bytes)",
         no, "no 'fmt ' chunk"},
        {"fmt of 14 bytes", riffImage({chunk("fmt ", Bytes(14)), data}), Device::plays, no,
         "'fmt ' chunk holds 14 bytes", no, "holds 14 bytes"},
        {"file ends inside fmt", truncated(minimal, 30), Device::plays, no,
         "ends inside its 'fmt ' chunk", no, "ends inside"},
        {"IEEE float", pcmWave(samples, withTag(3)), Device::plays, no,
         "format tag 0x0003 (IEEE float)", no, "0x0003"},
        {"extensible", pcmWave(samples, withTag(0xFFFE)), Device::plays, no,
         "format tag 0xFFFE (extensible)", no, "0xFFFE"},
        {"no data", riffImage({fmt}), Device::plays, no, "no 'data' chunk in the file (36 bytes)",
         no, "no 'data' chunk"},
        {"data beyond the RIFF size", withRiffSize(minimal, 28), Device::plays, no,
         "no 'data' chunk in the RIFF chunk, which ends at offset 36 (RIFF size 28) though the "
         "file holds 1044 bytes",
         no, "RIFF size 28"},
        {"fmt beyond the RIFF size", withRiffSize(minimal, 4), Device::plays, no,
         "no 'fmt ' chunk in the RIFF chunk, which ends at offset 12", no, "RIFF size 4"},
        {"chunk reaching past the file",
         riffImage({fmt, lyingChunk("JUNK", Bytes(8), 0xFFFFFFFF), data}), Device::plays, no,
         "no 'data' chunk before the 'JUNK' chunk at offset 36, which declares 4294967295 bytes, "
         "past the end of the file (1060 bytes)",
         no, "'JUNK'"},
        {"empty data", pcmWave({}), Device::plays, no, "static buffer of 0 bytes", yes, ""},
        {"2 bytes of data", pcmWave(Bytes(2)), Device::plays, no, "at least 4 bytes", yes, ""},
        {"0 average bytes per second", pcmWave(samples, withRates(0, 1)), Device::plays, yes, "",
         no, "0 average bytes per second is 0 bytes"},
        {"byte rate past 2 GiB", pcmWave(samples, withRates(0x90000000, 1)), Device::plays, yes, "",
         no, "more than 4 GiB"},
        {"block larger than a stream half", pcmWave(samples, withRates(8000, 9000)), Device::plays,
         yes, "", no, "16000 bytes, whose halves are smaller than one 9000-byte block"},
        {"device refuses the buffers", minimal, Device::refusesBuffers, no,
         "refused a static buffer of 1000 bytes in this format: DSERR_BADFORMAT", no,
         "refused a stream buffer of 16000 bytes"},
        {"device refuses the locks", minimal, Device::refusesLocks, no, "would not lock", no,
         "would not lock"},
        {"no device", minimal, Device::absent, unknown, "no sound device", unknown,
         "stream buffer of 16000 bytes"},
    };
}

TEST_F(SoundCheck, AnswersWithTheLibraryAndSaysWhy) {
    int index = 0;
    for (const ReasonCase& c : reasonCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = files.write(std::to_string(index++) + ".wav", c.image);
        const FileCheck checked = check(path, c.device);
        EXPECT_EQ(checked.staticSlot.answer, c.staticAnswer);
        EXPECT_NE(text(checked.staticSlot.reason).find(c.staticReason), std::string::npos)
            << text(checked.staticSlot.reason);
        EXPECT_EQ(checked.streamSlot.answer, c.streamAnswer);
        EXPECT_NE(text(checked.streamSlot.reason).find(c.streamReason), std::string::npos)
            << text(checked.streamSlot.reason);
        if (c.device != Device::absent)
            expectTheLibraryAgrees(path, checked);
        sound.script = Script();
        sound.newBuffers = Script();
    }
}

// The reasons a Load records that no file brings about here: WinMM failing a
// read, memory running out, and a reason no Load gives.
TEST_F(SoundCheck, WordsTheReasonsNoFileBringsAbout) {
    const struct {
        const char* name;
        Reason reason;
        DWORD values[3]; // as the reader notes them
        bool bufferKept;
        const char* wording;
    } cases[] = {
        {"'fmt ' not stepped over",
         Reason::fileReadFailed,
         {0, MMIOERR_CANNOTSEEK, 0},
         false,
         "its 'fmt ' chunk could not be stepped over (WinMM error 263)"},
        {"data ran out",
         Reason::fileReadFailed,
         {1, 0, 0},
         true,
         "the file ended while its data was read"},
        {"data not read",
         Reason::fileReadFailed,
         {0, 0, 0},
         true,
         "reading its data into the buffer failed"},
        {"no memory", Reason::outOfMemory, {}, false, "no memory to keep its format"},
        {"not a Load's",
         Reason::notInitialised,
         {},
         false,
         "the library refused it for reason 1, which a Load does not give"},
    };
    CheckDevice device;
    const FileCheck file;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RefusedLoad load = {
            "static", {c.reason, nullptr, {c.values[0], c.values[1], c.values[2]}, false},
            {},       {},
            1000,     c.bufferKept};
        const SlotVerdict verdict = verdictOn(load, file, device);
        EXPECT_EQ(verdict.answer, Answer::no);
        EXPECT_EQ(text(verdict.reason), c.wording);
    }
}

TEST_F(SoundCheck, NamesThatAreNoWavFile) {
    CreateDirectoryA(files.path("folder.wav").c_str(), nullptr);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {files.path("missing.wav"), "no such file"},
        {files.path("no folder\\x.wav"), "no such file"},
        {files.path("folder.wav"), "a folder, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const FileCheck checked = check(c.path);
        EXPECT_EQ(checked.staticSlot.answer, Answer::no);
        EXPECT_EQ(text(checked.staticSlot.reason), c.reason);
        EXPECT_EQ(text(checked.streamSlot.reason), c.reason);
    }
    RemoveDirectoryA(files.path("folder.wav").c_str());
}

// Every image the reader's own tests use, and the ones whose sizes and format
// slots judge: the check agrees with the exports on each.
TEST_F(SoundCheck, AgreesWithTheLibraryOnEveryFixture) {
    std::vector<std::pair<std::string, Bytes>> images;
    for (const ReaderCase& c : readerCases())
        images.emplace_back(c.name, c.image);
    for (const SlotCase& c : slotCases())
        images.emplace_back(c.name, c.image);
    int index = 0;
    for (const auto& [name, image] : images) {
        SCOPED_TRACE(name);
        const std::string path = files.write("fixture" + std::to_string(index++) + ".wav", image);
        const FileCheck checked = check(path);
        for (const SlotVerdict* slot : {&checked.staticSlot, &checked.streamSlot}) {
            EXPECT_NE(slot->answer, Answer::unknown);
            EXPECT_EQ(slot->reason.empty(), slot->answer == Answer::yes) << text(slot->reason);
        }
        expectTheLibraryAgrees(path, checked);
    }
}

TEST_F(SoundCheck, ReportOfATakenFileWithAPipeSizedDataChunk) {
    const std::string path =
        files.write("piped.wav", riffImage({fmt, chunk("LIST", textBytes("INFOx")),
                                            lyingChunk("data", samples, 0x7FFFF000)}));
    const std::string expected =
        path +
        "\n"
        "  static slot: yes\n"
        "  stream slot: yes\n"
        "  format:      PCM, 1 channel, 8000 Hz, 8 bits (1-byte blocks, 8000 bytes/s)\n"
        "  duration:    0.125 s\n"
        "  data:        1000 bytes in the file, 2147479552 declared: the library plays what the "
        "file holds\n"
        "  chunks:      'fmt ' (16 bytes) at 12, 'LIST' (5 bytes) at 36, 'data' (2147479552 bytes) "
        "at 50\n";
    EXPECT_EQ(text(report(check(path))), expected);
}

TEST_F(SoundCheck, ReportOfARefusedFormat) {
    PcmFormat float32 = withTag(3);
    float32.bits = 32;
    const std::string path = files.write("float.wav", pcmWave(samples, float32));
    const std::string expected =
        path +
        "\n"
        "  static slot: no: format tag 0x0003 (IEEE float): only tag 1, plain PCM, is taken; "
        "convert it to 16-bit PCM, e.g. sox IN.wav -e signed-integer -b 16 OUT.wav\n"
        "  stream slot: no: as for the static slot\n"
        "  format:      IEEE float (tag 0x0003), 1 channel, 8000 Hz, 32 bits (1-byte blocks, 8000 "
        "bytes/s)\n"
        "  chunks:      'fmt ' (16 bytes) at 12\n";
    EXPECT_EQ(text(report(check(path))), expected);
}

} // namespace

// Replay files: a round written and read back, every kind of bad file refused with one line,
// and the trace recorded live while two sessions played equal to what quindle-trace prints
// for the replay file either side wrote.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "net_fixture.h"
#include "online/replay_file.h"
#include "online/replay_trace.h"
#include "shell/command_line.h"
#include "support/net_duel.h"

namespace quindle::test {
namespace {

namespace fs = std::filesystem;
using online::decodeReplay;
using online::encodeReplay;
using online::Replay;

// Builds replay files in memory with encodeReplay, damages them at chosen bytes, and reads them
// with decodeReplay to see which check answers. The offsets used for the damage follow the layout
// that the size check in the first test spells out, so a change of layout has to reach both. The
// later tests go past the decoder: playReplay runs stored inputs through a round, and runTrace
// starts the separate quindle-trace program on a file in the temporary directory, so that its
// output can be compared with the trace written during a live duel.
const std::string version = "1.0.0";

// The damage tests change bytes as far as the eighth input byte, so this round must give at least
// four ticks.
Replay smallReplay() {
    const RecordedRound r = botRound(3, 120);
    return Replay::of(3, 1, r.inputs);
}

TEST(ReplayFile, WrittenAndReadBack) {
    const Replay r = smallReplay();
    const std::vector<uint8_t> bytes = encodeReplay(r, version);
    // The nine bytes after the version end where the inputs begin, each tick takes two bytes, and
    // the last four are the checksum. With a version of five characters and 120 ticks that makes
    // 25 + 240 + 4 = 269.
    EXPECT_EQ(bytes.size(), 8u + 3 + version.size() + 9 + 2 * r.ticks() + 4);
    const online::ReadReplay back = decodeReplay(bytes.data(), bytes.size(), version);
    ASSERT_TRUE(back.replay.has_value()) << back.problem;
    EXPECT_EQ(back.replay->seed, r.seed);
    EXPECT_EQ(back.replay->parity, r.parity);
    EXPECT_EQ(back.replay->inputBytes, r.inputBytes);
}

// Recomputes the CRC after a change, so a check behind it is reached.
std::vector<uint8_t> resealed(std::vector<uint8_t> b) {
    // Drops the old checksum. The input must hold at least four bytes, or the subtraction would
    // wrap round to a huge size. b is a copy, so the caller's bytes stay as they were.
    b.resize(b.size() - 4);
    uint32_t c = 0xffffffffu;
    for (uint8_t byte : b) {
        c ^= byte;
        // One bit a turn, lowest first, as in the reflected form of CRC-32. It must agree with the
        // decoder's own sum, or the resealed cases would stop at the checksum and never reach the
        // check they are meant for.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    c ^= 0xffffffffu;
    // Lowest byte first: a sum of 0x11223344 is appended as 44 33 22 11.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(c >> (8 * i)));
    return b;
}

TEST(ReplayFile, BadFilesGiveOneLineEach) {
    const std::vector<uint8_t> good = encodeReplay(smallReplay(), version);
    // Where the inputs begin, 25 with this version. Counting back, the tick count fills the four
    // bytes before it, the parity is at ticksAt - 5 and the seed starts at ticksAt - 9. Counting
    // on, each tick has player 1's byte and then player 2's, so ticksAt + 3 is player 2 in the
    // second tick.
    const size_t ticksAt = 8 + 3 + version.size() + 9;
    auto with = [&](size_t at, uint8_t v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    // The cases that are not resealed must be refused by the checksum or by a check made before
    // it. The resealed ones carry a matching checksum, so only their content can give them away.
    const std::vector<Case> cases = {
        {"empty", {}, "not a Quindle replay"},
        {"a save file", std::vector<uint8_t>(127, 0), "not a Quindle replay"},
        {"another format", with(8, 2), "format 2"},
        {"another protocol", with(9, 7), "protocol 7"},
        {"another game version", encodeReplay(smallReplay(), "1.4.0"), "recorded by Quindle 1.4.0"},
        {"cut inside the ticks", std::vector<uint8_t>(good.begin(), good.end() - 9), "cut short"},
        {"cut inside the start", std::vector<uint8_t>(good.begin(), good.begin() + 20),
         "cut short"},
        {"bytes after the end",
         [&] {
             auto b = good;
             b.push_back(1);
             return b;
         }(),
         "damaged"},
        {"a changed input", with(ticksAt + 7, good[ticksAt + 7] ^ 0x01), "checksum"},
        {"a changed seed", with(ticksAt - 9, good[ticksAt - 9] ^ 0x40), "checksum"},
        {"a byte no input has", resealed(with(ticksAt + 3, 0x0c)), "player 2 holds no input"},
        {"a parity of 5", resealed(with(ticksAt - 5, 5)), "parity"},
        {"a version that is not text", resealed(with(11, 0x07)), "not text"},
        // Four thousand million ticks announced in a file of a few bytes: refused from the
        // sizes alone, before anything is allocated for them.
        {"a hostile tick count", resealed([&] {
             // Keeps the 25 bytes before the inputs and sets the count to 4294967295, which would
             // need 8589934590 input bytes. The four zeros only hold the place of the checksum,
             // which resealed cuts off and writes anew.
             auto b = std::vector<uint8_t>(good.begin(), good.begin() + ticksAt);
             for (int i = 0; i < 4; ++i) b[ticksAt - 4 + static_cast<size_t>(i)] = 0xff;
             b.insert(b.end(), 4, 0);
             return b;
         }()),
         "cut short"},
    };
    for (const Case& c : cases) {
        // For the empty case data() may be null, so the size has to be judged before any byte is
        // read.
        const online::ReadReplay r = decodeReplay(c.bytes.data(), c.bytes.size(), version);
        EXPECT_FALSE(r.replay.has_value()) << c.what;
        EXPECT_NE(r.problem.find(c.says), std::string::npos) << c.what << ": " << r.problem;
        EXPECT_EQ(r.problem.find('\n'), std::string::npos) << c.what;
    }
    // Every cut of the file is refused.
    for (size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(decodeReplay(good.data(), n, version).replay.has_value()) << n;
    }
}

TEST(ReplayFile, ARoundThatEndsBeforeItsLastTickIsDamaged) {
    const RecordedRound r = botRound(58);
    ASSERT_NE(r.outcome, RoundRunning);
    Replay replay = Replay::of(58, 0, r.inputs);  // botRound starts seed 58 with parity 0
    EXPECT_EQ(online::playReplay(replay), "");
    // Two bytes are one more tick, and the round was already over after its own inputs.
    replay.inputBytes.insert(replay.inputBytes.end(), {0, 0});
    EXPECT_NE(online::playReplay(replay).find("before the replay's last tick"), std::string::npos);
}

std::string runTrace(const fs::path& file, int& status, std::string* errors = nullptr) {
    // The process id keeps test programs that run side by side from writing over each other's
    // files.
    const fs::path out =
        fs::temp_directory_path() / ("quindle-replay-out-" + std::to_string(getpid()));
    const fs::path err =
        fs::temp_directory_path() / ("quindle-replay-err-" + std::to_string(getpid()));
    const std::string command = "'" + (fs::path(QUINDLE_BUILD_DIR) / "quindle-trace").string() +
                                "' --replay '" + file.string() + "' > '" + out.string() + "' 2> '" +
                                err.string() + "'";
    // Waits for the command to end, so both files are complete before they are read. The status is
    // the raw wait status and not the exit code, which is why a failing run is read through
    // WEXITSTATUS.
    status = std::system(command.c_str());
    std::ifstream in(out, std::ios::binary), e(err, std::ios::binary);
    std::stringstream s, se;
    // With an empty file this sets the stream's fail bit, but str() still gives an empty string.
    s << in.rdbuf();
    se << e.rdbuf();
    if (errors) *errors = se.str();
    fs::remove(out);
    fs::remove(err);
    return s.str();
}

TEST(ReplayFile, TheTraceRecordedLiveIsWhatTheReplayPrints) {
    std::ostringstream liveA, liveB;
    online::NetSnapshot lastA;
    int ticksA = 0;
    const LinkConditions link = linkTable()[1];
    const DuelResult result = playDuel({7, 1, link, 12000}, [&](auto& a, auto& b) {
        a.observeConfirmed([&](int32_t t, const online::NetSnapshot& s, const auto& run) {
            // A negative t marks the state before the first tick. Adding one turns a t of -1 into
            // 0 and tick 0 into 1, so the number counts the ticks played so far.
            online::writeTraceLine(liveA, t < 0 ? "S" : "T", t + 1, s, run);
            lastA = s;
            ticksA = t + 1;
        });
        b.observeConfirmed([&](int32_t t, const online::NetSnapshot& s, const auto& run) {
            online::writeTraceLine(liveB, t < 0 ? "S" : "T", t + 1, s, run);
        });
    });
    ASSERT_TRUE(result.finished);
    ASSERT_FALSE(result.desync);
    online::writeTraceEnd(liveA, ticksA, lastA);
    // Only side A was given an end line, so it is cut off before the two sides are compared.
    EXPECT_EQ(liveA.str().substr(0, liveA.str().rfind("E ")), liveB.str());

    // Each side's replay file, from the inputs that side confirmed.
    for (const auto* inputs : {&result.inputsA, &result.inputsB}) {
        const fs::path file =
            fs::temp_directory_path() / ("quindle-replay-" + std::to_string(getpid()) + ".qrp");
        // The reader is another program with its own idea of the version, so the file carries
        // gameVersion() and not the constant above.
        const std::vector<uint8_t> bytes =
            encodeReplay(Replay::of(7, result.parity, *inputs), gameVersion());
        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before the tool opens it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        int status = 0;
        const std::string printed = runTrace(file, status);
        fs::remove(file);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(printed, liveA.str());
    }
}

TEST(ReplayFile, TheTraceToolRefusesABadFileWithOneLine) {
    const fs::path file =
        fs::temp_directory_path() / ("quindle-bad-replay-" + std::to_string(getpid()));
    std::vector<uint8_t> bytes = encodeReplay(smallReplay(), gameVersion());
    // Takes off the checksum and the last six input bytes, three ticks.
    bytes.resize(bytes.size() - 10);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    int status = 0;
    std::string errors;
    const std::string printed = runTrace(file, status, &errors);
    fs::remove(file);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(printed.empty());
    EXPECT_NE(errors.find("cut short"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

}  // namespace
}  // namespace quindle::test

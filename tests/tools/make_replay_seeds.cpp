// Writes replays of a few bot rounds into the folder named, each behind the byte the replay
// fuzz target reads first: seeds for it.
#include <fstream>
#include <string>

#include "online/bot.h"
#include "online/replay_file.h"
#include "shell/command_line.h"

int main(int argc, char** argv) {
    using namespace quindle;
    using namespace quindle::online;
    if (argc != 2) return 2;
    const int lengths[] = {0, 5, 60, 400, 3000};
    for (int i = 0; i < 5; ++i) {
        const uint32_t seed = static_cast<uint32_t>(i + 1);
        NetSnapshot s = online::startNetRound(seed, i & 1);
        Bot one(seed, 1), two(seed + 9, 2);
        std::vector<TickInputs> ticks;
        while (static_cast<int>(ticks.size()) < lengths[i] && s.round.outcome == 0) {
            const TickInputs in{one.decide(s), two.decide(s)};
            online::tickNetRound(s, in);
            ticks.push_back(in);
        }
        const std::vector<uint8_t> bytes =
            encodeReplay(Replay::of(seed, i & 1, ticks), gameVersion());
        std::ofstream out(std::string(argv[1]) + "/bots-" + std::to_string(i), std::ios::binary);
        out.put(static_cast<char>(i == 0 ? 1 : 0));
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}

// Same source, same bytes: the generator run again writes exactly the files the build made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game_assets.h"
#include "support/test_files.h"

namespace quindle::test {
namespace {

namespace fs = std::filesystem;

TEST(Generation, ASecondRunWritesTheSameBytes) {
    const fs::path again =
        fs::temp_directory_path() / ("quindle-assets-" + std::to_string(getpid()));
    // Clears what an earlier run with the same process id may have left, so no stale file can
    // stand in for one the generator did not write.
    fs::remove_all(again);
    // Both paths go in quotes because the shell splits the command at spaces.
    const std::string command = std::string("\"") + QUINDLE_BUILD_DIR +
                                "/tools/make-assets/make-assets\" \"" + again.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::string> files;
    for (const PictureEntry& p : gamePictures())
        files.push_back(std::string("Graphics/") + p.name + ".png");
    for (const SoundEntry& s : gameSounds())
        files.push_back(std::string("Audio/") + s.name + ".ogg");
    // Only the files named in the game's own tables are compared.
    for (const std::string& f : files) {
        const std::vector<uint8_t> built =
            test::readBytes((fs::path(QUINDLE_GAME_DIR) / f).string());
        // Two empty results would compare equal below, so the built file must first prove to have
        // content.
        EXPECT_FALSE(built.empty()) << f;
        EXPECT_TRUE(built == test::readBytes((again / f).string()))
            << f << " differs between two runs";
    }
    fs::remove_all(again);
}

}  // namespace
}  // namespace quindle::test

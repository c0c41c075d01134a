// A replay folder of a test's own, under the system's temporary folder, named by the test and
// removed with everything in it when the test ends. The folder itself is not made: keeping a
// replay must make it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quindle::test {

struct TempReplayFolder {
    TempReplayFolder() {
        path = std::filesystem::temp_directory_path() /
               ("quindle-replays-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
    }
    ~TempReplayFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempReplayFolder(const TempReplayFolder&) = delete;
    TempReplayFolder& operator=(const TempReplayFolder&) = delete;

    std::string folder() const { return path.string() + "/replays/"; }
    // Writes a file of these bytes into the folder, making the folder first.
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::filesystem::create_directories(folder());
        std::ofstream out(folder() + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path path;
};

}  // namespace quindle::test

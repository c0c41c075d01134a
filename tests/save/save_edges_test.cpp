// The save file where a player's system makes it awkward: a symbolic link, a folder that takes
// no new file, a file far too big or endless, and a save folder that does not exist yet.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "save/save_data.h"
#include "support/harness.h"
#include "support/test_files.h"

namespace quindle::test {
namespace {

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class SaveEdgesTest : public ::testing::Test {
protected:
    fs::path folder() const { return tg.platform.workDir(); }

    // The save of the defaults with a high score that shows which save reached the disk.
    Bytes saveWith(int32_t highScore) {
        tg.game.save.highScore = highScore;
        return encodeSaveData(tg.game.save);
    }

    TestGame tg{[] {
        HeadlessOptions o;
        o.virtualTimeLimitMs = 60 * 1000;
        return o;
    }()};
};

TEST_F(SaveEdgesTest, ASaveThatIsASymbolicLinkIsWrittenThroughAndStaysALink) {
    // The link and its file in different folders, the link relative, as a player keeps a save
    // on another disk.
    fs::create_directories(folder() / "elsewhere");
    ASSERT_TRUE(
        test::writeBytes(fs::path(folder() / "elsewhere" / "real.qdl").string(), Bytes{1, 2, 3}));
    fs::create_symlink("elsewhere/real.qdl", folder() / "save.qdl");

    const Bytes want = saveWith(4242);
    writeSaveData(tg.game);

    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder() / "save.qdl")));
    EXPECT_EQ(fs::read_symlink(folder() / "save.qdl"), "elsewhere/real.qdl");
    EXPECT_EQ(test::readBytes(fs::path(folder() / "elsewhere" / "real.qdl").string()), want);
    EXPECT_FALSE(fs::exists(folder() / "save.qdl.tmp"));
    EXPECT_FALSE(fs::exists(folder() / "elsewhere" / "real.qdl.tmp"));

    // A link to a file not made yet: the save creates it, the link stays.
    fs::remove(folder() / "elsewhere" / "real.qdl");
    writeSaveData(tg.game);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder() / "save.qdl")));
    EXPECT_EQ(test::readBytes(fs::path(folder() / "elsewhere" / "real.qdl").string()), want);
}

// Writes the save from a process that may not add files to the folder but may write save.qdl:
// the folder is made unwritable for this user, or, running as root (who may write anywhere),
// the writing process becomes an unprivileged user for whom the folder is closed. Returns
// false, with the reason, when neither can be arranged.
bool saveFromClosedFolder(const fs::path& dir, const Bytes& bytes, std::string& why) {
    const fs::path save = dir / "save.qdl";
    constexpr uid_t nobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {
        // The test's own folder is private to its owner; the other user must pass through.
        if (::chown(save.c_str(), nobody, nobody) != 0 || ::chmod(dir.c_str(), 0755) != 0 ||
            ::chmod(dir.parent_path().c_str(), 0711) != 0) {
            why = "cannot hand save.qdl to an unprivileged user";
            return false;
        }
    } else if (::chmod(dir.c_str(), 0555) != 0) {
        why = "cannot close the folder";
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (root && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(3);
        HeadlessOptions o;
        o.workDir = dir.string();
        HeadlessPlatform p(o);
        ::_exit(p.writeFileAtomic("save.qdl", bytes) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(dir.c_str(), 0755);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
        why = "cannot become an unprivileged user";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) why = "the write failed";
    return true;
}

TEST_F(SaveEdgesTest, AFolderThatTakesNoNewFileGetsTheSaveWrittenInPlace) {
    const fs::path dir = folder() / "closed";
    fs::create_directories(dir);
    ASSERT_TRUE(test::writeBytes(fs::path(dir / "save.qdl").string(), Bytes(127, 0xEE)));
    const Bytes want = saveWith(31337);

    std::string why;
    if (!saveFromClosedFolder(dir, want, why)) GTEST_SKIP() << why;
    EXPECT_EQ(why, "");
    EXPECT_EQ(test::readBytes(fs::path(dir / "save.qdl").string()), want);
    EXPECT_FALSE(fs::exists(dir / "save.qdl.tmp"));

    // A longer old file is cut to the 127 bytes, not left with a tail of the old one.
    ASSERT_TRUE(test::writeBytes(fs::path(dir / "save.qdl").string(), Bytes(500, 0xEE)));
    ASSERT_TRUE(saveFromClosedFolder(dir, want, why)) << why;
    EXPECT_EQ(test::readBytes(fs::path(dir / "save.qdl").string()), want);
}

TEST_F(SaveEdgesTest, AHugeOrEndlessSaveFileIsReadNoFurtherThanItsLayout) {
    // 1 GiB, sparse: a reader that takes the whole file would need a gigabyte and seconds.
    const fs::path save = folder() / "save.qdl";
    const Bytes start = saveWith(999);
    ASSERT_TRUE(test::writeBytes(fs::path(save).string(), start));
    fs::resize_file(save, 1ull << 30);
    tg.game.save = SaveData{};

    // Judged by memory, not by time (which load can stretch): reading the gigabyte would make
    // it resident.
    const long peakBefore = peakResidentKiB();
    loadSaveData(tg.game);
    EXPECT_EQ(tg.game.save.highScore, 999);
    EXPECT_EQ(encodeSaveData(tg.game.save), start);
    EXPECT_LT(peakResidentKiB() - peakBefore, 64 * 1024) << "KiB more at the peak";

    // The platform hands over no more than was asked for.
    const auto bytes = tg.platform.readFile("save.qdl", saveFileSize);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), 127u);

    // An endless device in its place is no save file: the defaults stay, at once.
    fs::remove(save);
    fs::create_symlink("/dev/zero", save);
    tg.game.save = SaveData{};
    loadSaveData(tg.game);
    EXPECT_EQ(encodeSaveData(tg.game.save), encodeSaveData(SaveData{}));
}

TEST_F(SaveEdgesTest, ASaveInAFolderNotMadeYetMakesItForThePlayerOnly) {
    const fs::path save = folder() / "home" / ".local" / "share" / "quindle" / "save.qdl";
    tg.game.launch.savePath = save.string();
    const Bytes want = saveWith(77);
    writeSaveData(tg.game);
    EXPECT_EQ(test::readBytes(fs::path(save).string()), want);
    struct stat st {};
    ASSERT_EQ(::stat(save.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    tg.game.save = SaveData{};
    loadSaveData(tg.game);
    EXPECT_EQ(tg.game.save.highScore, 77);
}

TEST_F(SaveEdgesTest, ASaveFolderThatCannotBeMadeSaysSoOnOneLineAndTheGameGoesOn) {
    // A file where a folder on the way should be.
    ASSERT_TRUE(test::writeBytes(fs::path(folder() / "home").string(), Bytes{1}));
    tg.game.launch.savePath = (folder() / "home" / "quindle" / "save.qdl").string();
    testing::internal::CaptureStderr();
    writeSaveData(tg.game);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("save was not written"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
}  // namespace quindle::test

// How the game is started: its command line, where it finds its files and keeps its save, and
// the display it opens without asking.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/data_folders.h"
#include "shell/startup.h"
#include "support/harness.h"

namespace quindle::test {
namespace {

namespace fs = std::filesystem;
using Action = CommandLine::Action;

// Rows with a wrong argument only have to yield a problem text; their other columns are not
// compared.
TEST(CommandLineTest, EachArgumentGivesItsActionDisplayAndFolder) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        int depth;
        std::string data;
        // The default lets the rows that do not ask for verbose output leave the last column out.
        bool verbose = false;
    };
    // A depth of -1 means that no display was chosen, 0 is a window, and 16 or 32 is a full screen
    // of that depth. Plain --fullscreen counts as 32. Options read before -h still take effect, so
    // the window row keeps depth 0 beside Help. An option that takes no value is refused when
    // given one with an equals sign.
    const Case cases[] = {
        {{}, Action::Play, -1, ""},
        {{"--window"}, Action::Play, 0, ""},
        {{"--fullscreen"}, Action::Play, 32, ""},
        {{"--fullscreen=32"}, Action::Play, 32, ""},
        {{"--fullscreen=16"}, Action::Play, 16, ""},
        {{"--fullscreen", "--window"}, Action::Play, 0, ""},  // the last one counts
        {{"--data", "/games/q"}, Action::Play, -1, "/games/q"},
        {{"--data=/games/q", "--window"}, Action::Play, 0, "/games/q"},
        {{"--verbose", "--window"}, Action::Play, 0, "", true},
        {{"--fullscreen=16", "--verbose"}, Action::Play, 16, "", true},
        {{"--help"}, Action::Help, -1, ""},
        {{"--window", "-h"}, Action::Help, 0, ""},
        {{"--version"}, Action::Version, -1, ""},
        {{"--fullscreen=24"}, Action::Wrong, -1, ""},
        {{"--data"}, Action::Wrong, -1, ""},
        {{"--data="}, Action::Wrong, -1, ""},
        {{"--windowed"}, Action::Wrong, -1, ""},
        {{"save.qdl"}, Action::Wrong, -1, ""},
        {{"--help=no"}, Action::Wrong, -1, ""},
        {{"--verbose=yes"}, Action::Wrong, -1, ""},
    };
    for (const Case& c : cases) {
        // The joined arguments go into the trace, as the table's rows have no names of their own.
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.action, c.action);
        if (c.action == Action::Wrong) {
            EXPECT_FALSE(line.problem.empty());
            continue;
        }
        EXPECT_EQ(line.displayDepth, c.depth);
        EXPECT_EQ(line.dataFolder, c.data);
        EXPECT_EQ(line.verbose, c.verbose);
    }
}

// The file name may be the next argument or follow an equals sign, and an empty name is refused in
// both forms.
TEST(CommandLineTest, TheReplayOptionNamesItsFile) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        std::string replay;
        int depth;
    };
    // The option takes whatever comes next, even text that looks like another option: "--data"
    // becomes the file here instead of asking for a folder. The --host option differs, leaving a
    // following option alone.
    const Case cases[] = {
        {{"--replay", "round.qrp"}, Action::Play, "round.qrp", -1},
        {{"--replay=round.qrp", "--fullscreen"}, Action::Play, "round.qrp", 32},
        {{"--window", "--replay", "--data"}, Action::Play, "--data", 0},  // a file named so
        {{"--replay"}, Action::Wrong, "", -1},
        {{"--replay="}, Action::Wrong, "", -1},
        {{"--replay", ""}, Action::Wrong, "", -1},
    };
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.action, c.action) << c.args[0];
        // After a refusal the remaining fields carry no promise, so they are not looked at.
        if (c.action == Action::Wrong) continue;
        EXPECT_EQ(line.replayFile, c.replay);
        EXPECT_EQ(line.displayDepth, c.depth);
    }
}

TEST(CommandLineTest, TheUsageNamesEveryOptionAndTheVersionItsNumber) {
    const std::string usage = usageText("quindle");
    // Searching backwards from index 0 can match only at the very start, so this is a test for a
    // prefix.
    EXPECT_EQ(usage.rfind("Usage: quindle ", 0), 0u) << usage;
    for (const char* option : {"--window", "--fullscreen", "--fullscreen=16", "--data DIR",
                               "--verbose", "--replay FILE", "--help", "--version",
                               "save.qdl"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    // regex_match must cover the whole string, so the line has to end in exactly one newline and
    // hold three numbers parted by dots.
    EXPECT_TRUE(std::regex_match(versionLine(), std::regex("Quindle [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << versionLine();
}

#if QUINDLE_ONLINE
// Built only with online play. The table covers the optional values of --host and --join, the
// required one of --delay, and the refusal of numbers and addresses that are not written exactly.
TEST(CommandLineTest, OnlineOptionsAreReadStrictly) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        OnlineStart start;
        int port;
        std::string join;
        int delay;
    };
    // Short local names keep the rows below narrow enough to read as a table.
    const auto host = OnlineStart::Host, join = OnlineStart::Join, none = OnlineStart::None;
    // Ports run from 1 to 65535, in plain digits without sign, leading zeros or trailing letters.
    // A delay is 0 to 3, and -1 stands for none given, which is why "-1" typed by the player is
    // refused. A join address keeps its port inside the text, so "my-host.example:47600" leaves
    // the host port at its default of 47520. Hosting and joining exclude each other in either
    // order.
    const Case cases[] = {
        {{"--host"}, Action::Play, host, 47520, "", -1},
        {{"--host", "47600"}, Action::Play, host, 47600, "", -1},
        {{"--host=1"}, Action::Play, host, 1, "", -1},
        {{"--host", "65535", "--window"}, Action::Play, host, 65535, "", -1},
        {{"--host", "--window"}, Action::Play, host, 47520, "", -1},  // no port: the default
        {{"--join", "192.168.1.20"}, Action::Play, join, 47520, "192.168.1.20", -1},
        {{"--join=my-host.example:47600"}, Action::Play, join, 47520, "my-host.example:47600", -1},
        {{"--join"}, Action::Play, join, 47520, "", -1},  // the address is asked for
        {{"--join", "--window"}, Action::Play, join, 47520, "", -1},
        {{"--delay", "0"}, Action::Play, none, 47520, "", 0},
        {{"--host", "--delay=3"}, Action::Play, host, 47520, "", 3},
        {{"--host", "0"}, Action::Wrong, none, 0, "", -1},
        {{"--host", "65536"}, Action::Wrong, none, 0, "", -1},
        {{"--host", "4752x"}, Action::Wrong, none, 0, "", -1},
        {{"--host", "+47520"}, Action::Wrong, none, 0, "", -1},
        {{"--host", "0047520"}, Action::Wrong, none, 0, "", -1},
        {{"--host="}, Action::Wrong, none, 0, "", -1},
        {{"--join", "a:b"}, Action::Wrong, none, 0, "", -1},
        {{"--join", "host:0"}, Action::Wrong, none, 0, "", -1},
        {{"--join", "host:1:2"}, Action::Wrong, none, 0, "", -1},
        {{"--join", "::1"}, Action::Wrong, none, 0, "", -1},  // IPv6 is not spoken
        {{"--join", "bad_name"}, Action::Wrong, none, 0, "", -1},
        {{"--join", "-leading.example"}, Action::Wrong, none, 0, "", -1},
        {{"--join", "a..b"}, Action::Wrong, none, 0, "", -1},
        {{"--join", std::string(61, 'a')}, Action::Wrong, none, 0, "", -1},
        {{"--join="}, Action::Wrong, none, 0, "", -1},
        {{"--host", "--join", "h"}, Action::Wrong, none, 0, "", -1},
        {{"--join", "h", "--host"}, Action::Wrong, none, 0, "", -1},
        {{"--delay"}, Action::Wrong, none, 0, "", -1},
        {{"--delay", "4"}, Action::Wrong, none, 0, "", -1},
        {{"--delay", "-1"}, Action::Wrong, none, 0, "", -1},
        {{"--delay", "01"}, Action::Wrong, none, 0, "", -1},
        {{"--delay", "--host"}, Action::Wrong, none, 0, "", -1},
        {{"--hosting"}, Action::Wrong, none, 0, "", -1},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.action, c.action);
        if (c.action == Action::Wrong) {
            EXPECT_FALSE(line.problem.empty());
            // The port column of a refused row is 0 and merely fills the place; it would fail if
            // it were compared.
            continue;
        }
        EXPECT_EQ(line.online.start, c.start);
        EXPECT_EQ(line.online.hostPort, c.port);
        EXPECT_EQ(line.online.joinAddress, c.join);
        EXPECT_EQ(line.online.inputDelay, c.delay);
    }
    // The general usage test runs in builds without online play too, so these options, the default
    // port and the state folder's variable are looked for here.
    const std::string usage = usageText("quindle");
    for (const char* option : {"--host [PORT]", "--join [HOST[:PORT]]", "--delay TICKS", "47520",
                               "XDG_STATE_HOME"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}
#endif

// A tree of folders, some holding the game's files, some only half of them.
class FolderSearchTest : public ::testing::Test {
protected:
    // The test's name is part of the folder, so two tests of this fixture do not work in the same
    // tree.
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("quindle-folders-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left, since a folder already filled would change
        // which place wins.
        fs::remove_all(root);
        // All of these start without the game's files, and "half" has pictures but no sounds.
        // "home" is not created: the tests only compare paths built from it.
        for (const char* f : {"cwd", "empty", "half/Graphics", "bin", "share/games/quindle",
                              "usr/share/quindle", "data"}) {
            fs::create_directories(root / f);
        }
    }
    void TearDown() override { fs::remove_all(root); }

    std::string at(const std::string& f) const { return (root / f).string(); }
    // Two empty folders are enough to make a place count as holding the game; the search does not
    // ask for single files within them.
    void fill(const std::string& f) {
        fs::create_directories(root / f / "Graphics");
        fs::create_directories(root / f / "Audio");
    }
    // Gives every place its own folder, so the result tells which one was chosen. The data option
    // and both XDG folders stay at their defaults until a test sets them.
    FolderSearch search() const {
        FolderSearch s;
        s.workingFolder = at("cwd");
        s.binaryFolder = at("bin");
        // Relative to the binary's folder, not the working one. The result is expected with the
        // ".." still in it.
        s.installedFromBinary = "../share/games/quindle";
        s.installedPath = at("usr/share/quindle");
        s.home = at("home");
        return s;
    }

    fs::path root;
};

TEST_F(FolderSearchTest, TheFirstFolderHoldingPicturesAndSoundsWinsInItsOrder) {
    // Filled from the back: each step puts the files one place earlier in the order.
    const std::string homeSave = at("home") + "/.local/share/quindle/save.qdl";
    // Before anything is filled, all five places must have been tried: working folder, data
    // option, binary folder, the path relative to it, and the installed path.
    FolderSearch s = search();
    s.dataOption = at("data");
    EXPECT_FALSE(findGameFolders(s).found);
    EXPECT_EQ(findGameFolders(s).tried.size(), 5u);

    struct Step {
        const char* fill;
        std::string dataFolder;
        std::string save;
    };
    // Folders filled in earlier steps stay filled, so each new winner has to beat all those before
    // it. Only the working folder gives an empty data folder and a save beside it; the others send
    // the save to the home folder, even when the files came from the data option.
    const Step steps[] = {
        {"usr/share/quindle", at("usr/share/quindle") + "/", homeSave},
        {"share/games/quindle", at("bin") + "/../share/games/quindle/", homeSave},
        {"bin", at("bin") + "/", homeSave},
        {"data", at("data") + "/", homeSave},
        {"cwd", "", "save.qdl"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fill);
        fill(step.fill);
        // The same search is run again each time, with only the disk changed in between.
        const GameFolders found = findGameFolders(s);
        EXPECT_TRUE(found.found);
        EXPECT_EQ(found.dataFolder, step.dataFolder);
        EXPECT_EQ(found.savePath, step.save);
    }
}

// Both places ahead of the binary's folder fail here: the working folder lacks sounds and the data
// option's folder is empty. A data option that leads nowhere does not end the search.
TEST_F(FolderSearchTest, AFolderWithOnlyHalfTheFilesIsPassedOver) {
    fill("bin");
    FolderSearch s = search();
    s.workingFolder = at("half");
    s.dataOption = at("empty");
    EXPECT_EQ(findGameFolders(s).dataFolder, at("bin") + "/");
}

TEST_F(FolderSearchTest, TheSaveFollowsXdgDataHomeWhenItIsAnAbsolutePath) {
    // The working folder stays empty, because files found there would put the save beside them and
    // the XDG rules would not be reached.
    fill("data");
    struct Case {
        std::string xdg, home, save;
    };
    // A closing slash on the XDG folder must not be doubled in the result. A relative path counts
    // as unset and falls back to the home folder.
    const Case cases[] = {
        {"/srv/players/ann", "/home/ann", "/srv/players/ann/quindle/save.qdl"},
        {"/srv/players/ann/", "/home/ann", "/srv/players/ann/quindle/save.qdl"},
        {"", "/home/ann", "/home/ann/.local/share/quindle/save.qdl"},
        {"relative/dir", "/home/ann", "/home/ann/.local/share/quindle/save.qdl"},  // ignored
        {"", "", "save.qdl"},  // no home at all: beside the working directory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg + " | " + c.home);
        FolderSearch s = search();
        s.dataOption = at("data");
        s.xdgDataHome = c.xdg;
        s.home = c.home;
        EXPECT_EQ(findGameFolders(s).savePath, c.save);
    }
}

// Filling the working folder shows that the two paths part ways: the save stays beside the game
// while the address goes to the state folder.
TEST_F(FolderSearchTest, TheLastAddressJoinedIsKeptInTheStateFolder) {
    fill("cwd");  // wherever the pictures are, the file is in the player's state folder
    struct Case {
        std::string xdg, home, path;
    };
    // With neither folder known the path is empty, unlike the save, which then falls back to the
    // working directory.
    const Case cases[] = {
        {"/srv/state/ann", "/home/ann", "/srv/state/ann/quindle/last-address"},
        {"", "/home/ann", "/home/ann/.local/state/quindle/last-address"},
        {"relative/dir", "/home/ann", "/home/ann/.local/state/quindle/last-address"},
        {"", "", ""},  // no home: none is kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg + " | " + c.home);
        FolderSearch s = search();
        s.xdgStateHome = c.xdg;
        s.home = c.home;
        const GameFolders found = findGameFolders(s);
        EXPECT_EQ(found.lastAddressPath, c.path);
        // The same for every row, so changing the state folder must not move the save.
        EXPECT_EQ(found.savePath, "save.qdl");
    }
}

TEST(LaunchTest, AssetsAreLoadedFromTheDataFolderFound) {
    // The working directory has no files of the game; they come from the build's game folder.
    HeadlessOptions o;
    // A cap of one minute on the platform's virtual clock, which does not have to pass in real
    // time.
    o.virtualTimeLimitMs = 60 * 1000;
    TestGame tg(o);
    // The closing slash belongs to the folder's value, in the form findGameFolders returns, as the
    // expected paths below join it straight to "Graphics" and "Audio".
    tg.game.launch.dataFolder = std::string(QUINDLE_GAME_DIR) + "/";
    loadAssets(tg.game);
    // One picture and one sound stand for the rest, one from each of the two folders.
    EXPECT_EQ(tg.platform.imagePath(tg.game.assets.logo),
              std::string(QUINDLE_GAME_DIR) + "/Graphics/velmaro.png");
    EXPECT_EQ(tg.platform.soundPath(tg.game.assets.back),
              std::string(QUINDLE_GAME_DIR) + "/Audio/back.ogg");
}

TEST(LaunchTest, ADisplayChosenOnTheCommandLineOpensWithoutAQuestion) {
    struct Case {
        int depth;
        bool pointerHidden;
    };
    // The pointer stays visible in a window and is hidden on a full screen of either depth.
    for (const Case c : {Case{0, false}, Case{16, true}, Case{32, true}}) {
        SCOPED_TRACE(c.depth);
        // A new game for every case, so an already open display or an earlier question cannot
        // affect the result.
        TestGame tg;
        tg.game.launch.displayDepth = c.depth;
        askDisplayMode(tg.game);
        // No answer was queued either: the display has to open from the launch setting alone.
        EXPECT_TRUE(tg.platform.questions().empty());
        EXPECT_TRUE(tg.platform.graphicsOpen());
        EXPECT_EQ(tg.platform.graphicsDepth(), c.depth);
        EXPECT_EQ(tg.platform.pointerHidden(), c.pointerHidden);
    }
}

TEST(LaunchTest, AQuestionThatCannotBeShownEndsTheGameWithStatusOneAndOneLine) {
    struct Case {
        std::vector<int> answers;
        int status;
        size_t errors;
    };
    // The failure is tried at the first question and again after an answer of 1 has led to the
    // second. Both must end with status 1 and one error, while a Cancel at the same two points
    // ends with status 0 and none.
    const Case cases[] = {
        {{askNotShown}, 1, 1},
        {{1, askNotShown}, 1, 1},
        {{-1}, 0, 0},  // the player's Cancel is no failure
        {{1, -1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.size());
        TestGame tg;
        for (int a : c.answers) tg.platform.queueAnswer(a);
        // A start value that no row expects, so a call that returns without ending the program
        // fails the status check instead of passing for a Cancel.
        int status = -1;
        try {
            askDisplayMode(tg.game);
        } catch (const ProgramEnded& e) {
            // The end of the program arrives as an exception, which lets the test read the status
            // and go on to the next row.
            status = e.status;
        }
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(tg.platform.errorsShown().size(), c.errors);
        // Holds for all four rows: neither a failure nor a Cancel may leave a display open behind
        // it.
        EXPECT_FALSE(tg.platform.graphicsOpen());
    }
}

}  // namespace
}  // namespace quindle::test

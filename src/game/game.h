// The Game record: every piece of state the game has, grouped by lifetime, passed by reference
// to every operation. There are no mutable globals, so every test starts from a fresh Game.
// Game holds what lives for the whole run; RoundState what a round starts afresh.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pcg_random.h"
#include "platform/platform.h"

namespace quindle {

constexpr const char* appTitle = "Quindle";
// The studio's web address, in the start-up questions and on the credits screen.
constexpr const char* studioWebAddress = "WWW.VELMARO.EXAMPLE";

// ---- saved data (lives for the whole run, reaches the disk through writeSaveData) ----
constexpr int recordCounterCount = 26;
enum RecordCounterIndex : int {
    StackLinesFirst = 0,     // stackLines, kinds 0..5
    DiagonalLinesFirst = 6,  // diagonalLines
    LaneLinesFirst = 12,     // laneLines
    RowLinesFirst = 18,      // rowLines
    SpecialBagsFired = 24,
    SinglePlayerWins = 25,
};
constexpr int lineCounterCap = 10;
constexpr int specialBagsFiredCap = 50;
constexpr int singlePlayerWinsCap = 10;

using RecordCounters = std::array<int32_t, recordCounterCount>;

// One change a tick asks of the record counters, in the order the tick found them; the round's
// driver makes them (countRecords), as only a round on this computer counts.
struct RecordCount {
    enum Kind : int32_t {
        LineFound,     // a line of `counter`'s kind: that counter up, its line's kinds held at the cap
        SpecialFired,  // a special bag went off
        SpecialsHeld,  // player 1's hold was checked: the specials counter held at its cap
    };
    Kind kind = LineFound;
    int32_t counter = 0;
};

// The high-score name: three characters, codes 0..255 (stored as bytes).
constexpr int highScoreNameLength = 3;

struct SaveData {
    int32_t highScore = 10;
    int32_t backgroundOn = 1;
    int32_t musicOn = 1;
    int32_t controlSchemeP1 = 1;
    int32_t controlSchemeP2 = 0;
    std::string highScoreName = "QDL";  // highScoreNameLength characters
    RecordCounters recordCounters{};
};

// ---- assets (loaded once at start-up, never released) ----
struct AssetCatalogue {
    ImageRef logo = 0, game = 0, tilebag = 0, titlesmall = 0, title = 0, hudtext = 0,
             energy = 0, planes = 0, bags = 0, records = 0, winlose = 0, weights = 0,
             menufont = 0, menufontsmall = 0, copysign = 0, front = 0;
    // "throw" is a keyword, so the throw sound is throwSound.
    SoundRef bgm = 0, combo = 0, land = 0, throwSound = 0, plane = 0, end = 0, menu = 0,
             forward = 0, back = 0;
};

// ---- per player ----
enum TurnPhase : int32_t {
    Ready = 0,
    InFlight = 1,
    CheckMatches = 2,
    MatchFlash = 4,
    ClearMatches = 5,
    Settle = 10,     // 10..13
    SettleLast = 13,
    CloseGaps = 20,  // 20..22
    CloseGapsLast = 22,
};

// One tick's wish of a player: stored as its number in the player's record, never a key code.
enum class InputAction : int32_t {
    None = 0,
    Left = 1,
    Right = 2,
    Up = 3,
    Down = 4,
    UpLeft = 5,
    UpRight = 6,
    DownLeft = 7,
    DownRight = 8,
    Throw = 9,
};

enum ControlScheme : int32_t {
    SchemeWasdSpace = 0,
    SchemeCursorCtrl = 1,
    SchemeJoypad1 = 2,
    SchemeJoypad2 = 3,
    // Player two only: the computer plays it, at one of three levels.
    SchemeComputerEasy = 4,
    SchemeComputerNorm = 5,
    SchemeComputerHard = 6,
};
constexpr bool isComputerScheme(int32_t scheme) {
    return scheme >= SchemeComputerEasy && scheme <= SchemeComputerHard;
}

constexpr int fullEnergy = 35;
constexpr int startPosition = 16;

// A player's share of a round; a round starts from a fresh one.
struct PlayerState {
    int32_t phase = Ready;
    int32_t position = startPosition;
    InputAction action = InputAction::None;
    int32_t bagKind = 0;
    int32_t flightCell = 0;
    int32_t clearedCount = 0;
    int32_t level = 1;
    int32_t score = 0;
    int32_t energy = fullEnergy;
    int32_t planeProgress = 0;
    int32_t energyTick = 0;
    int32_t flashTicks = 0;
};

// A hold of 80 cells, indexed 1..80 by cell number; index 0 is never used.
constexpr int gridCells = 80;
using BagGrid = std::array<int32_t, gridCells + 1>;
using MatchMask = std::array<int32_t, gridCells + 1>;

// ---- round-wide ----
enum GameMode : int32_t { SinglePlayer = 0, TwoPlayerBattle = 1 };

enum RoundOutcome : int32_t {
    RoundRunning = 0,
    QuitByEscape = 1,
    Player1PlaneArrived = 2,
    Player2PlaneArrived = 3,
    BothPlanesArrived = 4,
    GridCleared = 5,
    Player1GridFull = 6,
    Player2GridFull = 7,
    BothGridsFull = 8,
    Player1OutOfEnergy = 9,
    Player2OutOfEnergy = 10,
};

enum FadeState : int32_t { FadeIn = 0, FadeOut = 1, FadeDone = 2 };

// A cue a tick asks to be heard: which player's, and which sound.
struct CueEvent {
    int player, cue;
};

// Rounds tick 20 times a second; the music plays at half volume.
constexpr int roundTickRate = 20;
constexpr float musicVolume = 0.5f;

// The tiled backdrop's drift: where it stands and which of its eight directions it moves in.
struct Backdrop {
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t direction = 0;
};

// The round as one value: everything a tick reads and writes, and nothing else, so a copy can
// be stepped on its own (a network round's snapshot, a look ahead). A round starts from a fresh
// one (startRound) but for the tick parity, which thins held directions across rounds too.
struct RoundState {
    int32_t gameMode = TwoPlayerBattle;
    int32_t endlessEnergy = 0;
    int32_t tickParity = 0;
    int32_t outcome = RoundRunning;
    int32_t pauseRequested = 0;
    float fadeLevel = 1.0f;
    int32_t fadeState = FadeIn;
    int32_t layoutShift = 0;
    int32_t animCounter = 8;  // the first composed frame shows step 0
    // reached by player number 1 or 2
    std::array<PlayerState, 2> players{};
    std::array<BagGrid, 2> grids{};
    std::array<MatchMask, 2> masks{};
    Backdrop backdrop;

    PlayerState& player(int n) { return players[static_cast<size_t>(n - 1)]; }
    const PlayerState& player(int n) const { return players[static_cast<size_t>(n - 1)]; }
    BagGrid& grid(int n) { return grids[static_cast<size_t>(n - 1)]; }
    const BagGrid& grid(int n) const { return grids[static_cast<size_t>(n - 1)]; }
    MatchMask& mask(int n) { return masks[static_cast<size_t>(n - 1)]; }
    const MatchMask& mask(int n) const { return masks[static_cast<size_t>(n - 1)]; }
    bool battle() const { return gameMode == TwoPlayerBattle; }
};

// Where this run finds its pictures and sounds and keeps its save, and how it opens the
// display: fixed by the command line before start-up, the same for the whole run.
// An online battle asked for on the command line: it takes the place of the first title.
enum class OnlineStart : int32_t { None = 0, Host = 1, Join = 2 };

// How an online battle is asked for and met, under one set of names from the command line to
// the connection screens: set once before start-up, the same for the whole run.
struct OnlineSettings {
    OnlineStart start = OnlineStart::None;  // --host or --join, in place of the first title
    uint16_t hostPort = defaultOnlinePort;  // --host PORT
    std::string joinAddress;                // --join HOST[:PORT] or a room code; "" asks for it
    int32_t inputDelay = -1;                // --delay TICKS, or -1: chosen from the round trip
    // The meeting server of room codes, "HOST[:PORT]" ("" for none: hosts wait on their port
    // as without one; the settings file may name one), and the authority its certificate is
    // checked against ("" the system's).
    std::string meetingServer;
    std::string meetingCa;
    // The file of the last address joined, in the player's state folder; "" keeps none.
    std::string lastAddressPath;
    // The player's settings file (its meeting-server line); "" reads none.
    std::string settingsPath;
    // "x.y.z" that online battles announce in place of this game's version and protocol, so
    // the tests of the real game can meet a game of another version; "" in a player's game.
    std::string announcedVersion;
};

struct LaunchSettings {
    std::string dataFolder;             // "" or a folder ending in '/': prefixed to asset paths
    std::string savePath = "save.qdl";  // the working directory's, or one in the player's home
    int32_t displayDepth = -1;          // -1 asks the two questions; else 0, 16 or 32
    bool verbose = false;  // --verbose: the renderer, the meeting server and the path named
    OnlineSettings online;
    // The folder of online rounds' replays, ending in '/'; "" keeps none.
    std::string replayFolder;
};

// What a computer player carries from one tick of a round to the next: its own random stream
// (seeded from the round the first time it plays) and the plan for the bag in its hands. It is
// an input device's memory, no part of the round: only src/computer/ reads or writes it.
struct ComputerSeat {
    int32_t seeded = 0;
    Pcg32 stream{0};
    int32_t lastPhase = Ready;  // the phase it saw on its last tick
    int32_t sinceBag = 0;       // ticks since the bag in its hands appeared
    int32_t reaction = 0;       // ticks it waits after a new bag before its first move
    int32_t target = 0;         // the lane chosen for this bag, 0 while still thinking
    int32_t lanesWeighed = 0;   // lanes of this bag's search done so far
    int32_t pause = 0;          // ticks of hesitation still to wait
    uint32_t copySeed = 0;      // seeds the random streams of this bag's copies of the round
    std::array<int32_t, 21> laneScores{};    // by lane 1..20; index 0 unused
    int32_t deeperWeighed = 0;               // steps of the look one bag further done so far
    std::array<int32_t, 21> deeperScores{};  // what each lane's next bag can make of it
};

struct Game {
    explicit Game(Platform& p) : platform(p) {}

    Platform& platform;

    LaunchSettings launch;
    SaveData save;
    AssetCatalogue assets;

    int32_t gameMode = TwoPlayerBattle;  // 1 at program start; the next round's mode
    int32_t endlessEnergy = 0;           // hidden mode, not saved

    // The backdrop drifts on under the menus; a round drifts its own from the corner and hands
    // it back when it ends.
    Backdrop backdrop;

    // Channels reserved at start-up, then the latest music and each player's latest cue: they
    // name a channel across rounds.
    ChannelRef musicChannel = 0;
    std::array<ChannelRef, 2> cueChannels{};
    // The running round's 20 Hz ticker.
    TickerRef roundTicker = 0;

    // The round being played, or the last one.
    RoundState round;
    // Player two's computer in a local battle whose player two is it; fresh for every round.
    ComputerSeat computerSeat;

    PlayerState& player(int n) { return round.player(n); }
    const PlayerState& player(int n) const { return round.player(n); }
    BagGrid& grid(int n) { return round.grid(n); }
    const BagGrid& grid(int n) const { return round.grid(n); }
    MatchMask& mask(int n) { return round.mask(n); }
    ChannelRef& cueChannel(int n) { return cueChannels[static_cast<size_t>(n - 1)]; }
    bool battle() const { return gameMode == TwoPlayerBattle; }
};

}  // namespace quindle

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
};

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

// Optional recorder of what a tick did, filled by the game when set (the trace tool uses it).
struct CueEvent {
    int player, cue;
};

// One random draw as a trace shows it: the bounds asked for and the value drawn.
struct RandomDraw {
    int lo, hi, result;
};

// The random streams of a network round: one per player and one for the backdrop, so that
// correcting one player's input never changes the other's bags. A local round has none and
// draws everything from the platform's one stream.
struct OwnStreams {
    std::array<Pcg32*, 2> players{};
    Pcg32* backdrop = nullptr;
    std::vector<RandomDraw>* log = nullptr;  // every draw, in order, when set
};

// Rounds tick 20 times a second; the music plays at half volume.
constexpr int roundTickRate = 20;
constexpr float musicVolume = 0.5f;

// What a round starts afresh: setUpRound assigns a new RoundState before it begins.
struct RoundState {
    int32_t outcome = RoundRunning;
    TickerRef ticker = 0;
    int32_t pauseRequested = 0;
    float fadeLevel = 1.0f;
    int32_t fadeState = FadeIn;
    int32_t layoutShift = 0;
    int32_t animCounter = 8;  // the first composed frame shows step 0
    // reached by player number 1 or 2
    std::array<PlayerState, 2> players{};
};

// Where this run finds its pictures and sounds and keeps its save, and how it opens the
// display: fixed by the command line before start-up, the same for the whole run.
// An online battle asked for on the command line: it takes the place of the first title.
enum class OnlineStart : int32_t { None = 0, Host = 1, Join = 2 };

struct LaunchSettings {
    std::string dataFolder;             // "" or a folder ending in '/': prefixed to asset paths
    std::string savePath = "save.qdl";  // the working directory's, or one in the player's home
    int32_t displayDepth = -1;          // -1 asks the two questions; else 0, 16 or 32
    OnlineStart onlineStart = OnlineStart::None;
    uint16_t hostPort = defaultOnlinePort;  // --host PORT
    std::string joinAddress;                // --join HOST[:PORT]; "" asks for it
    int32_t inputDelay = -1;                // --delay TICKS, or -1: chosen from the round trip
    // The meeting server of room codes, "HOST[:PORT]" ("" for none: hosts wait on their port
    // as without one), and the authority its certificate is checked against ("" the system's).
    std::string meetingServer;
    std::string meetingCa;
    bool verbose = false;  // --verbose: the meeting server in use and the path found are named
    // The file of the last address joined, in the player's state folder; "" keeps none.
    std::string lastAddressPath;
    // The player's settings file (its meeting-server line); "" reads none.
    std::string settingsPath;
    // The folder of online rounds' replays, ending in '/'; "" keeps none.
    std::string replayFolder;
    // "x.y.z" that online battles announce in place of this game's version and protocol, so
    // the tests of the real game can meet a game of another version; "" in a player's game.
    std::string announcedVersion;
};

struct Game {
    explicit Game(Platform& p) : platform(p) {}

    Platform& platform;

    LaunchSettings launch;
    SaveData save;
    AssetCatalogue assets;

    int32_t gameMode = TwoPlayerBattle;  // 1 at program start
    int32_t endlessEnergy = 0;           // hidden mode, not saved
    int32_t tickParity = 0;  // never reset: thins held directions across rounds too

    // The backdrop drifts on under the menus and the rounds; a round starts it from the corner.
    int32_t backgroundOffsetX = 0;
    int32_t backgroundOffsetY = 0;
    int32_t driftDirection = 0;

    // Channels reserved at start-up, then the latest music and each player's latest cue: they
    // name a channel across rounds.
    ChannelRef musicChannel = 0;
    std::array<ChannelRef, 2> cueChannels{};

    // The two holds and their match masks: storage for the whole run, emptied by each round.
    std::array<BagGrid, 2> grids{};
    std::array<MatchMask, 2> masks{};

    RoundState round;

    std::vector<CueEvent>* cueLog = nullptr;

    // Set only in the workspace a network round ticks in: its own random streams, the cues it
    // collects instead of playing (the rollback session decides which are heard), and no
    // record counters, which belong to each machine's save.
    OwnStreams* ownStreams = nullptr;
    std::vector<CueEvent>* heldCues = nullptr;
    bool keepsRecords = true;

    PlayerState& player(int n) { return round.players[static_cast<size_t>(n - 1)]; }
    const PlayerState& player(int n) const { return round.players[static_cast<size_t>(n - 1)]; }
    BagGrid& grid(int n) { return grids[static_cast<size_t>(n - 1)]; }
    const BagGrid& grid(int n) const { return grids[static_cast<size_t>(n - 1)]; }
    MatchMask& mask(int n) { return masks[static_cast<size_t>(n - 1)]; }
    ChannelRef& cueChannel(int n) { return cueChannels[static_cast<size_t>(n - 1)]; }
    bool battle() const { return gameMode == TwoPlayerBattle; }
};

}  // namespace quindle

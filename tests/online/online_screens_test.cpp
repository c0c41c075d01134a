// The connection screens and the address entry, on the headless platform over the in-memory
// network: the texts each stage shows, what ends a meeting, Esc, and the last address kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "frontend/text.h"
#include "menus/screen_text.h"
#include "online/address_entry.h"
#include "online/last_address.h"
#include "online/match_session.h"
#include "online/net_message.h"
#include "online/online_battle.h"
#include "online/online_round.h"
#include "online/rollback_session.h"
#include "online/room_code.h"
#include "platform/loopback_link.h"
#include "shell/startup.h"
#include "stand_in_room.h"
#include "support/harness.h"

namespace quindle::test {
namespace {

// An online battle as the shell asks for one: the side and the launch's online settings.
struct Request {
    online::OnlineRole role = online::OnlineRole::Host;
    OnlineSettings settings;
};

Request hostRequest(uint16_t port = defaultOnlinePort) {
    Request r;
    r.role = online::OnlineRole::Host;
    r.settings.hostPort = port;
    return r;
}

Request guestRequest(const std::string& address, const std::string& keep = "") {
    Request r;
    r.role = online::OnlineRole::Guest;
    r.settings.joinAddress = address;
    r.settings.lastAddressPath = keep;
    return r;
}

// A game with its assets, on an in-memory network of its own, its frames recorded.
struct Screens {
    explicit Screens(int framesAtMost = 4000) {
        EXPECT_TRUE(tg.platform.openGraphics(640, 480, 0, 60));
        loadAssets(tg.game);
        tg.platform.setNetLinkFactory([this] { return net.createLink(); });
        rec = std::make_unique<FrameRecorder>(tg.platform);
        rec->stopAfter(framesAtMost);  // a screen that never ends fails instead of running on
        // The other side, stepped once a frame, when there is one.
        tg.platform.onPresent([this](HeadlessPlatform& p, int) {
            if (other) other->step(p.now());
        });
    }

    // The test's own side of the meeting, on the same network.
    void otherSide(online::OnlineRole role, uint16_t port = defaultOnlinePort) {
        online::MeetingSettings s;
        s.role = role;
        s.hostName = "192.168.1.20";
        s.port = port;
        other = std::make_unique<online::PeerConnection>(net.createLink(), s, tg.platform.now());
    }

    // Runs the screens; false when the recorder stopped them.
    bool run(const Request& request, const online::OnlineRoundPlayer& round = {}) {
        try {
            online::runOnlineBattle(tg.game, request.role, request.settings, round);
            return true;
        } catch (const StopRun&) {
            return false;
        }
    }

    std::string text(int frame, int y) const {
        return textAt(rec->frame(frame), tg.game.assets, y);
    }
    // The first frame (from `from`) whose line at y reads `line`, or 0.
    int firstWith(int y, const std::string& line, int from = 1) const {
        for (int f = from; f <= rec->count(); ++f) {
            if (text(f, y) == line) return f;
        }
        return 0;
    }

    TestGame tg;
    LoopbackNetwork net{[this] { return tg.platform.now(); }};
    std::unique_ptr<FrameRecorder> rec;
    std::unique_ptr<online::PeerConnection> other;
    std::vector<std::unique_ptr<NetLink>> links;  // kept for the run
    std::vector<std::unique_ptr<online::PeerConnection>> sides;
};

// The digit of the large 3 2 1 a frame shows, 0 for none: told by how many white blocks of
// the count's size it drew (10 make a 1, 14 a 2, 15 a 3).
int countShown(const Frame& f) {
    const int blocks = static_cast<int>(std::count_if(f.draws.begin(), f.draws.end(), [](auto& d) {
        return d.op == DrawCall::Rect && d.width == 8 && d.height == 8 && d.r == 255;
    }));
    return blocks == 10 ? 1 : blocks == 14 ? 2 : blocks == 15 ? 3 : 0;
}

// The first frame from `from` on that shows the count's 3, or 0.
int firstCount(const Screens& s, int from) {
    for (int f = from; f <= s.rec->count(); ++f) {
        if (countShown(s.rec->frame(f)) == 3) return f;
    }
    return 0;
}

TEST(OnlineScreens, TheHostWaitsShowingItsAddressesThenSynchronisesAndHandsOverToTheRound) {
    Screens s;
    s.tg.platform.setLocalAddresses({"192.168.1.20", "10.0.0.5"});
    s.rec->after(60, [&](HeadlessPlatform&) { s.otherSide(online::OnlineRole::Guest); });
    std::optional<online::OnlineMatch> handed;
    ASSERT_TRUE(s.run(hostRequest(), [&](Game&, online::OnlineMatch& m) {
        handed.emplace();
        handed->role = m.role;
        handed->inputDelay = m.inputDelay;
        handed->link = std::move(m.link);
    }));

    EXPECT_EQ(s.text(30, 334), "WAITING FOR A PLAYER ON PORT 47520");
    EXPECT_EQ(s.text(30, 358), "192.168.1.20");
    EXPECT_EQ(s.text(30, 454), "ESC TO GO BACK");
    EXPECT_EQ(s.text(30, 370), "10.0.0.5");
    const int sync = s.firstWith(334, "SYNCHRONISING");
    ASSERT_GT(sync, 60);
    EXPECT_LT(sync, 70);
    // The round trip shows once the first ping has come back; in memory that is one frame.
    EXPECT_GT(s.firstWith(346, "ROUND TRIP 17 MS", sync), 0);
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->role, online::OnlineRole::Host);
    EXPECT_EQ(handed->inputDelay, 0);
    ASSERT_TRUE(handed->link);
    EXPECT_EQ(handed->link->state(), LinkState::Connected);
    // About a second of pings before both are ready.
    EXPECT_LT(s.rec->count() - sync, 120);
}

TEST(OnlineScreens, TheGuestCountsItsAttemptsAndEscGoesBackAtAnyTime) {
    Screens s;
    s.net.setAnswering(false);
    s.net.setAttemptMs(2000);
    s.rec->after(300, [](HeadlessPlatform& p) { p.pressKey(vk::Escape); });
    ASSERT_TRUE(s.run(guestRequest("192.168.1.20")));
    EXPECT_EQ(s.text(10, 334), "CONNECTING TO 192.168.1.20 PORT 47520. ATTEMPT 1 OF 10");
    EXPECT_EQ(s.text(140, 334), "CONNECTING TO 192.168.1.20 PORT 47520. ATTEMPT 2 OF 10");
    EXPECT_EQ(s.text(290, 334), "CONNECTING TO 192.168.1.20 PORT 47520. ATTEMPT 3 OF 10");
    EXPECT_EQ(s.text(290, 454), "ESC TO GO BACK");
    EXPECT_EQ(s.rec->count(), 301);  // left at once, with one black frame
    EXPECT_TRUE(played(s.rec->frame(301), s.tg.game.assets.back));
    EXPECT_EQ(s.tg.platform.presentedPixel(320, 240), 0u);
}

TEST(OnlineScreens, WhatEndedAMeetingShowsUntilAKeyOrTenSeconds) {
    struct Case {
        const char* what;
        std::function<void(Screens&)> arrange;
        Request request;
        std::string line1, line2;
    };
    const Case cases[] = {
        {"a host of another protocol",
         [](Screens& t) {
             // A raw host that refuses whoever comes, as a game of another version does.
             t.links.push_back(t.net.createLink());
             NetLink* host = t.links.back().get();
             host->host(defaultOnlinePort);
             online::ConnectMessage no;
             no.kind = online::ConnectKind::Refusal;
             no.protocol = online::onlineProtocolVersion + 1;
             no.version = {1, 4, 0};
             t.tg.platform.onPresent(
                 [host, bytes = online::encodeConnectMessage(no)](HeadlessPlatform&, int) {
                     if (host->receive()) {
                         host->send(bytes, Delivery::Reliable);
                         host->close();
                     }
                 });
         },
         guestRequest("192.168.1.20"), "THE OTHER PLAYER HAS VERSION 1.4.0", ""},
        {"a game already running",
         [](Screens& t) {
             t.otherSide(online::OnlineRole::Host);
             online::MeetingSettings first;
             first.role = online::OnlineRole::Guest;
             first.hostName = "h";
             t.sides.push_back(
                 std::make_unique<online::PeerConnection>(t.net.createLink(), first, 0));
             t.other->step(0);
             t.sides.back()->step(0);
         },
         guestRequest("192.168.1.20"), "A GAME IS ALREADY RUNNING", ""},
        {"nobody answering ten attempts",
         [](Screens& t) {
             t.net.setAnswering(false);
             t.net.setAttemptMs(100);
         },
         guestRequest("my-host.example:47600"), "NO ANSWER FROM MY HOST.EXAMPLE", "PORT 47600"},
        {"a port in use",
         [](Screens& t) {
             t.links.push_back(t.net.createLink());
             t.links.back()->host(47521);
         },
         hostRequest(47521), "PORT 47521 CANNOT BE OPENED", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screens s;
        c.arrange(s);
        ASSERT_TRUE(s.run(c.request));
        const int shown = s.firstWith(334, c.line1);
        ASSERT_GT(shown, 0) << s.text(s.rec->count() - 1, 334);
        EXPECT_EQ(s.text(shown, 346), c.line2);
        EXPECT_EQ(s.text(shown, 454), "");
        // Nothing pressed: ten seconds of it, then the title.
        const int64_t shownFor = s.rec->frame(s.rec->count()).atMs - s.rec->frame(shown).atMs;
        EXPECT_GE(shownFor, 9900);
        EXPECT_LE(shownFor, 10100);
    }
    // A key ends it at once.
    Screens s;
    s.net.addUnknownName("nowhere");
    s.rec->after(20, [](HeadlessPlatform& p) { p.pressKey(vk::Space); });
    ASSERT_TRUE(s.run(guestRequest("nowhere")));
    EXPECT_EQ(s.text(5, 334), "NO ADDRESS FOUND FOR NOWHERE");
    EXPECT_LE(s.rec->count(), 23);
}

TEST(OnlineScreens, WithoutARoundTheMeetingWaitsUntilTheOtherSideLeaves) {
    Screens s;
    s.otherSide(online::OnlineRole::Host);
    s.rec->after(200, [&](HeadlessPlatform&) { s.other->leave(); });
    ASSERT_TRUE(s.run(guestRequest("192.168.1.20")));
    EXPECT_EQ(s.text(150, 334), "SYNCHRONISING");
    EXPECT_EQ(s.text(150, 346).rfind("ROUND TRIP ", 0), 0u);
    EXPECT_EQ(s.text(203, 334), "YOUR OPPONENT LEFT");
}

// The host's side of online rounds, played by the test a frame at a time: it meets the guest,
// starts each round as a host does (its count first), never throws (so the energy runs out and
// the round ends), asks for a rematch as soon as a round is over, and answers the guest's wish
// two frames later, as a game busy with its own frames does. After the last round it leaves.
// With a seed of its own it plays another round than the one it announced: out of sync.
struct ScriptedHost {
    static constexpr int64_t countMs = 2100;  // the 3 2 1 before a round

    ScriptedHost(std::unique_ptr<NetLink> link, int64_t nowMs, int rounds)
        : meeting(std::move(link), hostSettings(), nowMs), rounds(rounds) {}

    static online::MeetingSettings hostSettings() {
        online::MeetingSettings s;
        s.role = online::OnlineRole::Host;
        return s;
    }

    void step(int64_t nowMs) {
        if (!link) {
            meeting.step(nowMs);
            if (meeting.stage() == online::MeetingStage::Ready) {
                link = meeting.takeLink();
                start(nowMs);
            }
            return;
        }
        if (left) return;
        const int64_t us = nowMs * 1000;
        link->service(0);
        while (auto bytes = link->receive()) {
            if (online::datagramKind(bytes->data(), bytes->size()) == online::DatagramKind::Connect) {
                const auto m = online::decodeConnectMessage(*bytes);
                if (m && m->kind == online::ConnectKind::Rematch && m->round == round + 1)
                    guestAsked = true;
                // A ping is answered at once, as a game does: it keeps the link from looking
                // lost while this side has nothing else to say (its 3 2 1).
                if (m && m->kind == online::ConnectKind::Ping) {
                    online::ConnectMessage pong = *m;
                    pong.kind = online::ConnectKind::Pong;
                    link->send(online::encodeConnectMessage(pong), Delivery::Unreliable);
                }
                continue;
            }
            if (session && nowMs >= sessionFromMs)
                session->receive(bytes->data(), bytes->size(), us);
        }
        if (session && nowMs >= sessionFromMs) {
            const bool desync = session->stats().firstDesyncTick >= 0;
            if (!session->finished() && !desync) {
                while (session->tickDue(us)) session->runTick(TickInput{}, us);
            }
            if (session->messageDue(us)) link->send(session->takeMessage(us), Delivery::Unreliable);
            if ((session->finished() || desync) && !asked) {
                outcomes.push_back(desync ? outOfSync : session->outcome());
                if (round == rounds) {
                    link->close();
                    left = true;
                    return;
                }
                // An ask lost on the way, its resend still to come, is one never sent here.
                if (!asksUnheard) send(online::ConnectKind::Rematch, round + 1);
                asked = true;
            }
        }
        if (asked && guestAsked && ++framesSinceBothAsked == 2) start(nowMs);
    }

    void start(int64_t nowMs) {
        ++round;
        asked = guestAsked = false;
        framesSinceBothAsked = 0;
        send(online::ConnectKind::RoundStart, round, 1000u + static_cast<uint32_t>(round));
        online::SessionSetup setup;
        setup.seed = 1000u + static_cast<uint32_t>(round) + seedOfItsOwn;
        setup.localPlayer = 1;
        setup.inputDelay = meeting.inputDelay();
        sessionFromMs = nowMs + countMs;
        session.emplace(setup, sessionFromMs * 1000);
    }

    void send(online::ConnectKind kind, int number, uint32_t seed = 0) {
        online::ConnectMessage m;
        m.kind = kind;
        m.round = static_cast<uint16_t>(number);
        m.seed = seed;
        link->send(online::encodeConnectMessage(m), Delivery::Reliable);
    }

    static constexpr int32_t outOfSync = -1;
    online::PeerConnection meeting;
    int rounds;
    uint32_t seedOfItsOwn = 0;
    bool asksUnheard = false;
    std::unique_ptr<NetLink> link;
    std::optional<online::RollbackSession> session;
    int64_t sessionFromMs = 0;
    int round = 0;
    bool asked = false, guestAsked = false, left = false;
    int framesSinceBothAsked = 0;
    std::vector<int32_t> outcomes;  // of the rounds this side saw to their end
};

// The guest's rounds against the scripted host: Space once the rematch question shows while the
// host has asked, Enter once the host has left. Returns false when the screens never ended.
struct AgainstScriptedHost {
    int asking = 0;      // the frame the guest was asked, the host's wish in
    int lastNotice = 0;  // the frame "YOUR OPPONENT LEFT" first showed

    bool play(Screens& s, ScriptedHost& host) {
        s.tg.platform.onPresent([&](HeadlessPlatform& p, int) {
            host.step(p.now());
            const int f = s.rec->count();
            if (asking == 0 && host.asked &&
                s.text(f, 440) == "SPACE FOR A REMATCH. ESC TO LEAVE") {
                asking = f;
                p.pressKey(vk::Space);
            } else if (asking != 0 && f == asking + 1) {
                p.releaseKey(vk::Space);
            }
            if (lastNotice == 0 && s.text(f, 334) == "YOUR OPPONENT LEFT") {
                lastNotice = f;
                p.pressKey(vk::Enter);
            }
        });
        return s.run(guestRequest("192.168.1.20"), online::playOnlineRounds);
    }
};

// The host asks first and starts the rematch a moment after the guest asked: the guest has
// left its result screen by then and must still take the start.
TEST(OnlineScreens, AfterARoundBothAskAndTheRematchIsPlayedToItsEnd) {
    Screens s(20000);  // two idle rounds (about 40 s each here) and their counts
    ScriptedHost host(s.net.createLink(), s.tg.platform.now(), 2);
    AgainstScriptedHost guest;
    ASSERT_TRUE(guest.play(s, host));
    ASSERT_GT(guest.asking, 0) << "the guest never asked the question while the host had asked";
    // Whose result is whose, in words over each hold: the guest's is the bottom one.
    const std::string own = s.text(guest.asking, 306), theirs = s.text(guest.asking, 90);
    EXPECT_TRUE(own == "YOU WIN" || own == "YOU LOSE" || own == "DRAW") << own;
    EXPECT_TRUE(theirs == "THEY WIN" || theirs == "THEY LOSE" || theirs == "DRAW") << theirs;
    EXPECT_EQ(s.text(guest.asking, 288), "YOU");
    EXPECT_EQ(s.text(guest.asking, 200).rfind("YOU ", 0), 0u);
    EXPECT_EQ(s.text(guest.asking, 334), "");
    EXPECT_EQ(s.text(guest.asking + 1, 440), "WAITING FOR YOUR OPPONENT");
    EXPECT_GT(firstCount(s, guest.asking), 0);
    // Both rounds ended by an outcome on the host, the second one played with the guest.
    ASSERT_EQ(host.outcomes.size(), 2u);
    EXPECT_NE(host.outcomes[1], QuitByEscape);
    EXPECT_NE(host.outcomes[1], ScriptedHost::outOfSync);
    EXPECT_GT(host.session->confirmedTick(), 20);
    EXPECT_GT(guest.lastNotice, guest.asking);
}

// The host's own ask never reaches the guest in time, but its start of the next round does:
// that says the host asked as well, so the guest plays the rematch at once instead of waiting
// for the ask and starting late, behind the host.
TEST(OnlineScreens, TheNextRoundsStartTellsTheGuestTheHostAskedToo) {
    Screens s(20000);
    ScriptedHost host(s.net.createLink(), s.tg.platform.now(), 2);
    host.asksUnheard = true;
    AgainstScriptedHost guest;
    ASSERT_TRUE(guest.play(s, host));
    ASSERT_GT(guest.asking, 0);
    ASSERT_EQ(host.outcomes.size(), 2u);
    EXPECT_NE(host.outcomes[1], ScriptedHost::outOfSync);
    EXPECT_GT(host.session->confirmedTick(), 20);
    // The count of the rematch came within a moment of the guest's ask.
    const int counted = firstCount(s, guest.asking);
    ASSERT_GT(counted, 0);
    EXPECT_LT(counted, guest.asking + 30);
}

// The two sides play different rounds: the first checksums compared differ, both end the round
// and the guest says so, with no banners and nothing counted, and asks the question as ever.
TEST(OnlineScreens, ARoundOutOfSyncEndsWithoutAWinnerAndGoesOnToTheQuestion) {
    Screens s(20000);
    ScriptedHost host(s.net.createLink(), s.tg.platform.now(), 2);
    host.seedOfItsOwn = 77;
    AgainstScriptedHost guest;
    ASSERT_TRUE(guest.play(s, host));
    ASSERT_GT(guest.asking, 0);
    EXPECT_EQ(s.text(guest.asking, 334), "OUT OF SYNC. ROUND NOT COUNTED");
    EXPECT_EQ(s.text(guest.asking, 200), "YOU 0 THEM 0");
    EXPECT_FALSE(drewImage(s.rec->frame(guest.asking), s.tg.game.assets.winlose));
    ASSERT_EQ(host.outcomes.size(), 2u);
    EXPECT_EQ(host.outcomes[0], ScriptedHost::outOfSync);
    // Found at the first comparisons, well before an idle round ends.
    EXPECT_LT(guest.asking, 600);
}

// A host that met the guest and then fell silent before its first start: the guest's wait
// shows CONNECTION LOST a second after the last word, counts five seconds and ends on what
// happened.
TEST(OnlineScreens, AGuestWaitingForAStartThatNeverComesIsToldTheConnectionWasLost) {
    Screens s(2000);
    ScriptedHost host(s.net.createLink(), s.tg.platform.now(), 1);
    int lostAt = 0, endedAt = 0;
    s.tg.platform.onPresent([&](HeadlessPlatform& p, int) {
        // Only the meeting: once it is over, the host says nothing more.
        if (!host.link) host.meeting.step(p.now());
        if (!host.link && host.meeting.stage() == online::MeetingStage::Ready)
            host.link = host.meeting.takeLink();
        const int f = s.rec->count();
        if (lostAt == 0 && s.text(f, 334) == "CONNECTION LOST") lostAt = f;
        if (endedAt == 0 && s.text(f, 334) == "THE CONNECTION WAS LOST") {
            endedAt = f;
            p.pressKey(vk::Enter);
        }
    });
    ASSERT_TRUE(s.run(guestRequest("192.168.1.20"), online::playOnlineRounds));
    ASSERT_GT(lostAt, 0);
    ASSERT_GT(endedAt, lostAt);
    const int waiting = s.firstWith(334, "WAITING FOR YOUR OPPONENT");
    ASSERT_GT(waiting, 0);
    EXPECT_EQ(s.text(waiting, 454), "ESC TO GO BACK");
    EXPECT_EQ(s.text(lostAt, 354), "5");
    EXPECT_NEAR(static_cast<double>(s.rec->frame(lostAt).atMs - s.rec->frame(waiting).atMs), 1000.0, 40.0);
    EXPECT_NEAR(static_cast<double>(s.rec->frame(endedAt).atMs - s.rec->frame(lostAt).atMs), 5000.0, 40.0);
}

// Nobody answered: what to check, below the name and port.
TEST(OnlineScreens, NoAnswerSaysWhatToCheck) {
    Screens s;
    s.net.setAnswering(false);
    s.net.setAttemptMs(100);
    ASSERT_TRUE(s.run(guestRequest("my-host.example:47600")));
    const int shown = s.firstWith(334, "NO ANSWER FROM MY HOST.EXAMPLE");
    ASSERT_GT(shown, 0);
    EXPECT_EQ(s.text(shown, 370), "THE HOST MUST HAVE STARTED HOST A GAME.");
    EXPECT_EQ(s.text(shown, 382),
              "ACROSS THE INTERNET THE HOST FORWARDS UDP PORT 47600 TO ITS COMPUTER.");
}

// A game of another version is refused, the host says so and goes on waiting: the next player
// of this version meets it.
TEST(OnlineScreens, AHostThatRefusedAnotherVersionGoesOnWaiting) {
    Screens s(3000);
    s.rec->after(30, [&](HeadlessPlatform&) {
        online::MeetingSettings other;
        other.role = online::OnlineRole::Guest;
        other.hostName = "192.168.1.20";
        other.version = {12, 34, 5};
        other.protocol = static_cast<uint16_t>(online::onlineProtocolVersion + 1);
        s.other = std::make_unique<online::PeerConnection>(s.net.createLink(), other,
                                                           s.tg.platform.now());
    });
    s.rec->after(200, [&](HeadlessPlatform&) { s.otherSide(online::OnlineRole::Guest); });
    bool met = false;
    ASSERT_TRUE(s.run(hostRequest(), [&](Game&, online::OnlineMatch&) { met = true; }));
    const int refused = s.firstWith(334, "THE OTHER PLAYER HAS VERSION 12.34.5");
    ASSERT_GT(refused, 0);
    EXPECT_EQ(s.text(refused + 5, 346), "WAITING FOR A PLAYER ON PORT 47520");
    EXPECT_TRUE(met);
}

// Typing an address: the characters as typed, Backspace, the marks for '-' and ':', Enter, and
// the address kept for the next time.
// The start takes half a round trip to reach the guest, so the host's first tick waits as long
// after it sent the start (and counted 3 2 1): its first tick is heard that much later.
TEST(OnlineScreens, TheHostsFirstTickWaitsHalfTheRoundTripItMeasured) {
    // How long after the start the host's first tick is heard, for each round trip.
    std::map<int, int64_t> heardAfter;
    for (const int roundTripMs : {0, 200, 2000}) {
        SCOPED_TRACE(roundTripMs);
        Screens s(1500);
        online::MeetingSettings guestSettings;
        guestSettings.role = online::OnlineRole::Guest;
        guestSettings.hostName = "192.168.1.20";
        online::PeerConnection meeting(s.net.createLink(), guestSettings, s.tg.platform.now());
        std::unique_ptr<NetLink> link;
        int64_t startAt = -1, firstTickAt = -1;
        s.tg.platform.onPresent([&](HeadlessPlatform& p, int) {
            if (!link) {
                meeting.step(p.now());
                if (meeting.stage() == online::MeetingStage::Ready) link = meeting.takeLink();
                return;
            }
            link->service(0);
            while (auto bytes = link->receive()) {
                const auto m = online::decodeConnectMessage(*bytes);
                if (m && m->kind == online::ConnectKind::RoundStart && startAt < 0)
                    startAt = p.now();
                if (m && m->kind == online::ConnectKind::Ping) {
                    online::ConnectMessage pong = *m;
                    pong.kind = online::ConnectKind::Pong;
                    link->send(online::encodeConnectMessage(pong), Delivery::Unreliable);
                }
                // The first message that says the host has run a tick.
                const auto input =
                    m ? std::nullopt : online::decodeMessage(bytes->data(), bytes->size());
                if (input && input->senderTick > 0 && firstTickAt < 0) firstTickAt = p.now();
            }
            if (firstTickAt >= 0 && link->state() == LinkState::Connected) link->close();
            if (s.text(s.rec->count(), 334) == "YOUR OPPONENT LEFT") p.pressKey(vk::Enter);
        });
        ASSERT_TRUE(s.run(hostRequest(), [&](Game& game, online::OnlineMatch& m) {
            m.roundTripMs = roundTripMs;
            online::playOnlineRounds(game, m);
        }));
        ASSERT_GE(startAt, 0);
        ASSERT_GE(firstTickAt, 0);
        heardAfter[roundTripMs] = firstTickAt - startAt;
    }
    // Against no round trip at all: half of it, at most 250 ms, to within a frame.
    EXPECT_NEAR(heardAfter[200] - heardAfter[0], 100, 17);
    EXPECT_NEAR(heardAfter[2000] - heardAfter[0], 250, 17);
}

TEST(OnlineScreens, TheAddressEntryTakesTypedTextAndKeepsTheLastAddress) {
    Screens s;
    const std::string keep = s.tg.platform.workDir() + "/state/quindle/last-address";
    s.otherSide(online::OnlineRole::Host, 47600);
    s.rec->after(5, [](HeadlessPlatform& p) { p.typeText("My-Host_?x"); });  // no _ or ?
    s.rec->after(10, [](HeadlessPlatform& p) { p.addKeyHits(vk::Backspace, 1); });
    s.rec->after(15, [](HeadlessPlatform& p) { p.typeText(":47600"); });
    s.rec->after(20, [](HeadlessPlatform& p) { p.pressKey(vk::Enter); });
    s.rec->after(200, [](HeadlessPlatform& p) { p.pressKey(vk::Escape); });
    ASSERT_TRUE(s.run(guestRequest("", keep)));

    EXPECT_EQ(s.text(3, 334), "TYPE THE ADDRESS OF THE HOST");
    EXPECT_EQ(s.text(3, 358), "");
    EXPECT_EQ(s.text(7, 358), "MY HOSTX");  // the dash is a mark, not a glyph
    EXPECT_EQ(s.text(12, 358), "MY HOST");
    EXPECT_EQ(s.text(17, 358), "MY HOST 47600");
    // The marks: a dash after MY, a colon's two dots after HOST, in the pen's places.
    const Frame& f = s.rec->frame(17);
    const int start = -1 + (640 - 8 * 13) / 2;
    std::set<std::pair<int, int>> marks;
    for (const DrawCall& d : f.draws) {
        // In the text's white; each has a dark edge drawn under it.
        if (d.op == DrawCall::Rect && d.y >= 358 && d.y < 368 && d.r == 255) {
            marks.insert({d.x, d.y});
        }
    }
    EXPECT_EQ(marks, (std::set<std::pair<int, int>>{{start + 16 + 1, 358 + 4},
                                                    {start + 56 + 2, 358 + 2},
                                                    {start + 56 + 2, 358 + 7}}));
    // Enter connected to that host and port.
    EXPECT_GT(s.firstWith(334, "SYNCHRONISING"), 20);
    EXPECT_EQ(online::readLastAddress(s.tg.platform, keep), "my-host:47600");
    const auto file = s.tg.platform.readFile(keep);
    ASSERT_TRUE(file);
    EXPECT_EQ(std::string(file->begin(), file->end()), "my-host:47600\n");
    EXPECT_FALSE(s.tg.platform.textInputOn());

    // The next time it is offered; Esc goes back without connecting.
    const int before = s.rec->count();
    s.rec->after(before + 10, [](HeadlessPlatform& p) { p.pressKey(vk::Escape); });
    ASSERT_TRUE(s.run(guestRequest("", keep)));
    EXPECT_EQ(s.text(before + 5, 358), "MY HOST 47600");
    EXPECT_TRUE(played(s.rec->frame(before + 11), s.tg.game.assets.back));
    EXPECT_EQ(s.rec->count(), before + 11);  // no connecting: back with one black frame
}

TEST(OnlineScreens, EnterOnSomethingThatIsNoAddressIsRefusedOnTheSpot) {
    Screens s;
    const std::string keep = s.tg.platform.workDir() + "/last-address";
    // A file that holds no address offers nothing.
    s.tg.platform.writeFileAtomic(keep, {'a', ':', 'x', '\n'});
    s.rec->after(5, [](HeadlessPlatform& p) { p.pressKey(vk::Enter); });  // empty
    s.rec->after(10, [](HeadlessPlatform& p) { p.typeText("host:99999"); });
    s.rec->after(15, [](HeadlessPlatform& p) { p.pressKey(vk::Enter); });  // no such port
    s.rec->after(20, [](HeadlessPlatform& p) { p.typeText(std::string(80, 'a')); });
    s.rec->after(40, [](HeadlessPlatform& p) { p.pressKey(vk::Escape); });
    ASSERT_TRUE(s.run(guestRequest("", keep)));
    EXPECT_EQ(s.text(3, 358), "");
    EXPECT_EQ(s.text(7, 382), "THAT IS NO ADDRESS");
    EXPECT_EQ(s.text(7, 394), "NOTHING IS TYPED");
    EXPECT_EQ(s.text(17, 358), "HOST 99999");
    EXPECT_EQ(s.text(17, 382), "THAT IS NO ADDRESS");
    EXPECT_EQ(s.text(17, 394), "THE PORT IS A NUMBER FROM 1 TO 65535");
    // Longer than an address can be: the rest is not taken.
    EXPECT_EQ(s.text(25, 358).size(), 60u);
    EXPECT_EQ(online::readLastAddress(s.tg.platform, keep), "");
}

}  // namespace
}  // namespace quindle::test

namespace quindle::test {
namespace {

// Meeting by a room code, the room a stand-in: the host shows its code over its addresses,
// the guest what the room said.
TEST(OnlineScreens, WithAMeetingServerTheHostShowsItsRoomCodeAndTheGuestTheRoomsAnswer) {
    Screens s;
    s.tg.platform.setLocalAddresses({"192.168.1.20"});
    StandInRoom* room = nullptr;
    s.tg.platform.setRoomLinkFactory([&](const RoomLinkSettings& settings) {
        EXPECT_EQ(settings.server.host, "meet.example.org");
        EXPECT_EQ(settings.server.port, 5300);
        EXPECT_EQ(online::roomCodeFromRandom(nullptr, 0), std::nullopt);
        EXPECT_TRUE(online::parseRoomCode(settings.newCode()).has_value());
        auto link = std::make_unique<StandInRoom>(s.net.createLink());
        room = link.get();
        return link;
    });
    {
        // Without a server, one line under the addresses says how to have a code.
        Screens plain;
        plain.tg.platform.setLocalAddresses({"192.168.1.20"});
        plain.rec->after(30, [](HeadlessPlatform& p) { p.pressKey(vk::Escape); });
        ASSERT_TRUE(plain.run(hostRequest()));
        EXPECT_EQ(plain.text(10, 358), "192.168.1.20");
        EXPECT_EQ(plain.text(10, 382), "FOR A ROOM CODE START THE GAME WITH A MEETING SERVER");
    }
    Request host = hostRequest();
    host.settings.meetingServer = "meet.example.org:5300";
    s.rec->after(30, [](HeadlessPlatform& p) { p.pressKey(vk::Escape); });
    ASSERT_TRUE(s.run(host));
    EXPECT_EQ(s.text(10, 334), "ROOM CODE K7Q2XD");
    EXPECT_EQ(s.text(10, 358), "192.168.1.20");
    EXPECT_EQ(s.text(10, 382), "");

    struct Case {
        RoomProblem problem;
        std::string line1, line2;
    };
    const Case cases[] = {
        {RoomProblem::NoSuchCode, "NO GAME WITH THAT CODE", ""},
        {RoomProblem::GameRunning, "A GAME IS ALREADY RUNNING", ""},
        {RoomProblem::BadCertificate, "THE MEETING SERVER CERTIFICATE IS NOT VALID", ""},
        // The colon is a mark of the screen's own, which reads back as a gap.
        {RoomProblem::NoServer, "NO MEETING SERVER AT MEET.EXAMPLE.ORG 5300", ""},
        {RoomProblem::NoWayThrough, "NO WAY THROUGH THE NETWORKS", "THE HOST MAY FORWARD ITS PORT"},
        {RoomProblem::FriendLeft, "YOUR FRIEND LEFT BEFORE THE GAME", ""},
    };
    for (const Case& c : cases) {
        Screens g;
        g.tg.platform.setRoomLinkFactory([&](const RoomLinkSettings&) {
            auto link = std::make_unique<StandInRoom>(g.net.createLink());
            room = link.get();
            return link;
        });
        Request guest = guestRequest("k7q2xd");
        guest.settings.meetingServer = "meet.example.org:5300";
        g.rec->after(20, [&](HeadlessPlatform&) { room->failWith = c.problem; });
        g.rec->after(60, [](HeadlessPlatform& p) { p.pressKey(vk::Escape); });
        ASSERT_TRUE(g.run(guest));
        EXPECT_EQ(g.text(10, 334), "JOINING ROOM K7Q2XD");
        EXPECT_EQ(g.text(40, 334), c.line1);
        EXPECT_EQ(g.text(40, 346), c.line2);
    }
}

}  // namespace
}  // namespace quindle::test

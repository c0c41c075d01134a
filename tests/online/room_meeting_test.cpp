// Meeting by a room code, against a stand-in for the room link: how its problems end the
// meeting, and a meeting that found its path going on as over a direct link.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "online/peer_connection.h"
#include "platform/loopback_link.h"
#include "platform/room_link.h"
#include "stand_in_room.h"

namespace quindle::test {
namespace {

constexpr int frameMs = 16;

struct RoomMeeting : ::testing::Test {
    int64_t now = 0;
    // Reads the fixture's now through this, so frames moves the network's time along with the
    // meetings'.
    LoopbackNetwork net{[this] { return now; }};

    std::unique_ptr<online::PeerConnection> make(online::OnlineRole role, StandInRoom*& room) {
        auto link = std::make_unique<StandInRoom>(net.createLink());
        // Fetched before the link is moved into the connection, which then owns it. The pointer is
        // only borrowed and must not be used once the link is gone.
        room = link.get();
        online::MeetingSettings s;
        s.role = role;
        // A guest finds its room by this code, while a host has none to give and learns its own
        // through roomCode().
        s.hostName = role == online::OnlineRole::Guest ? "K7Q2XD" : "";
        s.meetingServer = "meet.example.org";
        return std::make_unique<online::PeerConnection>(std::move(link), s, now);
    }
    void frames(int n, std::initializer_list<online::PeerConnection*> sides) {
        for (int i = 0; i < n; ++i) {
            // All sides step at the same moment and only then does time move on, so 30 frames are
            // 480 ms for each of them.
            for (online::PeerConnection* side : sides) side->step(now);
            now += frameMs;
        }
    }
};

TEST_F(RoomMeeting, EachProblemOfTheRoomEndsTheMeetingWithItsOwnEnd) {
    struct Case {
        RoomProblem problem;
        online::MeetingEnd end;
    };
    const Case cases[] = {
        {RoomProblem::NoServer, online::MeetingEnd::NoMeetingServer},
        {RoomProblem::BadCertificate, online::MeetingEnd::BadCertificate},
        {RoomProblem::NoSuchCode, online::MeetingEnd::NoSuchCode},
        {RoomProblem::GameRunning, online::MeetingEnd::GameRunning},
        {RoomProblem::NoWayThrough, online::MeetingEnd::NoWayThrough},
        {RoomProblem::FriendLeft, online::MeetingEnd::FriendLeft},
    };
    for (const online::OnlineRole role : {online::OnlineRole::Host, online::OnlineRole::Guest}) {
        for (const Case& c : cases) {
            StandInRoom* room = nullptr;
            auto meeting = make(role, room);
            ASSERT_TRUE(meeting->byRoom());
            // Shows that the meeting goes on by itself, so that the end seen one frame after
            // failWith is set can only come from the problem.
            frames(3, {meeting.get()});
            EXPECT_NE(meeting->stage(), online::MeetingStage::Ended);
            room->failWith = c.problem;
            frames(1, {meeting.get()});
            EXPECT_EQ(meeting->stage(), online::MeetingStage::Ended);
            EXPECT_EQ(meeting->end(), c.end) << static_cast<int>(c.problem);
            EXPECT_EQ(meeting->problem(), "why");
        }
    }
}

TEST_F(RoomMeeting, OncePathIsFoundTheGamesGreetAndAgreeAsOnADirectLink) {
    StandInRoom* hostRoom = nullptr;
    StandInRoom* guestRoom = nullptr;
    auto host = make(online::OnlineRole::Host, hostRoom);
    auto guest = make(online::OnlineRole::Guest, guestRoom);
    guestRoom->checking = true;
    frames(30, {host.get(), guest.get()});
    EXPECT_EQ(host->roomCode(), "K7Q2XD");
    EXPECT_TRUE(guest->findingPath());
    EXPECT_EQ(host->stage(), online::MeetingStage::Waiting);
    EXPECT_EQ(guest->stage(), online::MeetingStage::Connecting);
    hostRoom->pathFound = guestRoom->pathFound = true;
    // Stops at the first frame where both are ready, and gives up after 1000 frames, 16 seconds of
    // the test's clock. The asserts below then tell which side was late.
    for (int i = 0; i < 1000 && !(host->stage() == online::MeetingStage::Ready &&
                                  guest->stage() == online::MeetingStage::Ready);
         ++i)
        frames(1, {host.get(), guest.get()});
    ASSERT_EQ(host->stage(), online::MeetingStage::Ready);
    ASSERT_EQ(guest->stage(), online::MeetingStage::Ready);
    // Asked before takeLink, which takes the link away from the meeting.
    EXPECT_TRUE(guest->relayed());
    EXPECT_EQ(guest->chosenPath(), "relay to relay");
    // The round gets the link, and the meeting no longer speaks for the room.
    EXPECT_NE(guest->takeLink(), nullptr);
    EXPECT_FALSE(guest->byRoom());
}

}  // namespace
}  // namespace quindle::test

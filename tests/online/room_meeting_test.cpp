// Meeting by a room code, against a stand-in for the room link: how its problems end the
// meeting, and a meeting that found its path going on as over a direct link.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "online/peer_connection.h"
#include "platform/loopback_link.h"
#include "platform/room_link.h"

namespace quindle::test {
namespace {

constexpr int frameMs = 16;

// The room as the meeting sees it: a code, a problem the test sets, and behind it the
// in-memory link the two games talk over once their path is found.
class StandInRoom final : public RoomLink {
public:
    explicit StandInRoom(std::unique_ptr<NetLink> link) : link_(std::move(link)) {}

    RoomProblem failWith = RoomProblem::None;
    bool pathFound = false;

    bool host(uint16_t port) override {
        hosting_ = true;
        return link_->host(port);
    }
    bool connect(const std::string& code, uint16_t) override {
        code_ = code;
        return true;
    }
    void service(int waitMs) override {
        if (pathFound && !hosting_ && !connected_) connected_ = link_->connect("h", defaultOnlinePort);
        link_->service(waitMs);
    }
    bool send(const std::vector<uint8_t>& bytes, Delivery d) override { return link_->send(bytes, d); }
    std::optional<std::vector<uint8_t>> receive() override { return link_->receive(); }
    LinkState state() const override {
        if (failWith != RoomProblem::None) return LinkState::Failed;
        if (!pathFound) return hosting_ ? LinkState::Listening : LinkState::Connecting;
        return link_->state();
    }
    int roundTripMs() const override { return link_->roundTripMs(); }
    void setRefusal(std::vector<uint8_t> bytes) override { link_->setRefusal(std::move(bytes)); }
    int refusedCount() const override { return 0; }
    void dropPeer() override { link_->dropPeer(); }
    void close() override { link_->close(); }
    std::string lastError() const override { return failWith == RoomProblem::None ? "" : "why"; }
    std::string roomCode() const override { return hosting_ ? "K7Q2XD" : ""; }
    RoomProblem problem() const override { return failWith; }
    bool relayed() const override { return pathFound; }
    std::string chosenPath() const override { return pathFound ? "relay to relay" : ""; }
    bool findingPath() const override { return !pathFound; }
    int droppedMessages() const override { return 0; }

private:
    std::unique_ptr<NetLink> link_;
    bool hosting_ = false;
    bool connected_ = false;
    std::string code_;
};

struct RoomMeeting : ::testing::Test {
    int64_t now = 0;
    LoopbackNetwork net{[this] { return now; }};

    std::unique_ptr<PeerConnection> make(OnlineRole role, StandInRoom*& room) {
        auto link = std::make_unique<StandInRoom>(net.createLink());
        room = link.get();
        MeetingSettings s;
        s.role = role;
        s.hostName = role == OnlineRole::Guest ? "K7Q2XD" : "";
        s.meetingServer = "meet.example.org";
        return std::make_unique<PeerConnection>(std::move(link), s, now);
    }
    void frames(int n, std::initializer_list<PeerConnection*> sides) {
        for (int i = 0; i < n; ++i) {
            for (PeerConnection* side : sides) side->step(now);
            now += frameMs;
        }
    }
};

TEST_F(RoomMeeting, EachProblemOfTheRoomEndsTheMeetingWithItsOwnEnd) {
    struct Case {
        RoomProblem problem;
        MeetingEnd end;
    };
    const Case cases[] = {
        {RoomProblem::NoServer, MeetingEnd::NoMeetingServer},
        {RoomProblem::BadCertificate, MeetingEnd::BadCertificate},
        {RoomProblem::NoSuchCode, MeetingEnd::NoSuchCode},
        {RoomProblem::GameRunning, MeetingEnd::GameRunning},
        {RoomProblem::NoWayThrough, MeetingEnd::NoWayThrough},
        {RoomProblem::FriendLeft, MeetingEnd::FriendLeft},
    };
    for (const OnlineRole role : {OnlineRole::Host, OnlineRole::Guest}) {
        for (const Case& c : cases) {
            StandInRoom* room = nullptr;
            auto meeting = make(role, room);
            ASSERT_TRUE(meeting->byRoom());
            frames(3, {meeting.get()});
            EXPECT_NE(meeting->stage(), MeetingStage::Ended);
            room->failWith = c.problem;
            frames(1, {meeting.get()});
            EXPECT_EQ(meeting->stage(), MeetingStage::Ended);
            EXPECT_EQ(meeting->end(), c.end) << static_cast<int>(c.problem);
            EXPECT_EQ(meeting->problem(), "why");
        }
    }
}

TEST_F(RoomMeeting, OncePathIsFoundTheGamesGreetAndAgreeAsOnADirectLink) {
    StandInRoom* hostRoom = nullptr;
    StandInRoom* guestRoom = nullptr;
    auto host = make(OnlineRole::Host, hostRoom);
    auto guest = make(OnlineRole::Guest, guestRoom);
    frames(30, {host.get(), guest.get()});
    EXPECT_EQ(host->roomCode(), "K7Q2XD");
    EXPECT_TRUE(guest->findingPath());
    EXPECT_EQ(host->stage(), MeetingStage::Waiting);
    EXPECT_EQ(guest->stage(), MeetingStage::Connecting);
    hostRoom->pathFound = guestRoom->pathFound = true;
    for (int i = 0; i < 1000 && !(host->stage() == MeetingStage::Ready &&
                                  guest->stage() == MeetingStage::Ready); ++i)
        frames(1, {host.get(), guest.get()});
    ASSERT_EQ(host->stage(), MeetingStage::Ready);
    ASSERT_EQ(guest->stage(), MeetingStage::Ready);
    EXPECT_TRUE(guest->relayed());
    EXPECT_EQ(guest->chosenPath(), "relay to relay");
    // The round gets the link, and the meeting no longer speaks for the room.
    EXPECT_NE(guest->takeLink(), nullptr);
    EXPECT_FALSE(guest->byRoom());
}

}  // namespace
}  // namespace quindle::test

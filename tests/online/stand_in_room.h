// A stand-in for the room link in tests of the meeting and its screens.
#pragma once

#include <memory>
#include <string>

#include "platform/room_link.h"

namespace quindle::test {

// The room as the meeting sees it: a code, a problem the test sets, and behind it the
// in-memory link the two games talk over once their path is found.
class StandInRoom final : public RoomLink {
public:
    explicit StandInRoom(std::unique_ptr<NetLink> link) : link_(std::move(link)) {}

    RoomProblem failWith = RoomProblem::None;
    bool pathFound = false;
    bool checking = false;  // the ICE checks are running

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
    bool findingPath() const override { return checking; }
    int droppedMessages() const override { return 0; }

private:
    std::unique_ptr<NetLink> link_;
    bool hosting_ = false;
    bool connected_ = false;
    std::string code_;
};

}  // namespace quindle::test

// An in-memory network for tests: links made by one LoopbackNetwork reach each other as the
// real link's would, at once and without loss, on the clock the test gives. Names and ports
// are those of the real link; every name reaches this network's host on that port unless the
// test says the name is unknown or the host does not answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/net_link.h"

namespace quindle {

class LoopbackNetwork {
public:
    // clock: milliseconds, as the game reads them; it decides when a connection attempt that
    // no host answers gives up.
    explicit LoopbackNetwork(std::function<int64_t()> clock);
    ~LoopbackNetwork();

    std::unique_ptr<NetLink> createLink();

    // What every link reports as its round trip.
    void setRoundTripMs(int ms);
    // Connection attempts go unanswered (a host behind a closed port, a cable out).
    void setAnswering(bool answering);
    // connect() to this name fails as a name that is not known.
    void addUnknownName(const std::string& name);
    // How long an unanswered connection attempt lasts, as on the real link.
    void setAttemptMs(int ms);
    // Messages sent so far, either way, each Delivery counted.
    int reliableSent() const;
    int unreliableSent() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace quindle

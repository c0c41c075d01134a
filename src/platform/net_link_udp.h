// The real link's timings, which tests shorten: how long one connection attempt lasts and how
// long a connected peer may stay silent before the link counts it as gone.
#pragma once

#include <memory>

#include "platform/net_link.h"

namespace quindle {

struct UdpLinkTimings {
    int connectAttemptMs = 2000;
    // Longer than any pause a round rides out (it waits 5 s for a peer that went quiet), with
    // room for ENet's resending after one: each resend of a message lost in a silence waits
    // twice as long as the one before, so after a 3 s cut the next may come 5 s later, and the
    // one after that 10 s later; a link that gave up at 10 s dropped a round that had gone on.
    int peerTimeoutMs = 30000;
};

std::unique_ptr<NetLink> createUdpLink(const UdpLinkTimings& timings);

// A link already hosting on 127.0.0.1 only, on a port the system picked, for a carrier that
// brings the other side's datagrams to that port (the room link's ICE path). No link when no
// port could be opened.
struct LoopbackHostLink {
    std::unique_ptr<NetLink> link;
    uint16_t port = 0;
};
LoopbackHostLink hostUdpLinkOnLoopback(const UdpLinkTimings& timings);

}  // namespace quindle

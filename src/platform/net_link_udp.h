// The real link's timings, which tests shorten: how long one connection attempt lasts and how
// long a connected peer may stay silent before the link counts it as gone.
#pragma once

#include <memory>

#include "platform/net_link.h"

namespace quindle {

struct UdpLinkTimings {
    int connectAttemptMs = 2000;
    // Longer than any pause a round rides out (it waits 5 s for a peer that went quiet).
    int peerTimeoutMs = 10000;
};

std::unique_ptr<NetLink> createUdpLink(const UdpLinkTimings& timings);

}  // namespace quindle

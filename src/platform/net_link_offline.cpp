// A build without online battles (the web build) has no real link.
#include "platform/net_link.h"
#include "platform/net_link_udp.h"

namespace quindle {

std::unique_ptr<NetLink> createUdpLink(const UdpLinkTimings&) { return nullptr; }
std::unique_ptr<NetLink> createUdpLink() { return nullptr; }

}  // namespace quindle

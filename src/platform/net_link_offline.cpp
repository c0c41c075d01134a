// A build without online battles (the web build) has no real link.
#include "platform/net_link.h"
#include "platform/net_link_udp.h"
#include "platform/room_link.h"

namespace quindle {

std::unique_ptr<NetLink> createUdpLink(const UdpLinkTimings&) { return nullptr; }
std::unique_ptr<NetLink> createUdpLink() { return nullptr; }
LoopbackHostLink hostUdpLinkOnLoopback(const UdpLinkTimings&) { return {}; }
std::unique_ptr<RoomLink> createRoomLink(const RoomLinkSettings&) { return nullptr; }
bool secureRandomBytes(uint8_t*, size_t) { return false; }

}  // namespace quindle

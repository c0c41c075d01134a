// This machine's IPv4 addresses, as a host shows them to the player who is to join.
#pragma once

#include <string>
#include <vector>

namespace quindle {

// The addresses of the interfaces that are up, loopback left out, each once, in the system's
// order.
std::vector<std::string> thisMachineIpv4Addresses();

}  // namespace quindle

// Fuzz target: the decoder of the connection messages. Any bytes must be read without a fault;
// a message it takes must be exactly what encoding its values gives back (of another protocol,
// the header), so nothing it accepts carries a byte it did not check.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "online/handshake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the bytes given, so a read past them is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    const auto message = quindle::online::decodeConnectMessage(bytes.data(), bytes.size());
    if (!message) return 0;
    const std::vector<uint8_t> again = quindle::online::encodeConnectMessage(*message);
    if (message->protocol == quindle::online::onlineProtocolVersion) {
        if (again != bytes) std::abort();
    } else {
        if (size < quindle::online::connectHeaderSize ||
            !std::equal(again.begin(), again.begin() + quindle::online::connectHeaderSize, bytes.begin()))
            std::abort();
    }
    return 0;
}

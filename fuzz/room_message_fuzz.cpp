// Fuzz target: the decoder of the meeting room's messages. Any text must be read without a
// fault; a message it takes must be exactly what encoding its values gives back, so nothing
// it accepts carries a character it did not check.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/room_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the bytes given, so a read past them is caught.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const quindle::RoomDecoded decoded = quindle::decodeRoomMessage(text);
    if (decoded.message.has_value() != (decoded.fault == quindle::RoomMessageFault::None))
        std::abort();
    if (!decoded.message) return 0;
    if (quindle::encodeRoomMessage(*decoded.message) != text) std::abort();
    if (decoded.message->candidates.size() > quindle::mostRoomCandidates) std::abort();
    return 0;
}

// libFuzzer target: the decoder of a network round's messages on arbitrary bytes. A decoded
// message must stay inside the bounds the decoder promises and encode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "online/net_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using quindle::online::NetMessage;
    const auto m = quindle::online::decodeMessage(data, size);
    if (!m) return 0;
    if (m->inputs.size() > NetMessage::maxInputs ||
        m->checksums.size() > NetMessage::maxChecksums || m->senderTick < 0 || m->ackTick < -1) {
        std::abort();
    }
    const auto again = quindle::online::encodeMessage(*m);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    return 0;
}

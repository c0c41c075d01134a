// The record counters as a round on this computer counts them.
#include "save/record_counts.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quindle {

namespace {

// Each kind of line has a counter for each of the six kinds of bag that form lines.
constexpr int lineKinds = DiagonalLinesFirst - StackLinesFirst;

// The step is taken in 64 bits, so a counter at the top of the range does not overflow.
int32_t countedUp(int32_t counter, int32_t cap) {
    return static_cast<int32_t>(std::min<int64_t>(int64_t{counter} + 1, cap));
}

}  // namespace

void countRecords(RecordCounters& counters, const std::vector<RecordCount>& counts) {
    for (const RecordCount& count : counts) {
        int32_t& counter = counters[static_cast<size_t>(count.counter)];
        switch (count.kind) {
            case RecordCount::LineFound: {
                counter = countedUp(counter, lineCounterCap);
                // Every kind of that line is held at the cap, the ones loaded above it too.
                const int first = count.counter - count.counter % lineKinds;
                for (int k = 0; k < lineKinds; ++k) {
                    int32_t& sibling = counters[static_cast<size_t>(first + k)];
                    sibling = std::min(sibling, int32_t{lineCounterCap});
                }
                break;
            }
            case RecordCount::SpecialFired:
                counter = countedUp(counter, std::numeric_limits<int32_t>::max());
                break;
            case RecordCount::SpecialsHeld:
                counter = std::min(counter, int32_t{specialBagsFiredCap});
                break;
        }
    }
}

}  // namespace quindle

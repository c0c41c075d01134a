// The trace of a network round, in the shape of the trace tool's: a start record, one record
// a tick with the state, rolls and cues, and an end record.
#pragma once

#include <ostream>

#include "online/net_round.h"

namespace quindle::online {

// A player's fields and a hold's cells, comma-separated, as every trace writes them (the trace
// tool's scripts too).
void writeTracePlayer(std::ostream& out, const PlayerState& ps);
void writeTraceGrid(std::ostream& out, const BagGrid& grid);

// "S" for the start, "T n" for tick n (counted from 1), as the trace tool writes them.
void writeTraceLine(std::ostream& out, const char* head, int tickNumber, const NetSnapshot& state,
                    const TickEffects& effects);
// "E ticks=N outcome=O checksum=C" after the last tick (C the checksum in hexadecimal).
void writeTraceEnd(std::ostream& out, int ticks, const NetSnapshot& last);

}  // namespace quindle::online

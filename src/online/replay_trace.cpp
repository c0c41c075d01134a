// The trace of a network round.
#include "online/replay_trace.h"

#include <cstdio>

namespace quindle::online {

// The order of the fields is the format: a reader of the trace can tell them apart only by
// position, so a field added or moved here changes the meaning of each one after it.
void writeTracePlayer(std::ostream& out, const PlayerState& ps) {
    const int32_t action = static_cast<int32_t>(ps.action);
    const int32_t fields[] = {ps.phase,      ps.position,      action,        ps.bagKind,
                              ps.flightCell, ps.clearedCount,  ps.level,      ps.score,
                              ps.energy,     ps.planeProgress, ps.energyTick, ps.flashTicks};
    const char* sep = "";
    for (int32_t f : fields) {
        out << sep << f;
        sep = ",";
    }
}

void writeTraceGrid(std::ostream& out, const BagGrid& grid) {
    // Cells count from 1, so grid[0] is never written and the last cell is grid[gridCells].
    for (int cell = 1; cell <= gridCells; ++cell) out << (cell > 1 ? "," : "") << grid[cell];
}

void writeTraceLine(std::ostream& out, const char* head, int tickNumber, const NetSnapshot& s,
                    const TickEffects& effects) {
    out << head;
    // A number of 0 or less leaves the head alone, as the start record needs. playReplay counts
    // its start as -1 and its first tick as 0, so its tick t belongs here as t + 1.
    if (tickNumber > 0) out << ' ' << tickNumber;
    const RoundState& r = s.round;
    out << " out=" << r.outcome << " p1=";
    writeTracePlayer(out, r.player(1));
    out << " g1=";
    writeTraceGrid(out, r.grid(1));
    out << " p2=";
    writeTracePlayer(out, r.player(2));
    out << " g2=";
    writeTraceGrid(out, r.grid(2));
    out << " anim=" << r.animCounter << " r=";
    const char* sep = "";
    for (const Roll& roll : effects.rolls) {
        out << sep << roll.lo << ':' << roll.hi << ':' << roll.result;
        sep = ",";
    }
    out << " c=";
    // Without this reset, a tick that had rolls would put a comma before its first cue. A tick
    // with no cues still writes "c=" with nothing after it.
    sep = "";
    for (const CueEvent& c : effects.cues) {
        out << sep << c.player << ':' << c.cue;
        sep = ",";
    }
    out << '\n';
}

void writeTraceEnd(std::ostream& out, int ticks, const NetSnapshot& last) {
    // Eight digits and the terminating null; the padding keeps leading zeros, so 0x1a2b is written
    // as 00001a2b.
    char sum[9];
    std::snprintf(sum, sizeof sum, "%08x", checksum(last));
    out << "E ticks=" << ticks << " outcome=" << last.round.outcome << " checksum=" << sum << '\n';
}

}  // namespace quindle::online

// The trace of a network round.
#include "online/replay_trace.h"

#include <cstdio>

namespace quindle::online {

// The order of the fields array is the record's format: the values carry no names, so adding,
// dropping or moving one shifts what a reader finds at each place.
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
    // Cells count from 1 to gridCells inclusive, so grid[0] is never written.
    for (int cell = 1; cell <= gridCells; ++cell) out << (cell > 1 ? "," : "") << grid[cell];
}

void writeTraceRecord(std::ostream& out, const char* head, int tickNumber, const NetSnapshot& s,
                      const TickRecord& record) {
    out << head;
    // A tickNumber of 0 or less leaves the number out, so the start reads "S out=..." and the
    // seventh tick "T 7 out=...".
    if (tickNumber > 0) out << ' ' << tickNumber;
    const AgreedState& a = s.agreed;
    out << " out=" << a.outcome << " p1=";
    writeTracePlayer(out, a.players[0]);
    out << " g1=";
    writeTraceGrid(out, a.grids[0]);
    out << " p2=";
    writeTracePlayer(out, a.players[1]);
    out << " g2=";
    writeTraceGrid(out, a.grids[1]);
    out << " anim=" << s.look.animCounter << " r=";
    const char* sep = "";
    // Each draw is lo:hi:result, so two draws might give "r=1:6:4,1:6:2". Without draws "r=" still
    // stands, with nothing after it.
    for (const RandomDraw& d : record.draws) {
        out << sep << d.lo << ':' << d.hi << ':' << d.result;
        sep = ",";
    }
    out << " c=";
    sep = "";
    for (const CueEvent& c : record.cues) {
        out << sep << c.player << ':' << c.cue;
        sep = ",";
    }
    out << '\n';
}

void writeTraceEnd(std::ostream& out, int ticks, const NetSnapshot& last) {
    // Eight hexadecimal digits and the closing null; %08x pads, so 0x2f is written as 0000002f.
    char sum[9];
    std::snprintf(sum, sizeof sum, "%08x", checksum(last));
    out << "E ticks=" << ticks << " outcome=" << last.agreed.outcome << " checksum=" << sum << '\n';
}

}  // namespace quindle::online

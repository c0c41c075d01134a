// quindle-trace --cpu-battle A B --rounds N --seed S: battles of the computer's levels.
#pragma once
namespace quindle::trace {
bool isCpuBattleCall(int argc, char** argv);
int runCpuBattle(int argc, char** argv);
}  // namespace quindle::trace

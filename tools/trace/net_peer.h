// The headless online peer of quindle-trace: --host PORT or --join HOST:PORT.
#pragma once

namespace quindle::trace {

bool isNetPeerCall(int argc, char** argv);
// Plays the rounds asked for and prints a line a round; 0 when every round agreed.
int runNetPeer(int argc, char** argv);

}  // namespace quindle::trace

// The live results of a command-8 reply, shared by run mode and video mode.
#pragma once

// Copies reply words 0 to 13 in pp into the live results: edges, measured
// value, length in micrometres (word 3 low half, word 4 high half), the
// sensor's set-point and tolerances, edge count, the covered side, the analog
// extremes and in0. Words 14 and 15 carry nothing that is shown.
void TakeLiveResults();

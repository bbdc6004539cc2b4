// What run mode and video mode share: the panel set-up around their loop and
// the live results of a command-8 reply.
#pragma once

// Copies reply words 0 to 13 in pp into the live results: edges, measured
// value, length in micrometres (word 3 low half, word 4 high half), the
// sensor's set-point and tolerances, edge count, the covered side, the analog
// extremes and in0. Words 14 and 15 carry nothing that is shown.
void TakeLiveResults();

// Sets the panel up for a live loop: `shownGraph` takes the place of
// `hiddenGraph`, the two live-lock buttons are dimmed, and the parameter
// target becomes the sensor's RAM, which the live loops work on.
void BeginLiveLoop(int shownGraph, int hiddenGraph);

// Undims the two live-lock buttons and the release button once a live loop
// has ended.
void EndLiveLoop();

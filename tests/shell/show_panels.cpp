// A small program for screenshots of the layout: starts Tavrik-Scope as
// usual and runs the event loop for the given number of seconds (default 10).
// With the second argument "popup" it first switches the parameter II panel
// on through its toggle, as a user would.
#include "TavrikScope231TL.h"
#include "engine_model.h"
#include "globals.h"
#include "panel_ids.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const bool popup = argc > 2 && std::strcmp(argv[2], "popup") == 0;
    if (StartUp(argv) < 0) return 1;
    if (popup) engine::UserClick(pHandle, PANEL_TOGGBTN_ParaII);
    const double start = Timer();
    while (Timer() - start < seconds)
        ProcessSystemEvents();
    ShutDown();
    return 0;
}

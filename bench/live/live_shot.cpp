// live_shot: the program in its window against the simulator, with run mode
// or video mode started as a click on its button would start it. Made for
// screenshots (scripts/screenshot.sh); it runs until it is ended.
//
// Usage: live_shot run|run-zoom|video [simulator options...]
// run-zoom also switches the history chart to its zoomed y axis.
#include "TavrikScope231TL.h"
#include "engine.h"
#include "engine_model.h"
#include "panel_ids.h"
#include "sim_process.h"
// The program's global `sync` collides with POSIX sync().
#define sync tavrik_sync_unused
#include "globals.h"
#undef sync

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "run" && mode != "run-zoom" && mode != "video") {
        std::fprintf(stderr, "usage: live_shot run|run-zoom|video [simulator options...]\n");
        return 2;
    }
    std::vector<std::string> simArgs(argv + 2, argv + argc);
    tavrik::test::SimProcess sim(simArgs);
    sim.ExportAsCom(1);

    char* programArgv[] = {argv[0], nullptr};
    if (StartUp(programArgv) != 0) return 1;
    if (mode == "run-zoom") engine::UserClick(pHandle, PANEL_SWRawZoom);
    engine::UserClick(pHandle, mode == "video" ? PANEL_BTNVideo : PANEL_BTNRun);
    RunUserInterface();
    ShutDown();
    return 0;
}

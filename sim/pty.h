// The pseudo-terminal that the simulated sensor sits on.
#pragma once

#include <string>

namespace tavrik::sim {

struct Pty {
    int master = -1; // the sensor's end, non-blocking
    int keeper = -1; // a slave descriptor held open by the simulator
    std::string slavePath;
};

// Opens a pseudo-terminal, sets its slave raw at 19200 baud, 8N1, and keeps
// one slave descriptor open: while it is open, the program may close and
// reopen the device without a hang-up on either side. Returns false and says
// why in error on failure.
bool OpenPty(Pty& pty, std::string& error);
// Closes both descriptors: the program's end then sees a hang-up.
void ClosePty(Pty& pty);

// Makes linkPath a symbolic link to target; an existing symbolic link there
// is replaced, anything else is left alone and reported.
bool MakeLink(const std::string& linkPath, const std::string& target, std::string& error);
// Removes linkPath when it still is a symbolic link to target.
void RemoveLink(const std::string& linkPath, const std::string& target);

} // namespace tavrik::sim

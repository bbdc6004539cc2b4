/*
 * Sets up the pseudo-terminal the simulated sensor talks through and the symbolic link that names
 * its slave end. OpenPty opens the master, opens a slave descriptor to configure raw 19200 baud
 * 8N1, and makes the master non-blocking. On any failure it closes what it opened, reports errno,
 * and leaves the Pty at its defaults. ClosePty sets both descriptors to -1, so calling it again
 * closes nothing. RemoveLink undoes MakeLink only while the link still points at the same target.
 */
#include "pty.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace tavrik::sim {

namespace {

// Reads errno when called, so each failure path calls it before close(), which may change errno.
std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

} // namespace

bool OpenPty(Pty& pty, std::string& error) {
    // Resetting first means every failure return leaves descriptors at -1 and an empty path.
    pty = Pty{};
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        error = Errno("posix_openpt");
        return false;
    }
    char name[256] = {};
    if (grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0) {
        error = Errno("pseudo-terminal set-up");
        close(master);
        return false;
    }
    // The slave must be open to read and set its termios; this descriptor stays open as the
    // keeper.
    int keeper = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keeper < 0) {
        error = Errno("open slave");
        close(master);
        return false;
    }

    termios tio{};
    if (tcgetattr(keeper, &tio) != 0) {
        error = Errno("tcgetattr");
        close(keeper);
        close(master);
        return false;
    }
    cfmakeraw(&tio);
    cfsetispeed(&tio, B19200);
    cfsetospeed(&tio, B19200);
    // Clearing CSIZE before setting CS8, with no parity, one stop bit and no RTS/CTS, gives 8N1.
    tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(keeper, TCSANOW, &tio) != 0) {
        error = Errno("tcsetattr");
        close(keeper);
        close(master);
        return false;
    }

    // Non-blocking: a read with no pending bytes fails with EAGAIN instead of waiting.
    const int flags = fcntl(master, F_GETFL);
    if (flags < 0 || fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = Errno("fcntl");
        close(keeper);
        close(master);
        return false;
    }

    pty.master = master;
    pty.keeper = keeper;
    pty.slavePath = name;
    return true;
}

void ClosePty(Pty& pty) {
    if (pty.master >= 0) close(pty.master);
    if (pty.keeper >= 0) close(pty.keeper);
    pty.master = -1;
    pty.keeper = -1;
}

bool MakeLink(const std::string& linkPath, const std::string& target, std::string& error) {
    struct stat st {};
    // lstat examines the link itself, so a dangling symbolic link is still found and replaced.
    if (lstat(linkPath.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = linkPath + " exists and is not a symbolic link";
            return false;
        }
        if (unlink(linkPath.c_str()) != 0) {
            error = Errno(("unlink " + linkPath).c_str());
            return false;
        }
    }
    if (symlink(target.c_str(), linkPath.c_str()) != 0) {
        error = Errno(("symlink " + linkPath).c_str());
        return false;
    }
    return true;
}

void RemoveLink(const std::string& linkPath, const std::string& target) {
    char buf[512] = {};
    // One byte is left spare because readlink writes no terminator; n gives the length instead.
    const ssize_t n = readlink(linkPath.c_str(), buf, sizeof buf - 1);
    if (n > 0 && target == std::string(buf, static_cast<std::size_t>(n))) unlink(linkPath.c_str());
}

} // namespace tavrik::sim

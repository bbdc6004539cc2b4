/*
 * Drives the simulator from tests, starting it as a child process with one pipe to its stdin for
 * control lines and one from its stdout for answers. The first stdout line, "PTY " plus a device
 * path, names the pseudo-terminal on which RawPort then speaks the sensor protocol, with raw
 * 19200-baud settings and deadline-bounded poll loops. Request frames are built and replies
 * decoded with the frame helpers. Each sensor request is logged as hex to a file in a private
 * TempDir, which Requests reads back. Stop ends the child with SIGTERM, then SIGKILL, and closes
 * both pipes.
 */
#include "sim_process.h"

#include "frame.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace tavrik::test {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because a negative poll timeout would wait forever; a passed deadline makes poll
// return at once.
int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Must run directly after the failing call, before anything else can change errno.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

} // namespace

// Encodes the request sync, the code and all 16 words into one frame of kFrameBytes.
Bytes RequestFrame(std::uint16_t code, const std::array<std::uint16_t, 16>& words) {
    Bytes b(frame::kFrameBytes);
    frame::Encode(frame::kRequestSync, code, words.data(), frame::kWords, b.data(), b.size());
    return b;
}

// The vector is trimmed to the word count that DecodePayload returns.
std::vector<std::uint16_t> PayloadWords(const Bytes& f) {
    std::vector<std::uint16_t> w(frame::kWords);
    w.resize(static_cast<std::size_t>(
        frame::DecodePayload(f.data(), f.size(), w.data(), frame::kWords)));
    return w;
}

// size / 2 drops an odd trailing byte. A 128-byte block gives 64 words.
std::vector<std::uint16_t> BlockWords(const Bytes& block) {
    std::vector<std::uint16_t> w(block.size() / 2);
    frame::DecodeWords(block.data(), block.size(), w.data(), static_cast<int>(w.size()));
    return w;
}

// ---------------------------------------------------------------------------

std::string SimProcess::BinaryPath() {
    // A non-empty TAVRIK_SIM wins. Otherwise the simulator is taken from the test binary's own
    // directory. If that cannot be read, a bare name is used, which posix_spawn resolves against
    // the working directory.
    if (const char* env = std::getenv("TAVRIK_SIM"); env != nullptr && *env != '\0') return env;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "tavrik-sim";
    return (self.parent_path() / "tavrik-sim").string();
}

TempDir::TempDir() {
    // mkdtemp replaces the XXXXXX in place, so the array holds the created path afterwards.
    char dirTemplate[] = "/tmp/tavrik-test-XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) throw std::runtime_error(Errno("mkdtemp"));
    path_ = dirTemplate;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path_, ec);
}

// ---------------------------------------------------------------------------

SimProcess::SimProcess(const std::vector<std::string>& args, int startMs) {
    // The log lives inside dir_, so it is removed together with the directory.
    logPath_ = dir_.File("requests.log");

    int in[2], out[2];
    // O_CLOEXEC keeps the child from inheriting the parent's pipe ends; dup2 clears the flag on
    // the copies placed onto stdin and stdout. Without it, the child would hold the write end of
    // its own stdin and never see end of file.
    if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error(Errno("pipe"));
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        throw std::runtime_error(Errno("pipe"));
    }

    std::vector<std::string> argv = {BinaryPath(), "--log", logPath_, "--exit-on-eof"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // These pointers point into argv's strings, which stay alive until after posix_spawn.
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const int rc = posix_spawn(&pid_, cargv[0], &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends, so the only writer of stdin and reader of stdout is this
    // object.
    close(in[0]);
    close(out[1]);
    toSim_ = in[1];
    fromSim_ = out[0];
    if (rc != 0) {
        // With no child, Stop only closes the two remaining descriptors.
        pid_ = -1;
        const std::string why = argv[0] + ": " + std::strerror(rc);
        Stop();
        throw std::runtime_error(why);
    }
    // Non-blocking, so a read after poll never stalls; ReadLine treats EAGAIN as "poll again".
    fcntl(fromSim_, F_SETFL, fcntl(fromSim_, F_GETFL) | O_NONBLOCK);

    std::string first;
    if (!ReadLine(first, startMs) || first.rfind("PTY ", 0) != 0) {
        const int status = Stop();
        throw std::runtime_error("tavrik-sim did not start (first line '" + first +
                                 "', wait status " + std::to_string(status) + ")");
    }
    // "PTY /dev/pts/5" gives "/dev/pts/5".
    device_ = first.substr(4);
}

SimProcess::~SimProcess() { Stop(); }

// ExportAsCom(1) sets TAVRIK_COM1 to the device, overwriting any earlier value.
void SimProcess::ExportAsCom(int n) const {
    setenv(("TAVRIK_COM" + std::to_string(n)).c_str(), device_.c_str(), 1);
}

// Text after the newline stays in pending_ for the next call, and the returned line excludes the
// newline. Returns false at the deadline, once the pipe is closed, or at end of file.
bool SimProcess::ReadLine(std::string& line, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (const auto nl = pending_.find('\n'); nl != std::string::npos) {
            line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return true;
        }
        if (fromSim_ < 0) return false;
        pollfd p{fromSim_, POLLIN, 0};
        const int r = poll(&p, 1, MsLeft(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        char buf[512];
        const ssize_t n = read(fromSim_, buf, sizeof buf);
        if (n > 0) {
            pending_.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            return false; // the simulator has closed its output
        }
    }
}

// Writes one line and returns the next line of answer. Any failure, including a timeout, returns
// "".
std::string SimProcess::Command(const std::string& line, int timeoutMs) {
    if (toSim_ < 0) return "";
    const std::string text = line + "\n";
    if (write(toSim_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return "";
    std::string answer;
    return ReadLine(answer, timeoutMs) ? answer : "";
}

// Each log line becomes one request of hex byte values, and parsing stops at the first non-hex
// token. A missing log gives an empty list.
std::vector<Bytes> SimProcess::Requests() const {
    std::vector<Bytes> requests;
    std::ifstream in(logPath_);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream hex(line);
        Bytes b;
        unsigned v = 0;
        while (hex >> std::hex >> v)
            b.push_back(static_cast<std::uint8_t>(v));
        requests.push_back(std::move(b));
    }
    return requests;
}

// Polls with WNOHANG every 5 ms until the deadline. Returns the wait status, or -1 on timeout or
// when the child is no longer ours. pid_ is cleared once the child is reaped, so it is never
// signalled again.
int SimProcess::WaitExit(int timeoutMs) {
    if (pid_ < 0) return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r > 0) {
            pid_ = -1;
            return status;
        }
        if (r < 0 && errno != EINTR) { // not our child any more
            pid_ = -1;
            return -1;
        }
        if (Clock::now() >= deadline) return -1;
        usleep(5000);
    }
}

// A second call finds pid_ and both descriptors at -1 and returns -1.
int SimProcess::Stop() {
    int status = -1;
    if (pid_ > 0) {
        const pid_t pid = pid_;
        kill(pid, SIGTERM);
        status = WaitExit(3000);
        // WaitExit timed out and left pid_ set, so the child is killed and reaped with a blocking
        // wait.
        if (pid_ > 0) {
            kill(pid, SIGKILL);
            int s = 0;
            waitpid(pid, &s, 0);
            pid_ = -1;
            status = s;
        }
    }
    if (toSim_ >= 0) close(toSim_);
    if (fromSim_ >= 0) close(fromSim_);
    toSim_ = fromSim_ = -1;
    return status;
}

// ---------------------------------------------------------------------------

RawPort::RawPort(const std::string& device) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
    fd_ = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error(Errno("open " + device));
    termios tio{};
    // If the attributes cannot be read, the port is used with its current settings.
    if (tcgetattr(fd_, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, B19200);
        cfsetospeed(&tio, B19200);
        tcsetattr(fd_, TCSANOW, &tio);
    }
    // Drops anything queued before this port opened, so the first Read sees only replies to
    // requests sent through it.
    Flush();
}

RawPort::~RawPort() {
    if (fd_ >= 0) close(fd_);
}

// Resumes partial writes. On EAGAIN, or a write of zero bytes, it waits for POLLOUT within one
// 2-second deadline for the whole buffer, and returns false on error or timeout.
bool RawPort::Write(const Bytes& bytes) {
    std::size_t done = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (done < bytes.size()) {
        const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            pollfd p{fd_, POLLOUT, 0};
            if (poll(&p, 1, MsLeft(deadline)) <= 0) return false;
        }
    }
    return true;
}

// Returns fewer bytes than count at the deadline. It can return more, since each read takes up to
// 1024 bytes.
Bytes RawPort::Read(std::size_t count, int timeoutMs) {
    Bytes got;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < count) {
        pollfd p{fd_, POLLIN, 0};
        const int r = poll(&p, 1, MsLeft(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || !(p.revents & POLLIN)) break;
        std::uint8_t buf[1024];
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) break;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

// Each wait is at most quietMs, so this ends once the line stays silent that long, or when the
// total timeout runs out. SendSilent's 300/300 makes a single 300 ms wait.
Bytes RawPort::ReadUntilQuiet(int quietMs, int timeoutMs) {
    Bytes got;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int wait = std::min(quietMs, MsLeft(deadline));
        pollfd p{fd_, POLLIN, 0};
        const int r = poll(&p, 1, wait);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || !(p.revents & POLLIN)) break;
        std::uint8_t buf[1024];
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) break;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

// After the expected bytes, anything else arriving within quietMs is appended, for at most 4 ×
// quietMs. Returns empty when the request could not be written.
Bytes RawPort::Exchange(const Bytes& request, std::size_t expected, int timeoutMs, int quietMs) {
    if (!Write(request)) return {};
    Bytes got = Read(expected, timeoutMs);
    const Bytes more = ReadUntilQuiet(quietMs, quietMs * 4);
    got.insert(got.end(), more.begin(), more.end());
    return got;
}

void RawPort::Flush() { tcflush(fd_, TCIOFLUSH); }

// Returns true on POLLHUP or POLLERR, or on a read error other than EAGAIN. Returns false at the
// deadline. Bytes read on the way are discarded.
bool RawPort::WaitHangup(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int r = poll(&p, 1, MsLeft(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        if (p.revents & (POLLHUP | POLLERR)) return true;
        // Bytes still on their way: take them and look again.
        std::uint8_t buf[256];
        if (read(fd_, buf, sizeof buf) < 0 && errno != EAGAIN) return true;
    }
}

} // namespace tavrik::test

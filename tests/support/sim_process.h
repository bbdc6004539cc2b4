// Test support: the sensor simulator as a child process, and the program's
// side of its pseudo-terminal.
//
// A test executable that uses SimProcess must lie beside tavrik-sim (both
// land in the build's bin/ directory) and its target should depend on
// tavrik-sim; link test_support, which adds that dependency for executables
// in the same build.
//
// Every wait has a time limit; nothing here blocks a test for ever.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tavrik::test {

using Bytes = std::vector<std::uint8_t>;

// The 36-byte request for a command code and its 16 payload words.
Bytes RequestFrame(std::uint16_t code, const std::array<std::uint16_t, 16>& words = {});
// Words of a frame's payload (bytes 4 to 35); fewer when the frame is short.
std::vector<std::uint16_t> PayloadWords(const Bytes& frame);
// Big-endian words of a header-less block.
std::vector<std::uint16_t> BlockWords(const Bytes& block);

// A temporary directory, removed with everything in it at the end of scope.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

class SimProcess {
  public:
    // Starts tavrik-sim with the arguments, with a request log (--log) in a
    // temporary directory, and waits for its "PTY <device>" line. The
    // simulator gets --exit-on-eof, so that it ends with the test process
    // even when the test dies. Throws std::runtime_error when the simulator
    // does not start (it has exited, or said nothing within startMs).
    explicit SimProcess(const std::vector<std::string>& args = {}, int startMs = 10000);
    ~SimProcess(); // Stop()
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& device() const { return device_; }
    pid_t pid() const { return pid_; }
    const std::string& logPath() const { return logPath_; }

    // Sets the environment variable TAVRIK_COM<n> to the device.
    void ExportAsCom(int n) const;

    // Sends one command line on the simulator's standard input and returns
    // its answer line ("ok" or "error ..."), or "" when none came in time.
    std::string Command(const std::string& line, int timeoutMs = 5000);
    // Command() == "ok".
    bool Ok(const std::string& line) { return Command(line) == "ok"; }

    // The requests the simulator has received so far, from its log.
    std::vector<Bytes> Requests() const;

    // Ends the simulator: SIGTERM, then SIGKILL when it has not ended within
    // 3 s. Returns its wait status, or -1 when it was already stopped.
    int Stop();
    // Waits up to timeoutMs for the simulator to end by itself; returns its
    // wait status, or -1 while it still runs.
    int WaitExit(int timeoutMs);

    // Path of tavrik-sim: $TAVRIK_SIM when set, else beside the running
    // executable.
    static std::string BinaryPath();

  private:
    bool ReadLine(std::string& line, int timeoutMs);

    pid_t pid_ = -1;
    int toSim_ = -1;
    int fromSim_ = -1;
    std::string pending_; // output read after the last complete line
    TempDir dir_;
    std::string logPath_;
    std::string device_;
};

// The program's end of the pseudo-terminal, opened raw and non-blocking.
class RawPort {
  public:
    // Opens the device (throws std::runtime_error on failure) and drops
    // whatever was waiting in it.
    explicit RawPort(const std::string& device);
    ~RawPort();
    RawPort(const RawPort&) = delete;
    RawPort& operator=(const RawPort&) = delete;

    int fd() const { return fd_; }
    bool Write(const Bytes& bytes);
    // Reads until count bytes have come or timeoutMs has passed; returns
    // what came (it may be more than count when more was waiting).
    Bytes Read(std::size_t count, int timeoutMs);
    // Reads until nothing more comes for quietMs, for at most timeoutMs.
    Bytes ReadUntilQuiet(int quietMs, int timeoutMs);
    // Sends a request and reads its reply of the expected length (and what
    // else comes within quietMs after it).
    Bytes Exchange(const Bytes& request, std::size_t expected, int timeoutMs = 3000,
                   int quietMs = 30);
    // Drops both directions' queued bytes.
    void Flush();
    // True when the other end closes within timeoutMs.
    bool WaitHangup(int timeoutMs);

  private:
    int fd_ = -1;
};

} // namespace tavrik::test

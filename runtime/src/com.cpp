// Serial ports: the engine's COM port services on POSIX terminals (termios
// and poll, one non-blocking descriptor per open port).
//
// Port numbers run from 1 to 255; any other number is kComInvalidPortNumber
// in every call. The device of a port is chosen as com_device.h describes
// (TAVRIK_COM<n>, else the default table); an absolute path given as
// OpenComConfig's device name takes precedence over both.
//
// Error choices:
// - a device that does not exist, has no hardware behind it, or is not a
//   terminal: kComNoSerialPort; a device that exists but cannot be opened
//   (permission, busy) or set up: kComCannotOpenPort;
// - a rate the line cannot run at, parity outside 0..4, data bits outside
//   5..8, stop bits outside 1..2, queue sizes outside 1..1 MiB, negative
//   counts or time limits: kComInvalidParameter;
// - any call on a port that is not open: kComPortNotOpen (closing a closed
//   port is harmless and returns it too);
// - when the device goes away (hang-up, EIO, POLLHUP/POLLERR) the engine
//   closes the port itself and drops its queue; every later call on that
//   port returns kComIoError until CloseCom (which then returns 0) or a new
//   OpenComConfig. A closed descriptor is never polled again, so a dead port
//   cannot make the event loop spin.
//
// Opening a port that is already open closes it first and opens it afresh:
// new settings, empty queues, the default time limit of 10 s, no callback.
//
// The input queue is the engine's own buffer of the configured size. Bytes
// that do not fit stay in the operating system until there is room. The
// output queue is the operating system's: ComWrt hands the bytes to the
// device, waiting up to the time limit while the device cannot take them.
//
// Receive callbacks run only from PumpPorts, that is from
// ProcessSystemEvents and RunUserInterface's loop; never from ComRd,
// GetInQLen or the other calls, and never twice at once for one port.
#include "com_device.h"
#include "com_queue.h"
#include "engine.h"
#include "internal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using engine::detail::com::ByteQueue;

constexpr int kMaxPort = 255;
constexpr int kMaxQueueSize = 1 << 20;
constexpr double kDefaultTimeLimit = 10.0; // seconds, until SetComTime
// FlushInQ discards at most this much of what the device delivers while it
// drains, so a sender that never stops cannot hold it.
constexpr std::size_t kMaxFlushDrain = 64 * 1024;
constexpr int kKnownEvents = kComEventAnyChar | kComEventChar | kComEventTxEmpty | kComEventNotify;

struct Port {
    int fd = -1;       // open descriptor, or -1
    bool lost = false; // the device went away and the engine closed the port
    double timeLimit = kDefaultTimeLimit;
    ByteQueue in;
    // Receive callback; fn == nullptr means none.
    ComCallbackPtr fn = nullptr;
    void* data = nullptr;
    int mask = 0;
    int notifyCount = 0;
    int eventChar = 0;
    // Conditions gathered as bytes come in, consumed when the callback runs.
    bool notifyArmed = false; // bytes arrived since the last notify event
    bool charSeen = false;    // the event character was among them
    bool anySeen = false;     // any byte arrived
    bool txPending = false;   // written since the last transmit-empty check
    // True while this port's callback runs. Kept across close and reopen, so
    // a callback that reopens its own port is still not re-entered.
    bool inCallback = false;
};

// Indexed by port number; slot 0 is unused.
std::array<Port, kMaxPort + 1> g_ports;

void ResetSlot(Port& p) {
    const bool inCallback = p.inCallback;
    p = Port{};
    p.inCallback = inCallback;
}

void CloseSlot(Port& p) {
    if (p.fd >= 0) close(p.fd);
    ResetSlot(p);
}

// The device went away: discard what is pending (so close cannot wait for
// output that will never drain), close, and remember it for the next call.
void Lose(Port& p) {
    if (p.fd >= 0) {
        tcflush(p.fd, TCIOFLUSH);
        close(p.fd);
    }
    ResetSlot(p);
    p.lost = true;
}

// Finds an open port for a call, or gives the error the call returns.
int Lookup(int portNumber, Port** port) {
    if (portNumber < 1 || portNumber > kMaxPort) return kComInvalidPortNumber;
    Port& p = g_ports[static_cast<std::size_t>(portNumber)];
    if (p.lost) return kComIoError;
    if (p.fd < 0) return kComPortNotOpen;
    *port = &p;
    return 0;
}

void NoteReceived(Port& p, const unsigned char* bytes, std::size_t count) {
    if (count == 0) return;
    p.notifyArmed = true;
    p.anySeen = true;
    if (std::memchr(bytes, p.eventChar, count) != nullptr) p.charSeen = true;
}

// Reads what the device has ready into the input queue, as far as the queue
// has room; never waits. Loses the port when the device has gone. Returns
// the number of bytes taken in.
std::size_t Fill(Port& p) {
    std::size_t added = 0;
    unsigned char chunk[4096];
    while (p.fd >= 0 && p.in.Room() > 0) {
        const std::size_t want = std::min(p.in.Room(), sizeof chunk);
        const ssize_t r = read(p.fd, chunk, want);
        if (r > 0) {
            const auto got = static_cast<std::size_t>(r);
            NoteReceived(p, chunk, got);
            p.in.Push(chunk, got);
            added += got;
            if (got < want) break; // the device had no more
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // 0 is end of file on a terminal that hung up; EIO and the rest mean
        // the device is gone.
        Lose(p);
        break;
    }
    return added;
}

bool OutputDrained(int fd) {
    int pending = 0;
    if (ioctl(fd, TIOCOUTQ, &pending) != 0) return true; // cannot tell: call it empty
    return pending == 0;
}

// Milliseconds from now until `deadline` (a Timer reading), rounded up, for
// poll(); 0 when it has passed.
int MsUntil(double deadline) {
    const double ms = std::ceil((deadline - Timer()) * 1000.0);
    if (!(ms > 0)) return 0;
    if (ms > static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(ms);
}

constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;

// Runs the callbacks whose conditions hold. Returns true when one ran.
bool RunCallbacks() {
    bool ran = false;
    for (int number = 1; number <= kMaxPort; ++number) {
        Port& p = g_ports[static_cast<std::size_t>(number)];
        if (p.fd < 0 || p.fn == nullptr || p.inCallback) continue;
        int fired = 0;
        if ((p.mask & kComEventNotify) != 0 && p.notifyArmed &&
            p.in.Size() >= static_cast<std::size_t>(p.notifyCount)) {
            fired |= kComEventNotify;
            p.notifyArmed = false;
        }
        if (p.charSeen) {
            fired |= p.mask & kComEventChar;
            p.charSeen = false;
        }
        if (p.anySeen) {
            fired |= p.mask & kComEventAnyChar;
            p.anySeen = false;
        }
        if (p.txPending && OutputDrained(p.fd)) {
            fired |= p.mask & kComEventTxEmpty;
            p.txPending = false;
        }
        if (fired == 0) continue;
        const ComCallbackPtr fn = p.fn;
        void* const data = p.data;
        p.inCallback = true;
        fn(number, fired, data);
        g_ports[static_cast<std::size_t>(number)].inCallback = false;
        ran = true;
    }
    return ran;
}

// One turn of the port service: waits up to timeoutMs for a port to become
// readable (0: only looks), takes in what arrived, closes hung-up ports and
// runs the callbacks that are due. Returns true when bytes arrived, a port
// hung up or a callback ran.
bool ServicePorts(int timeoutMs) {
    std::array<pollfd, kMaxPort> fds{};
    std::array<int, kMaxPort> numbers{};
    nfds_t n = 0;
    for (int number = 1; number <= kMaxPort; ++number) {
        const Port& p = g_ports[static_cast<std::size_t>(number)];
        if (p.fd < 0) continue;
        // A port whose queue is full is not asked for input (it would be
        // ready at once, every time, and the wait would spin); hang-ups are
        // reported whatever the events asked for.
        fds[n] = pollfd{p.fd, static_cast<short>(p.in.Room() > 0 ? POLLIN : 0), 0};
        numbers[n] = number;
        ++n;
    }
    bool happened = false;
    // With no port open the poll is only the wait; a look without one is free.
    int ready = 0;
    if (n > 0 || timeoutMs > 0) ready = poll(n > 0 ? fds.data() : nullptr, n, timeoutMs);
    for (nfds_t i = 0; ready > 0 && i < n; ++i) {
        const short revents = fds[i].revents;
        if (revents == 0) continue;
        Port& p = g_ports[static_cast<std::size_t>(numbers[i])];
        if ((revents & POLLIN) != 0 && Fill(p) > 0) happened = true;
        if (p.fd >= 0 && (revents & kGone) != 0) {
            Lose(p);
            happened = true;
        }
    }
    if (RunCallbacks()) happened = true;
    return happened;
}

} // namespace

namespace engine::detail {

bool PumpPorts(int waitMs) { return ServicePorts(waitMs > 0 ? waitMs : 0); }

void CloseAllPorts() {
    for (Port& p : g_ports) {
        CloseSlot(p);
    }
}

} // namespace engine::detail

int OpenComConfig(int portNumber, const char* deviceName, long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int outputQueueSize) {
    namespace com = engine::detail::com;
    if (portNumber < 1 || portNumber > kMaxPort) return kComInvalidPortNumber;
    if (!com::IsSupportedBaud(baudRate) || parity < 0 || parity > 4 || dataBits < 5 ||
        dataBits > 8 || stopBits < 1 || stopBits > 2 || inputQueueSize < 1 ||
        inputQueueSize > kMaxQueueSize || outputQueueSize < 1 || outputQueueSize > kMaxQueueSize) {
        return kComInvalidParameter;
    }
    Port& p = g_ports[static_cast<std::size_t>(portNumber)];
    CloseSlot(p); // reopening starts afresh; also forgets a lost device

    const std::string device = (deviceName != nullptr && deviceName[0] == '/')
                                   ? std::string(deviceName)
                                   : com::DevicePath(portNumber);
    if (device.empty()) return kComNoSerialPort;
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return com::OpenErrorFor(errno);
    if (!isatty(fd)) {
        close(fd);
        return kComNoSerialPort;
    }
    if (const int err = com::ConfigureLine(fd, baudRate, parity, dataBits, stopBits); err != 0) {
        close(fd);
        return err;
    }
    // Whatever the device held from before this opening is not ours.
    tcflush(fd, TCIOFLUSH);
    p.fd = fd;
    p.in.Reset(static_cast<std::size_t>(inputQueueSize));
    return 0;
}

int CloseCom(int portNumber) {
    if (portNumber < 1 || portNumber > kMaxPort) return kComInvalidPortNumber;
    Port& p = g_ports[static_cast<std::size_t>(portNumber)];
    if (p.lost) {
        ResetSlot(p);
        return 0;
    }
    if (p.fd < 0) return kComPortNotOpen;
    CloseSlot(p);
    return 0;
}

int SetComTime(int portNumber, double timeoutSeconds) {
    Port* p = nullptr;
    if (const int err = Lookup(portNumber, &p); err != 0) return err;
    if (!(timeoutSeconds >= 0) || !std::isfinite(timeoutSeconds)) return kComInvalidParameter;
    p->timeLimit = timeoutSeconds;
    return 0;
}

int SetCTSMode(int portNumber, int mode) {
    Port* p = nullptr;
    if (const int err = Lookup(portNumber, &p); err != 0) return err;
    if (mode != 0 && mode != 1) return kComInvalidParameter;
    return engine::detail::com::SetHardwareHandshake(p->fd, mode == 1);
}

int ComWrt(int portNumber, const char* buffer, int count) {
    Port* p = nullptr;
    if (const int err = Lookup(portNumber, &p); err != 0) return err;
    if (count < 0 || (count > 0 && buffer == nullptr)) return kComInvalidParameter;
    const double deadline = Timer() + p->timeLimit;
    int written = 0;
    while (written < count && p->fd >= 0) {
        const ssize_t r = write(p->fd, buffer + written, static_cast<std::size_t>(count - written));
        if (r > 0) {
            written += static_cast<int>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int waitMs = MsUntil(deadline);
            if (waitMs == 0) break;
            pollfd f{p->fd, POLLOUT, 0};
            if (poll(&f, 1, waitMs) > 0 && (f.revents & kGone) != 0) Lose(*p);
            continue;
        }
        Lose(*p);
    }
    if (written > 0) p->txPending = true;
    if (written == count) return written;
    if (written == 0) return p->lost ? kComIoError : kComTimeout;
    return written; // part went out before the time limit or a hang-up
}

int ComRd(int portNumber, char* buffer, int count) {
    Port* p = nullptr;
    if (const int err = Lookup(portNumber, &p); err != 0) return err;
    if (count < 0 || (count > 0 && buffer == nullptr)) return kComInvalidParameter;
    auto* out = reinterpret_cast<unsigned char*>(buffer);
    const auto want = static_cast<std::size_t>(count);
    std::size_t got = p->in.Pop(out, want);
    if (got < want) {
        Fill(*p);
        got += p->in.Pop(out + got, want - got);
    }
    const double deadline = Timer() + p->timeLimit;
    while (got < want && p->fd >= 0) {
        const int waitMs = MsUntil(deadline);
        if (waitMs == 0) break;
        pollfd f{p->fd, POLLIN, 0};
        if (poll(&f, 1, waitMs) <= 0) continue;
        if ((f.revents & POLLIN) != 0) Fill(*p);
        if (p->fd >= 0 && (f.revents & kGone) != 0) Lose(*p);
        got += p->in.Pop(out + got, want - got);
    }
    if (got == 0 && p->lost) return kComIoError;
    return static_cast<int>(got);
}

int FlushInQ(int portNumber) {
    Port* p = nullptr;
    if (const int err = Lookup(portNumber, &p); err != 0) return err;
    p->in.Clear();
    tcflush(p->fd, TCIFLUSH);
    // Bytes can be on their way between the driver's buffers while it
    // flushes; read off whatever is there now.
    unsigned char sink[4096];
    std::size_t drained = 0;
    while (drained < kMaxFlushDrain) {
        const ssize_t r = read(p->fd, sink, sizeof sink);
        if (r > 0) {
            drained += static_cast<std::size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        Lose(*p);
        return kComIoError;
    }
    p->notifyArmed = false;
    p->charSeen = false;
    p->anySeen = false;
    return 0;
}

int FlushOutQ(int portNumber) {
    Port* p = nullptr;
    if (const int err = Lookup(portNumber, &p); err != 0) return err;
    tcflush(p->fd, TCOFLUSH);
    return 0;
}

int GetInQLen(int portNumber) {
    Port* p = nullptr;
    if (const int err = Lookup(portNumber, &p); err != 0) return err;
    Fill(*p);
    if (p->lost) return kComIoError;
    return static_cast<int>(p->in.Size());
}

int GetComPortDevice(int portNumber, char* device, std::size_t size) {
    if (device != nullptr && size > 0) device[0] = '\0';
    if (portNumber < 1 || portNumber > kMaxPort) return kComInvalidPortNumber;
    if (device == nullptr || size == 0) return kComInvalidParameter;
    // A port without a device (no variable, beyond the table) gives "".
    const std::string path = engine::detail::com::DevicePath(portNumber);
    if (path.size() >= size) return kComInvalidParameter;
    path.copy(device, path.size());
    device[path.size()] = '\0';
    return 0;
}

int InstallComCallback(int portNumber, int eventMask, int notifyCount, int eventCharacter,
                       ComCallbackPtr callbackFunction, void* callbackData) {
    Port* p = nullptr;
    if (const int err = Lookup(portNumber, &p); err != 0) return err;
    const int mask = eventMask & kKnownEvents;
    if (mask == 0 || callbackFunction == nullptr) {
        p->fn = nullptr;
        p->data = nullptr;
        p->mask = 0;
        return 0;
    }
    if ((mask & kComEventNotify) != 0 &&
        (notifyCount < 1 || static_cast<std::size_t>(notifyCount) > p->in.Size() + p->in.Room())) {
        return kComInvalidParameter;
    }
    if ((mask & kComEventChar) != 0 && (eventCharacter < 0 || eventCharacter > 255)) {
        return kComInvalidParameter;
    }
    p->fn = callbackFunction;
    p->data = callbackData;
    p->mask = mask;
    p->notifyCount = notifyCount;
    p->eventChar = eventCharacter & 0xFF;
    // A queue that already holds the notify count raises the event at the
    // next turn of the loop; earlier characters do not.
    p->notifyArmed = true;
    p->charSeen = false;
    p->anySeen = false;
    return 0;
}

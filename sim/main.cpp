// tavrik-sim: a Tavrik CCD line sensor on a pseudo-terminal. It answers the
// sensor's requests with the sensor's replies, paced like the real 19200 baud
// line, and takes commands on standard input to move the object or to make
// faults. Run with --help for the options.
#include "eeprom_file.h"
#include "faults.h"
#include "frame.h"
#include "line.h"
#include "models.h"
#include "pty.h"
#include "sensor.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

using namespace tavrik::sim;

namespace {

// A request that stops arriving half-way is dropped after this pause, so that
// the next whole request is read from its own start.
constexpr std::int64_t kPartialRequestNs = 200'000'000;
// The line closes (hang-up fault) this long after the last reply has gone
// out: closing the device drops what the program has not read yet.
constexpr std::int64_t kHangupGraceNs = 100'000'000;
// An object that does not fit well into the beam is replaced by one of half
// the beam's width when no size is given.
constexpr double kDefaultObjectUm = 7960.0;

// Command-line settings. An unset optional keeps the chosen model's own value in BuildModel;
// faults are kept as text, checked while parsing options and parsed again when Start installs
// them.
struct Options {
    std::string sensor{kDefaultSensor};
    std::optional<long> ccdType, pixels, resolution, subpixels, fullScale, board, firstPixel,
        lastPixel, firmware;
    std::optional<double> rangeUm, objectUm, positionUm;
    double noise = 1.0;
    unsigned long long seed = 1;
    double latencyMs = 1.0;
    bool paced = true;
    bool exitOnEof = false;
    std::string eepromFile, logFile, linkPath;
    std::vector<std::string> faults;
};

// CLOCK_MONOTONIC in nanoseconds, the clock the timerfd uses too, so Line deadlines can be armed
// as absolute times without conversion.
std::int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void PrintHelp() {
    // The format string takes one %s for the default model, so every literal percent sign in it is
    // written %%.
    std::printf(
        "Usage: tavrik-sim [options]\n"
        "\n"
        "Simulates a Tavrik CCD line sensor on a pseudo-terminal. The first line on standard\n"
        "output is \"PTY <device>\"; point the program's COM port at that device (for example\n"
        "TAVRIK_COM1=<device>).\n"
        "\n"
        "Sensor:\n"
        "  --sensor NAME        sensor model (default %s; table below)\n"
        "  --ccdtype N  --pixels N  --resolution N  --subpixels N  --fullscale N  --board N\n"
        "  --first-pixel N  --last-pixel N  --firmware N\n"
        "                       override one field of the model's hardware record (0..65535)\n"
        "  --range-um X         width of the beam in micrometres (sets the micrometres per\n"
        "                       sub-pixel: range / sub-pixels)\n"
        "  --eeprom FILE        keep the EEPROM in FILE (16 numbers, one per line): loaded at\n"
        "                       start (factory set-up when FILE does not exist), rewritten on\n"
        "                       every EEPROM write (command 3). RAM starts as a copy of it.\n"
        "\n"
        "Object in the beam:\n"
        "  --object-um X        size in micrometres (default 7960, or half the beam when 7960\n"
        "                       is more than 80%% of it); 0 = no object\n"
        "  --position-um X      centre in micrometres from the start of the line (default: the\n"
        "                       middle of the beam)\n"
        "  --noise F            amount of noise and slow drift (default 1; 0 = every reply\n"
        "                       repeatable)\n"
        "  --seed N             seed of the noise (default 1)\n"
        "\n"
        "Line:\n"
        "  --latency-ms X       the sensor's processing time before a reply (default 1)\n"
        "  --no-pacing          send replies at once instead of at 1920 bytes/s; without it a\n"
        "                       reply starts after the request's own 36 bytes have crossed\n"
        "                       the line (18.75 ms) and the latency, and each byte leaves at its\n"
        "                       19200 baud 8N1 deadline\n"
        "  --fault FAULT        start with a fault (repeatable; syntax below)\n"
        "  --log FILE           write each request received as one line of 36 hex bytes\n"
        "  --link PATH          make PATH a symbolic link to the device (removed on exit and\n"
        "                       on a hang-up)\n"
        "  --exit-on-eof        end when standard input ends (default: keep running)\n"
        "  --help               this text\n"
        "\n"
        "Commands on standard input, one per line, each answered \"ok\" or \"error <why>\":\n"
        "  object UM            object size in micrometres\n"
        "  position UM          object centre in micrometres\n"
        "  in0 N                value of input 0 reported in run mode\n"
        "  fault FAULT          add a fault\n"
        "  fault clear          remove every fault\n"
        "  quit                 end the simulator\n"
        "\n"
        "Faults: KIND[=ARG][@CODE][xCOUNT]\n"
        "  noreply              no reply\n"
        "  delay=MS             reply MS milliseconds later\n"
        "  badsync              reply frame with sync word 0x00AB\n"
        "  badecho              reply frame echoing the code plus one\n"
        "  short / long         reply one byte short (35-byte frame) / one byte 0x00 long\n"
        "  garbage              three stray bytes (E5 3C FF) before the reply\n"
        "  fw71 / fw73          firmware text of 71 / 73 bytes\n"
        "  block-short          video blocks (commands 9 and 11) one byte short\n"
        "  hangup-after=N       close the line after N more requests, 100 ms after their\n"
        "                       replies have gone out; the program's port then sees a\n"
        "                       hang-up, the simulator stays until quit or SIGTERM\n"
        "  @CODE                only replies to requests with this command code, e.g. noreply@8\n"
        "  xCOUNT               only the next COUNT replies it applies to, e.g. noreply@5x1\n"
        "\n"
        "Replies: 36-byte frames (sync 0x00AA, echoed code, 16 words) to 2, 4, 5, 6, 8, 10,\n"
        "11 (reset of the analog extremes: any payload that is not all zero) and 12; the\n"
        "firmware text (72 bytes) to 7; 64 video words to 9; 256 video words to 11 with an\n"
        "all-zero payload. Writes to RAM (1) and EEPROM (3) and unknown codes get no reply.\n"
        "  5   line check: the request's words come back\n"
        "  6   teach-in: set-point (RAM word 8) = the value measured now, when the edges that\n"
        "      the evaluation mode needs are found; reply: the RAM words\n"
        "  8   run mode (payload not used): Ledge, Redge, value, length low, length high,\n"
        "      set-point, upper tolerance, edge count, video level at window start and end,\n"
        "      lower tolerance, highest and lowest valid value since the last reset (reset:\n"
        "      0 and full scale - 1), in0\n"
        "  9/11 video: command 8 captures the line; a read-out that starts after the last\n"
        "      one was read completely (9 with flag 1, or 11) captures a new one\n"
        "  11  reset of the held extremes (payload not all zero): reply as for 8\n"
        "  12  word 0: 1 calibration mode on (width measured), 0 off, 2 words 1 and 2 become\n"
        "      the slope and offset words in RAM (calibration mode ends); reply: slope word,\n"
        "      offset word, calibration mode\n"
        "\n"
        "Sensor models (hardware record; range = beam width):\n"
        "  name     type pixels  res board fullscale subpix first  last   fw  range/mm\n",
        std::string(kDefaultSensor).c_str());
    // One table row per model; the beam width is held in micrometres and shown in millimetres.
    for (const SensorModel& m : SensorModels())
        std::printf("  %-8s %4u %6u %4u %5u %9u %6u %5u %5u %4u %9.2f\n", m.name.c_str(),
                    unsigned{m.ccdType}, unsigned{m.pixels}, unsigned{m.resolution},
                    unsigned{m.board}, unsigned{m.fullScale}, unsigned{m.subpixels},
                    unsigned{m.firstPixel}, unsigned{m.lastPixel}, unsigned{m.firmware},
                    m.rangeUm / 1000.0);
    std::printf(
        "\n"
        "Factory EEPROM (and RAM at power-on): power 500, rs232Mode 0, threshold 512 (128\n"
        "with 8-bit video, firmware 220 and later), anaMode 0, polarity 1, eMode 1 (right\n"
        "edge), window 1 .. sub-pixels, set-point full scale / 2, tolerances full scale x\n"
        "100 / 1024, opMode 0, eHardware 1, slope = micrometres per sub-pixel x 1024 (x 512\n"
        "for type 104), offset word 30000, average 0.\n"
        "\n"
        "Measurement: edges where the video crosses the threshold inside the window (edcnt 2;\n"
        "1 or 0 when an edge is outside it); measured value by eMode: 0 left edge, 1 right\n"
        "edge, 2 width, 3 centre; width in calibration mode. Length = slope / 1024 (512) x\n"
        "value + offset word - 30000, at least 0. Video: 10-bit (0..1023), 8-bit (0..255)\n"
        "from firmware 220 on; sample k at sub-pixel k x ceil(sub-pixels / 256).\n");
}

bool ParseLong(const std::string& s, long lo, long hi, long& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    // errno is cleared first so an out-of-range strtol result shows as ERANGE; an empty string,
    // trailing characters or a value outside lo..hi fail. strtol skips leading blanks and takes a
    // sign, so ' 7' gives 7 and '-1' fails only on the range.
    if (s.empty() || *end != '\0' || errno != 0 || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool ParseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // isfinite rejects 'inf' and 'nan', which strtod accepts.
    if (s.empty() || *end != '\0' || errno != 0 || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Returns 0 to go on, 1 after --help, 2 on a usage error.
int ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        // Only arguments starting with '--' are split at '=', so '--seed=5' carries its value
        // inline while '-h' never does.
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        // Takes the inline value when there is one, else consumes the next argument; false when
        // the list ends first.
        auto next = [&](std::string& v) {
            if (hasValue) {
                v = value;
                return true;
            }
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        // Every usage error prints the option and the reason and becomes exit status 2.
        auto fail = [&](const char* why) {
            std::fprintf(stderr, "tavrik-sim: %s: %s (see --help)\n", arg.c_str(), why);
            return 2;
        };
        // Overrides of the hardware record must fit a 16-bit word.
        auto word = [&](std::optional<long>& field) {
            std::string v;
            long n = 0;
            if (!next(v) || !ParseLong(v, 0, 65535, n)) return false;
            field = n;
            return true;
        };
        auto real = [&](std::optional<double>& field) {
            std::string v;
            double d = 0;
            if (!next(v) || !ParseDouble(v, d)) return false;
            field = d;
            return true;
        };

        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 1;
        }
        if (arg == "--no-pacing") {
            o.paced = false;
        } else if (arg == "--exit-on-eof") {
            o.exitOnEof = true;
        } else if (arg == "--sensor") {
            if (!next(o.sensor)) return fail("needs a model name");
            if (FindSensorModel(o.sensor) == nullptr) return fail("unknown sensor model");
        } else if (arg == "--ccdtype") {
            if (!word(o.ccdType)) return fail("needs a number 0..65535");
        } else if (arg == "--pixels") {
            if (!word(o.pixels)) return fail("needs a number 0..65535");
        } else if (arg == "--resolution") {
            if (!word(o.resolution)) return fail("needs a number 0..65535");
        } else if (arg == "--subpixels") {
            if (!word(o.subpixels)) return fail("needs a number 0..65535");
        } else if (arg == "--fullscale") {
            if (!word(o.fullScale)) return fail("needs a number 0..65535");
        } else if (arg == "--board") {
            if (!word(o.board)) return fail("needs a number 0..65535");
        } else if (arg == "--first-pixel") {
            if (!word(o.firstPixel)) return fail("needs a number 0..65535");
        } else if (arg == "--last-pixel") {
            if (!word(o.lastPixel)) return fail("needs a number 0..65535");
        } else if (arg == "--firmware") {
            if (!word(o.firmware)) return fail("needs a number 0..65535");
        } else if (arg == "--range-um") {
            if (!real(o.rangeUm) || *o.rangeUm <= 0) return fail("needs a width above 0");
        } else if (arg == "--object-um") {
            if (!real(o.objectUm) || *o.objectUm < 0) return fail("needs a size of 0 or more");
        } else if (arg == "--position-um") {
            if (!real(o.positionUm)) return fail("needs a number");
        } else if (arg == "--noise") {
            std::optional<double> n;
            if (!real(n) || *n < 0) return fail("needs a factor of 0 or more");
            o.noise = *n;
        } else if (arg == "--seed") {
            std::string v;
            long s = 0;
            if (!next(v) || !ParseLong(v, 0, 2147483647L, s)) return fail("needs a number");
            o.seed = static_cast<unsigned long long>(s);
        } else if (arg == "--latency-ms") {
            std::optional<double> n;
            if (!real(n) || *n < 0 || *n > 60000) return fail("needs 0 to 60000 milliseconds");
            o.latencyMs = *n;
        } else if (arg == "--eeprom") {
            if (!next(o.eepromFile) || o.eepromFile.empty()) return fail("needs a file");
        } else if (arg == "--log") {
            if (!next(o.logFile) || o.logFile.empty()) return fail("needs a file");
        } else if (arg == "--link") {
            if (!next(o.linkPath) || o.linkPath.empty()) return fail("needs a path");
        } else if (arg == "--fault") {
            std::string text, error;
            if (!next(text)) return fail("needs a fault");
            // The fault is parsed here only to report errors before start-up; Start parses the
            // kept text again.
            if (!ParseFault(text, error)) return fail(error.c_str());
            o.faults.push_back(text);
        } else {
            return fail("unknown option");
        }
    }
    return 0;
}

SensorModel BuildModel(const Options& o) {
    SensorModel m = *FindSensorModel(o.sensor);
    // The values were range-checked to 0..65535 in ParseOptions, so the narrowing cast leaves them
    // unchanged.
    auto apply = [](const std::optional<long>& v, std::uint16_t& field) {
        if (v) field = static_cast<std::uint16_t>(*v);
    };
    apply(o.ccdType, m.ccdType);
    apply(o.pixels, m.pixels);
    apply(o.resolution, m.resolution);
    apply(o.subpixels, m.subpixels);
    apply(o.fullScale, m.fullScale);
    apply(o.board, m.board);
    apply(o.firstPixel, m.firstPixel);
    apply(o.lastPixel, m.lastPixel);
    apply(o.firmware, m.firmware);
    if (o.rangeUm) m.rangeUm = *o.rangeUm;
    return m;
}

void Answer(const std::string& text) {
    // stdout is flushed after each answer, since a driver reading it through a pipe would
    // otherwise wait on a full buffer.
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class Simulator {
  public:
    Simulator(const Options& o, const SensorModel& model, const Words& eeprom)
        : opts_(o), sensor_(model, eeprom, o.noise, o.seed), line_(o.paced) {
        const double range = model.rangeUm;
        // The size is chosen by whether --object-um was given, not by its value, so --object-um 0
        // means no object. Otherwise 7960 um is used when it is at most 80% of the beam: a 10000
        // um beam gets 7960 (limit 8000), a 9000 um beam gets 4500 (limit 7200).
        sensor_.SetObject(o.objectUm                        ? *o.objectUm
                          : kDefaultObjectUm <= 0.8 * range ? kDefaultObjectUm
                                                            : range / 2.0);
        // Without --position-um the Sensor keeps its own starting position.
        if (o.positionUm) sensor_.SetPosition(*o.positionUm);
    }

    int Run();

  private:
    bool Start();
    void ReadLine();
    void FrameRequests();
    void HandleRequest(const std::uint8_t* bytes, std::int64_t receivedNs);
    void ReadCommands();
    void Command(const std::string& text);
    void AddFault(const std::string& text);
    void HangUp();
    void ArmTimer();

    Options opts_;
    Sensor sensor_;
    Line line_;
    FaultSet faults_;
    Pty pty_;
    bool linked_ = false;
    // Descriptors made in Start; Run polls them at the fixed indexes 0 and 1.
    int signalFd_ = -1;
    int timerFd_ = -1;
    bool stdinOpen_ = true;
    bool running_ = true;
    bool closing_ = false; // the line closes after the queued replies
    std::FILE* log_ = nullptr;
    std::int64_t startNs_ = 0;

    // Bytes received and not yet framed, each with the time at which it has
    // fully crossed the line.
    std::vector<std::uint8_t> inBytes_;
    std::vector<std::int64_t> inTimes_;
    // Time of the last read from the line; a request still incomplete kPartialRequestNs after it
    // is dropped.
    std::int64_t lastInputNs_ = 0;
    // Standard-input text after the last newline, waiting for the rest of its line.
    std::string commandBuf_;
};

bool Simulator::Start() {
    // startNs_ is the zero of the time handed to the sensor, so the sensor's time starts at
    // start-up.
    startNs_ = NowNs();
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGHUP);
    // The signals are blocked before signalfd is made, so they wait on the descriptor for poll
    // instead of ending the process by their default action. SIGPIPE is ignored so that a write
    // that would raise it returns an error instead.
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    signalFd_ = signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
    timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (signalFd_ < 0 || timerFd_ < 0) {
        std::fprintf(stderr, "tavrik-sim: %s\n", std::strerror(errno));
        return false;
    }

    if (!opts_.logFile.empty()) {
        log_ = std::fopen(opts_.logFile.c_str(), "w");
        if (log_ == nullptr) {
            std::fprintf(stderr, "tavrik-sim: %s: %s\n", opts_.logFile.c_str(),
                         std::strerror(errno));
            return false;
        }
    }

    std::string error;
    if (!OpenPty(pty_, error)) {
        std::fprintf(stderr, "tavrik-sim: %s\n", error.c_str());
        return false;
    }
    if (!opts_.linkPath.empty()) {
        if (!MakeLink(opts_.linkPath, pty_.slavePath, error)) {
            std::fprintf(stderr, "tavrik-sim: %s\n", error.c_str());
            return false;
        }
        linked_ = true;
    }
    // Faults are installed after the device exists; a hangup-after=0 among them queues an
    // immediate close.
    for (const std::string& text : opts_.faults)
        AddFault(text);

    // The PTY line is printed last, so a driver that reads it finds the device and any link
    // already in place.
    Answer("PTY " + pty_.slavePath);
    return true;
}

void Simulator::AddFault(const std::string& text) {
    std::string error;
    // Errors are ignored here because ParseOptions and Command check the text before it arrives.
    // closing_ keeps a second close from being queued.
    const auto fault = ParseFault(text, error);
    if (fault && faults_.Add(*fault) && !closing_) {
        line_.CloseAfterQueued(NowNs(), 0);
        closing_ = true;
    }
}

void Simulator::HangUp() {
    // A hang-up ends the device for good, and the simulator keeps running on standard input until
    // quit or a signal. Queued output and partial input belong to the closed line and are dropped.
    ClosePty(pty_);
    if (linked_) RemoveLink(opts_.linkPath, pty_.slavePath);
    linked_ = false;
    line_.Clear();
    inBytes_.clear();
    inTimes_.clear();
}

void Simulator::ArmTimer() {
    itimerspec when{};
    const std::int64_t wake = line_.NextWakeNs();
    // With nothing queued, the zeroed itimerspec disarms the timer; otherwise the first deadline
    // is set as an absolute CLOCK_MONOTONIC time.
    if (wake > 0) {
        when.it_value.tv_sec = wake / 1'000'000'000;
        when.it_value.tv_nsec = wake % 1'000'000'000;
    }
    timerfd_settime(timerFd_, wake > 0 ? TFD_TIMER_ABSTIME : 0, &when, nullptr);
}

void Simulator::ReadLine() {
    std::uint8_t buf[4096];
    for (;;) {
        const ssize_t n = read(pty_.master, buf, sizeof buf);
        if (n <= 0) return; // nothing more now (EAGAIN), or no reader
        const std::int64_t now = NowNs();
        lastInputNs_ = now;
        // Each byte has crossed the line one byte time after the one before.
        const std::int64_t lastDone = line_.Receive(now, static_cast<std::size_t>(n));
        for (ssize_t i = 0; i < n; ++i) {
            inBytes_.push_back(buf[i]);
            // Example, paced: three bytes read at once with lastDone L get L - WireNs(2), L -
            // WireNs(1) and L, about 521 us apart; unpaced they all get now.
            inTimes_.push_back(line_.paced() ? lastDone - WireNs(n - 1 - i) : now);
        }
        // Framing runs after every read, so a request is handled as soon as its last byte is in.
        FrameRequests();
    }
}

void Simulator::FrameRequests() {
    using tavrik::frame::kFrameBytes;
    std::size_t at = 0;
    for (;;) {
        // Skip to the next sync word 0x00 0x55; a lone 0x00 at the end may be
        // the first half of one.
        std::size_t sync = at;
        while (sync + 1 < inBytes_.size() &&
               !(inBytes_[sync] == 0x00 && inBytes_[sync + 1] == 0x55))
            ++sync;
        if (sync + 1 >= inBytes_.size()) {
            // Example: a buffer 12 34 00 keeps only the 00, which may start a sync word completed
            // by the next read; without a trailing 0x00 everything is dropped.
            at = (sync < inBytes_.size() && inBytes_[sync] == 0x00) ? sync : inBytes_.size();
            break;
        }
        at = sync;
        // A request whose sync word was found but whose bytes are not all in yet stays in the
        // buffer from its sync word on.
        if (inBytes_.size() - at < static_cast<std::size_t>(kFrameBytes)) break;
        // A request counts as received when its last byte has crossed the line, which sets the
        // earliest start of its reply. Scanning resumes just past the frame, so 00 55 inside its
        // payload is never taken for a sync word.
        HandleRequest(inBytes_.data() + at, inTimes_[at + kFrameBytes - 1]);
        at += kFrameBytes;
    }
    // Everything before at has been handled or skipped; the times are trimmed alongside so they
    // stay parallel to the bytes.
    inBytes_.erase(inBytes_.begin(), inBytes_.begin() + static_cast<std::ptrdiff_t>(at));
    inTimes_.erase(inTimes_.begin(), inTimes_.begin() + static_cast<std::ptrdiff_t>(at));
}

void Simulator::HandleRequest(const std::uint8_t* bytes, std::int64_t receivedNs) {
    using namespace tavrik;
    if (closing_) return; // the sensor is going away; it takes no more requests

    // The request is logged before it is decoded, so requests that get no reply appear too.
    if (log_ != nullptr) {
        for (int i = 0; i < frame::kFrameBytes; ++i)
            std::fprintf(log_, i == 0 ? "%02X" : " %02X", bytes[i]);
        std::fputc('\n', log_);
        std::fflush(log_);
    }

    frame::Header header;
    frame::DecodeHeader(bytes, frame::kFrameBytes, header);
    Words payload{};
    frame::DecodePayload(bytes, frame::kFrameBytes, payload.data(), kParamWords);

    // The sensor is given seconds since start-up, taken from the time the request finished
    // arriving.
    const double nowSeconds = static_cast<double>(receivedNs - startNs_) / 1e9;
    Reply reply = sensor_.Handle(header.code, payload, nowSeconds);
    // The file is rewritten on each EEPROM write; a failed save is only reported, and the sensor
    // keeps the new words in memory.
    if (reply.eepromWritten && !opts_.eepromFile.empty()) {
        std::string error;
        if (!SaveEeprom(opts_.eepromFile, sensor_.eeprom(), error))
            std::fprintf(stderr, "tavrik-sim: EEPROM not saved: %s\n", error.c_str());
    }

    // Faults act after the sensor has handled the request, so even with the reply dropped the
    // request still takes effect, for example an EEPROM write.
    const FaultEffect effect = faults_.Apply(header.code, reply.kind, reply.bytes);
    // Example: latency 1 ms with a delay=50 fault gives readyNs = receivedNs + 51,000,000;
    // Line::Send then waits further while earlier replies still occupy the line.
    const auto readyNs =
        receivedNs + static_cast<std::int64_t>((opts_.latencyMs + effect.extraDelayMs) * 1e6);
    if (effect.send && reply.kind != ReplyKind::None) line_.Send(std::move(reply.bytes), readyNs);
    // Every request counts, including writes that get no reply; the close comes kHangupGraceNs
    // after the last queued reply has gone out.
    if (faults_.CountRequest()) {
        line_.CloseAfterQueued(readyNs, kHangupGraceNs);
        closing_ = true;
    }
}

void Simulator::ReadCommands() {
    char buf[1024];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    // EAGAIN and EINTR leave stdin open; end of file or any other error stops it being polled.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        stdinOpen_ = false;
        if (opts_.exitOnEof) running_ = false;
        return;
    }
    // Bytes after the last newline stay in commandBuf_ for the next read.
    commandBuf_.append(buf, static_cast<std::size_t>(n));
    std::size_t nl;
    while ((nl = commandBuf_.find('\n')) != std::string::npos) {
        std::string text = commandBuf_.substr(0, nl);
        commandBuf_.erase(0, nl + 1);
        Command(text);
        // After quit, the remaining lines of this read are not run.
        if (!running_) return;
    }
    // A line of more than 4096 bytes with no newline is discarded with one error answer.
    if (commandBuf_.size() > 4096) {
        commandBuf_.clear();
        Answer("error command line too long");
    }
}

void Simulator::Command(const std::string& text) {
    // Split into the command word and the rest, without surrounding blanks.
    auto trim = [](std::string s) {
        // Carriage returns are trimmed too, so lines ending in CRLF work.
        const auto b = s.find_first_not_of(" \t\r");
        if (b == std::string::npos) return std::string();
        const auto e = s.find_last_not_of(" \t\r");
        return s.substr(b, e - b + 1);
    };
    const std::string line = trim(text);
    // Blank lines get no answer; every other line gets exactly one, the error paths returning
    // before the final ok.
    if (line.empty()) return;
    const auto sp = line.find_first_of(" \t");
    const std::string word = line.substr(0, sp);
    const std::string rest = sp == std::string::npos ? std::string() : trim(line.substr(sp));

    double value = 0;
    long n = 0;
    if (word == "object") {
        if (!ParseDouble(rest, value) || value < 0)
            return Answer("error object needs a size in um");
        sensor_.SetObject(value);
    } else if (word == "position") {
        if (!ParseDouble(rest, value)) return Answer("error position needs a number in um");
        sensor_.SetPosition(value);
    } else if (word == "in0") {
        if (!ParseLong(rest, 0, 65535, n)) return Answer("error in0 needs a number 0..65535");
        sensor_.SetIn0(static_cast<std::uint16_t>(n));
    } else if (word == "fault") {
        // Clearing faults does not cancel a close already queued on the line.
        if (rest == "clear") {
            faults_.Clear();
        } else {
            std::string error;
            // Parsed here for the error text; AddFault parses the same text again.
            if (!ParseFault(rest, error)) return Answer("error " + error);
            AddFault(rest);
        }
    } else if (word == "quit") {
        running_ = false;
    } else {
        return Answer("error unknown command '" + word + "'");
    }
    Answer("ok");
}

int Simulator::Run() {
    if (!Start()) return 1;
    while (running_) {
        // The timer is re-armed on every pass because Send, Pump and HangUp change the next
        // deadline.
        ArmTimer();
        pollfd fds[4];
        int nfds = 0;
        fds[nfds++] = {signalFd_, POLLIN, 0};
        fds[nfds++] = {timerFd_, POLLIN, 0};
        // The line and stdin take the next free slots only while they are open, and their indexes
        // are kept for the checks after poll.
        const int lineIndex = pty_.master >= 0 ? nfds : -1;
        if (lineIndex >= 0) fds[nfds++] = {pty_.master, POLLIN, 0};
        const int stdinIndex = stdinOpen_ ? nfds : -1;
        if (stdinIndex >= 0) fds[nfds++] = {STDIN_FILENO, POLLIN, 0};

        int timeoutMs = -1;
        // poll waits with no timeout unless a partial request is pending; then it wakes in time to
        // drop it. The +1 rounds up, so 150,000,000 ns left waits 151 ms rather than waking a
        // little early.
        if (!inBytes_.empty()) {
            const std::int64_t left = lastInputNs_ + kPartialRequestNs - NowNs();
            timeoutMs = left <= 0 ? 0 : static_cast<int>(left / 1'000'000 + 1);
        }
        if (poll(fds, static_cast<nfds_t>(nfds), timeoutMs) < 0 && errno != EINTR) {
            std::fprintf(stderr, "tavrik-sim: poll: %s\n", std::strerror(errno));
            return 1;
        }
        // A pending signal ends the loop, and the cleanup below still runs.
        if (fds[0].revents & POLLIN) break; // SIGTERM, SIGINT or SIGHUP
        if (fds[1].revents & POLLIN) {
            std::uint64_t expirations;
            // Reading the expiration count clears the timer's readiness; otherwise poll would
            // return at once on every pass.
            [[maybe_unused]] ssize_t r = read(timerFd_, &expirations, sizeof expirations);
        }
        if (lineIndex >= 0 && (fds[lineIndex].revents & POLLIN)) ReadLine();
        // POLLHUP and POLLERR are taken too, so a closed stdin reaches the end-of-file path in
        // ReadCommands.
        if (stdinIndex >= 0 && (fds[stdinIndex].revents & (POLLIN | POLLHUP | POLLERR)))
            ReadCommands();

        const std::int64_t now = NowNs();
        // A request that has stalled for kPartialRequestNs is dropped whole, so the next request
        // is framed from its own sync word.
        if (!inBytes_.empty() && now - lastInputNs_ >= kPartialRequestNs) {
            inBytes_.clear();
            inTimes_.clear();
        }
        // Pump runs on every pass, whatever woke poll, and hands over each byte whose deadline has
        // passed.
        const bool close = line_.Pump(now, [&](const std::uint8_t* data, std::size_t size) {
            // The sensor's UART does not wait: what the port cannot take now
            // is lost, as on a real line whose receiver overflows.
            if (pty_.master >= 0) {
                [[maybe_unused]] const ssize_t written = write(pty_.master, data, size);
            }
        });
        // The queued close comes due only after the replies queued before it have gone out.
        if (close) HangUp();
    }
    if (linked_) RemoveLink(opts_.linkPath, pty_.slavePath);
    ClosePty(pty_);
    if (log_ != nullptr) std::fclose(log_);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options opts;
    // ParseOptions gives 1 after --help, which exits with 0, and 2 on a usage error.
    if (const int r = ParseOptions(argc, argv, opts); r != 0) return r == 1 ? 0 : 2;

    const SensorModel model = BuildModel(opts);
    // An override can set either field to 0; such a model is rejected before anything is opened.
    if (model.subpixels == 0 || model.pixels == 0) {
        std::fprintf(stderr, "tavrik-sim: pixels and sub-pixels must be at least 1\n");
        return 2;
    }

    // The factory set-up is the starting value; an existing file replaces it, a missing file keeps
    // it, and a file with bad contents ends the program with status 1.
    Words eeprom = model.FactoryEeprom();
    if (!opts.eepromFile.empty()) {
        std::string error;
        if (LoadEeprom(opts.eepromFile, eeprom, error) == EepromLoad::Bad) {
            std::fprintf(stderr, "tavrik-sim: %s\n", error.c_str());
            return 1;
        }
    }

    Simulator sim(opts, model, eeprom);
    // Run returns 1 when start-up or poll fails, else 0 after quit, end of input with
    // --exit-on-eof, or a signal.
    return sim.Run();
}

// Timing of the serial line at 19200 baud, 8N1: ten bit times per byte, so
// 1920 bytes a second. Every byte has a deadline on the monotonic clock,
// counted from the start of its reply, so a late write never delays the
// bytes after it. Times are nanoseconds of CLOCK_MONOTONIC.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace tavrik::sim {

constexpr std::int64_t kBaud = 19200;
constexpr std::int64_t kBitsPerByte = 10; // start bit, 8 data bits, stop bit

// Time that count bytes take on the line.
constexpr std::int64_t WireNs(std::int64_t count) {
    return count * kBitsPerByte * 1'000'000'000 / kBaud;
}

class Line {
  public:
    explicit Line(bool paced) : paced_(paced) {}
    bool paced() const { return paced_; }

    // Bytes from the program arrive at nowNs; they take their wire time, one
    // after the other behind the bytes still on the line. Returns the time
    // at which the last of them has been received.
    std::int64_t Receive(std::int64_t nowNs, std::size_t count);

    // Queues a reply that is ready to go at readyNs; it starts when the line
    // is free.
    void Send(std::vector<std::uint8_t> bytes, std::int64_t readyNs);
    // Queues the closing of the line, graceNs after everything queued so far
    // has gone out (and not before readyNs).
    void CloseAfterQueued(std::int64_t readyNs, std::int64_t graceNs);

    // Time of the next write to be made, or -1 when nothing is queued.
    // Writes go out in chunks of up to kChunk bytes; the last byte of a reply
    // always gets its own deadline.
    std::int64_t NextWakeNs() const;

    // Hands every byte whose deadline has passed to write (in order).
    // Returns true when the queued close is due.
    template <typename WriteFn> bool Pump(std::int64_t nowNs, WriteFn&& write);

    void Clear() { queue_.clear(); }

  private:
    struct Segment {
        std::vector<std::uint8_t> bytes;
        std::int64_t startNs = 0;
        std::size_t sent = 0;
        bool close = false;
    };
    static constexpr std::size_t kChunk = 4;

    std::int64_t DeadlineNs(const Segment& s, std::size_t index) const {
        return paced_ ? s.startNs + WireNs(static_cast<std::int64_t>(index) + 1) : s.startNs;
    }

    bool paced_;
    std::int64_t inFreeNs_ = 0;  // the program's bytes are on the line until then
    std::int64_t outFreeNs_ = 0; // the sensor's bytes are on the line until then
    std::deque<Segment> queue_;
};

template <typename WriteFn> bool Line::Pump(std::int64_t nowNs, WriteFn&& write) {
    while (!queue_.empty()) {
        Segment& s = queue_.front();
        if (s.close) {
            if (s.startNs > nowNs) return false;
            queue_.pop_front();
            return true;
        }
        std::size_t due = s.sent;
        while (due < s.bytes.size() && DeadlineNs(s, due) <= nowNs)
            ++due;
        if (due > s.sent) {
            write(s.bytes.data() + s.sent, due - s.sent);
            s.sent = due;
        }
        if (s.sent < s.bytes.size()) return false;
        queue_.pop_front();
    }
    return false;
}

} // namespace tavrik::sim

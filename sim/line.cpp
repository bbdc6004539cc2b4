/*
 * Schedules the simulated serial line. Receive advances the inbound busy time, Send and
 * CloseAfterQueued queue segments behind the outbound busy time, and NextWakeNs tells the caller
 * when Pump next has bytes due.
 */
#include "line.h"

#include <algorithm>

namespace tavrik::sim {

std::int64_t Line::Receive(std::int64_t nowNs, std::size_t count) {
    if (!paced_) return nowNs;
    // Example: 36 bytes arriving on an idle line finish WireNs(36) = 18,750,000 ns later.
    inFreeNs_ = std::max(inFreeNs_, nowNs) + WireNs(static_cast<std::int64_t>(count));
    return inFreeNs_;
}

void Line::Send(std::vector<std::uint8_t> bytes, std::int64_t readyNs) {
    if (bytes.empty()) return;
    Segment s;
    s.startNs = std::max(readyNs, outFreeNs_);
    outFreeNs_ = paced_ ? s.startNs + WireNs(static_cast<std::int64_t>(bytes.size())) : s.startNs;
    s.bytes = std::move(bytes);
    queue_.push_back(std::move(s));
}

void Line::CloseAfterQueued(std::int64_t readyNs, std::int64_t graceNs) {
    Segment s;
    s.close = true;
    s.startNs = std::max(readyNs, outFreeNs_) + graceNs;
    outFreeNs_ = s.startNs;
    queue_.push_back(std::move(s));
}

std::int64_t Line::NextWakeNs() const {
    if (queue_.empty()) return -1;
    const Segment& s = queue_.front();
    if (s.close) return s.startNs;
    // Example: a fresh 36-byte reply first wakes at startNs + WireNs(4), about 2.08 ms after its
    // start.
    const std::size_t last = std::min(s.sent + kChunk - 1, s.bytes.size() - 1);
    return DeadlineNs(s, last);
}

} // namespace tavrik::sim

// Faults the simulated sensor can be told to make, to try the program's
// handling of a bad line.
//
// Syntax: KIND[=ARG][@CODE][xCOUNT]
//   KIND      noreply | delay=MS | badsync | badecho | short | long | garbage
//             | fw71 | fw73 | block-short | hangup-after=N
//   @CODE     only replies to requests with this command code
//   xCOUNT    only the next COUNT replies it applies to, then it is gone
// Without @CODE a fault applies to every reply it can change; without xCOUNT
// it stays until "fault clear".
#pragma once

#include "sensor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik::sim {

enum class FaultKind {
    NoReply,     // no reply at all
    Delay,       // reply ARG milliseconds later
    BadSync,     // frame sync word 0x00AB instead of 0x00AA
    BadEcho,     // frame echoes the code plus one
    Short,       // last byte of the reply missing
    Long,        // one byte 0x00 more after the reply
    Garbage,     // three stray bytes before the reply
    HangupAfter, // the line is closed after ARG more requests
};

struct Fault {
    FaultKind kind = FaultKind::NoReply;
    int arg = 0;
    int code = -1;          // command code it is limited to, -1 for any
    bool videoOnly = false; // only video blocks (block-short)
    int count = -1;         // replies left, -1 for no limit
};

// Parses one fault; on failure returns nothing and says why in error.
std::optional<Fault> ParseFault(std::string_view text, std::string& error);

// What the active faults did to one reply.
struct FaultEffect {
    bool send = true;          // false: the reply is dropped
    double extraDelayMs = 0.0; // added before the reply starts
};

class FaultSet {
  public:
    // Adds a fault. Returns true for hangup-after=0, which is not kept: the
    // line is to be closed now.
    bool Add(const Fault& f);
    void Clear() { faults_.clear(); }
    bool Empty() const { return faults_.empty(); }

    // Applies the faults that fit this reply to its bytes, using up one of
    // each one's count. A reply of kind None is left alone.
    FaultEffect Apply(std::uint16_t code, ReplyKind kind, std::vector<std::uint8_t>& bytes);

    // Counts one received request against hangup-after faults. Returns true
    // when the line is to be closed after this request's reply.
    bool CountRequest();

  private:
    std::vector<Fault> faults_;
};

} // namespace tavrik::sim

/*
 * Parses fault texts into Fault records and applies the stored ones to the sensor's replies.
 * ParseFault looks the kind name up in a fixed table, which can also fix a command code or a
 * video-only limit, then reads the optional =ARG, @CODE and xCOUNT parts in that order. FaultSet
 * keeps the parsed faults in a vector. Apply changes one reply's bytes and timing and uses up
 * counts, while CountRequest ticks the hangup-after faults, which Apply never touches. Spent
 * faults are erased by the call that spends them.
 */
#include "faults.h"

#include <algorithm>
#include <cctype>

namespace tavrik::sim {

namespace {

// Reads a decimal number of at most 9 digits at s[pos]; advances pos.
bool ReadNumber(std::string_view s, std::size_t& pos, long& value) {
    std::size_t start = pos;
    value = 0;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) && pos - start < 9) {
        value = value * 10 + (s[pos] - '0');
        ++pos;
    }
    // Fails when no digit was read or a tenth digit follows, so '1234567890' is rejected rather
    // than read as 123456789; nine digits keep the value below 1e9, inside int.
    return pos > start && (pos == s.size() || !std::isdigit(static_cast<unsigned char>(s[pos])));
}

// One row of the name table: the name as typed, the FaultKind it makes and whether it needs =ARG.
struct KindName {
    std::string_view name;
    FaultKind kind;
    bool takesArg;
    int code;       // fixed code of an alias, else -1
    bool videoOnly; // alias limited to video blocks
};

// fw71 and fw73 are short and long limited to command code 7, whose reply is the 72-byte firmware
// text, giving 71 and 73 bytes; block-short is short limited to video replies.
constexpr KindName kKinds[] = {
    {"noreply", FaultKind::NoReply, false, -1, false},
    {"delay", FaultKind::Delay, true, -1, false},
    {"badsync", FaultKind::BadSync, false, -1, false},
    {"badecho", FaultKind::BadEcho, false, -1, false},
    {"short", FaultKind::Short, false, -1, false},
    {"long", FaultKind::Long, false, -1, false},
    {"garbage", FaultKind::Garbage, false, -1, false},
    {"fw71", FaultKind::Short, false, 7, false},
    {"fw73", FaultKind::Long, false, 7, false},
    {"block-short", FaultKind::Short, false, -1, true},
    {"hangup-after", FaultKind::HangupAfter, true, -1, false},
};

} // namespace

std::optional<Fault> ParseFault(std::string_view text, std::string& error) {
    std::size_t pos = 0;
    // The kind name runs up to the first '=', '@' or 'x', so no name in kKinds may contain those
    // characters.
    while (pos < text.size() && text[pos] != '=' && text[pos] != '@' && text[pos] != 'x')
        ++pos;
    const std::string_view name = text.substr(0, pos);
    const auto* k = std::find_if(std::begin(kKinds), std::end(kKinds),
                                 [&](const KindName& kn) { return kn.name == name; });
    if (k == std::end(kKinds)) {
        error = "unknown fault '" + std::string(name) + "'";
        return std::nullopt;
    }
    Fault f;
    f.kind = k->kind;
    f.code = k->code;
    f.videoOnly = k->videoOnly;

    long value = 0;
    // Example: 'delay=20@8x3' gives Delay, arg 20, code 8, count 3. The parts must come in this
    // order: 'delay@8=20' fails, because '=' is looked for only right after the name.
    if (pos < text.size() && text[pos] == '=') {
        ++pos;
        if (!k->takesArg || !ReadNumber(text, pos, value)) {
            error = k->takesArg ? "'" + std::string(name) + "' needs =NUMBER"
                                : "'" + std::string(name) + "' takes no =value";
            return std::nullopt;
        }
        // ARG has no bound besides the nine digits of ReadNumber.
        f.arg = static_cast<int>(value);
    } else if (k->takesArg) {
        error = "'" + std::string(name) + "' needs =NUMBER";
        return std::nullopt;
    }
    if (pos < text.size() && text[pos] == '@') {
        ++pos;
        // Aliases already fix their code or reply kind, and hangup-after counts requests rather
        // than replies, so none of them takes @CODE.
        if (k->code >= 0 || k->videoOnly || f.kind == FaultKind::HangupAfter) {
            error = "'" + std::string(name) + "' takes no @CODE";
            return std::nullopt;
        }
        if (!ReadNumber(text, pos, value) || value > 65535) {
            error = "@ needs a command code 0 to 65535";
            return std::nullopt;
        }
        f.code = static_cast<int>(value);
    }
    if (pos < text.size() && text[pos] == 'x') {
        ++pos;
        // hangup-after is counted down through its ARG, not through count.
        if (f.kind == FaultKind::HangupAfter) {
            error = "'hangup-after' takes no xCOUNT";
            return std::nullopt;
        }
        if (!ReadNumber(text, pos, value) || value < 1) {
            error = "x needs a count of 1 or more";
            return std::nullopt;
        }
        f.count = static_cast<int>(value);
    }
    // Example: 'noreply@5junk' reads code 5 and stops at 'j', which is not 'x', so the rest is
    // reported.
    if (pos != text.size()) {
        error = "unexpected '" + std::string(text.substr(pos)) + "' in fault";
        return std::nullopt;
    }
    return f;
}

// If hangup-after=0 were stored, CountRequest would only find it due after the next request;
// returning true lets the caller close at once instead.
bool FaultSet::Add(const Fault& f) {
    if (f.kind == FaultKind::HangupAfter && f.arg == 0) return true;
    faults_.push_back(f);
    return false;
}

FaultEffect FaultSet::Apply(std::uint16_t code, ReplyKind kind, std::vector<std::uint8_t>& bytes) {
    FaultEffect effect;
    // A reply of kind None uses up no counts, so xCOUNT counts only replies that are actually
    // built.
    if (kind == ReplyKind::None) return effect;

    auto fits = [&](const Fault& f) {
        if (f.count == 0) return false;
        if (f.code >= 0 && f.code != code) return false;
        if (f.videoOnly && kind != ReplyKind::Video) return false;
        switch (f.kind) {
        case FaultKind::BadSync:
        case FaultKind::BadEcho:
            // Only replies of kind Frame carry the sync and echo these two alter; other kinds are
            // left as they are.
            return kind == ReplyKind::Frame;
        case FaultKind::HangupAfter:
            return false;
        default:
            return true;
        }
    };
    // A count of -1 means no limit and is never decremented.
    auto use = [](Fault& f) {
        if (f.count > 0) --f.count;
    };
    auto prune = [&] {
        faults_.erase(std::remove_if(faults_.begin(), faults_.end(),
                                     [](const Fault& f) { return f.count == 0; }),
                      faults_.end());
    };

    // A dropped reply is not changed otherwise; the other faults wait for
    // the next one.
    for (Fault& f : faults_) {
        // Only the first fitting noreply is used up; a second fitting one keeps its count for a
        // later reply.
        if (f.kind == FaultKind::NoReply && fits(f)) {
            use(f);
            effect.send = false;
            prune();
            return effect;
        }
    }
    // Header changes first, then length changes, stray bytes last, so that
    // the faults combine as their names say.
    const FaultKind order[] = {FaultKind::Delay, FaultKind::BadSync, FaultKind::BadEcho,
                               FaultKind::Short, FaultKind::Long,    FaultKind::Garbage};
    for (FaultKind kindOfFault : order) {
        for (Fault& f : faults_) {
            // Every fitting fault of the kind is applied, so two 'short' faults drop two bytes and
            // two delays add up.
            if (f.kind != kindOfFault || !fits(f)) continue;
            use(f);
            switch (f.kind) {
            case FaultKind::Delay:
                effect.extraDelayMs += f.arg;
                break;
            case FaultKind::BadSync:
                // The sync word is stored high byte first in bytes 0 and 1, so replacing the low
                // byte turns 0x00AA into 0x00AB.
                if (bytes.size() >= 2) bytes[1] = 0xAB;
                break;
            case FaultKind::BadEcho:
                if (bytes.size() >= 4) {
                    // The echo is stored high byte first in bytes 2 and 3; code 65535 wraps to 0.
                    // Garbage runs later, so these indexes still point into the reply's own
                    // header.
                    const std::uint16_t echo = static_cast<std::uint16_t>(code + 1);
                    bytes[2] = static_cast<std::uint8_t>(echo >> 8);
                    bytes[3] = static_cast<std::uint8_t>(echo & 0xFF);
                }
                break;
            case FaultKind::Short:
                // Garbage is inserted at the front only afterwards, so the byte removed is the
                // reply's own last byte; with short and long both active, the last byte becomes
                // 0x00 and the length stays.
                if (!bytes.empty()) bytes.pop_back();
                break;
            case FaultKind::Long:
                bytes.push_back(0x00);
                break;
            case FaultKind::Garbage:
                bytes.insert(bytes.begin(), {0xE5, 0x3C, 0xFF});
                break;
            default:
                break;
            }
        }
    }
    prune();
    return effect;
}

bool FaultSet::CountRequest() {
    bool due = false;
    for (Fault& f : faults_) {
        if (f.kind != FaultKind::HangupAfter) continue;
        // Example: hangup-after=2 reaches 1 on the next request and 0 on the one after, which is
        // then due.
        if (--f.arg <= 0) due = true;
    }
    // Expired hangup faults are removed so that each one closes the line only once.
    faults_.erase(std::remove_if(faults_.begin(), faults_.end(),
                                 [](const Fault& f) {
                                     return f.kind == FaultKind::HangupAfter && f.arg <= 0;
                                 }),
                  faults_.end());
    return due;
}

} // namespace tavrik::sim

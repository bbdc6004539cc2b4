/*
 * Starts the program against a noise-free simulator exported as COM1 and reads the simulator's
 * request log back once the line is quiet. Start must run before any other helper, because they
 * all use sim. ActAfterReplies shares three globals with CountingReceive. It installs that
 * callback in place of the program's own, which still handles every event, and lets a test act
 * after an exact number of replies.
 */
#include "live_fixture.h"

#include <chrono>
#include <thread>

namespace live {

// Frames shorter than four bytes give -1; otherwise bytes 2 and 3 form the code high byte first,
// so 00 08 gives 8.
int Code(const Bytes& frame) { return frame.size() >= 4 ? frame[2] * 256 + frame[3] : -1; }

std::vector<std::uint16_t> Payload(const Bytes& frame) { return tavrik::test::PayloadWords(frame); }

void Live::Start(const std::vector<std::string>& simArgs) {
    std::vector<std::string> args = {"--noise", "0"};
    args.insert(args.end(), simArgs.begin(), simArgs.end());
    sim = std::make_unique<tavrik::test::SimProcess>(args);
    sim->ExportAsCom(1);
    ASSERT_NO_FATAL_FAILURE(tavrik::test::StartProgram());
    ASSERT_STRNE(szStatus, "Timeout-RS-232...") << "the simulator did not answer the line check";
    ASSERT_STREQ(Text(pHandle, PANEL_TEXTStatus).c_str(), szStatus);
}

void Live::TearDown() {
    engine::ResetForTests();
    sim.reset();
}

std::size_t Live::RequestCount() {
    // A request written just now may still be on its way to the log.
    std::size_t n = sim->Requests().size();
    // Polls every 25 ms for at most 20 rounds, about half a second, and stops once the count has
    // held still after at least four waits.
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        const std::size_t again = sim->Requests().size();
        if (again == n && i >= 3) break;
        n = again;
    }
    return n;
}

std::vector<Bytes> Live::RequestsSince(std::size_t from) {
    RequestCount();
    std::vector<Bytes> all = sim->Requests();
    // A start at or past the end gives an empty list rather than an iterator beyond end().
    if (from >= all.size()) return {};
    return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
}

void Live::DeliverUserEvents() {
    for (int i = 0; i < 100 && engine::UserEventsPending(); ++i)
        ProcessSystemEvents();
}

namespace {

int gReplies = 0;
int gActAt = 0;
void (*gAction)() = nullptr;

// Every event goes to the program's handler first, so replies are decoded as usual; only notify
// events are counted, and the action runs only when the count equals gActAt exactly.
void CountingReceive(int port, int mask, void* data) {
    RX_Receive_Function(port, mask, data);
    if ((mask & kComEventNotify) == 0) return;
    ++gReplies;
    if (gReplies == gActAt && gAction) gAction();
}

} // namespace

void ActAfterReplies(int n, void (*action)()) {
    gReplies = 0;
    gActAt = n;
    gAction = action;
    // 0x55: the request sync value, which the program gives as event character.
    InstallComCallback(com, eventMask, kFrameBytes, 0x55, CountingReceive, nullptr);
}

int RepliesSeen() { return gReplies; }

} // namespace live

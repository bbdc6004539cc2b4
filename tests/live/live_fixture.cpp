#include "live_fixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <variant>

namespace live {

int Code(const Bytes& frame) { return frame.size() >= 4 ? frame[2] * 256 + frame[3] : -1; }

std::vector<std::uint16_t> Payload(const Bytes& frame) { return tavrik::test::PayloadWords(frame); }

const engine::Control& Ctrl(int panel, int id) {
    const engine::Control* c = engine::FindControl(panel, id);
    EXPECT_NE(c, nullptr) << "control " << id;
    static const engine::Control none;
    return c ? *c : none;
}

double Number(int panel, int id) {
    const engine::Value& v = Ctrl(panel, id).value;
    if (auto* u = std::get_if<std::uint16_t>(&v)) return *u;
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* f = std::get_if<float>(&v)) return *f;
    ADD_FAILURE() << "control " << id << " holds no number";
    return -1;
}

std::string Text(int panel, int id) {
    const engine::Value& v = Ctrl(panel, id).value;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    ADD_FAILURE() << "control " << id << " holds no text";
    return {};
}

bool Dimmed(int id) { return Ctrl(pHandle, id).dimmed; }

void Live::Start(const std::vector<std::string>& simArgs) {
    std::vector<std::string> args = {"--noise", "0"};
    args.insert(args.end(), simArgs.begin(), simArgs.end());
    sim = std::make_unique<tavrik::test::SimProcess>(args);
    sim->ExportAsCom(1);
    setenv("TAVRIK_HEADLESS", "1", 1);
    engine::InitHeadless();
    char arg0[] = "tavrik-scope";
    char* argv[] = {arg0, nullptr};
    ASSERT_EQ(StartUp(argv), 0);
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

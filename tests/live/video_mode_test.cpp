// Video mode end to end: the request sequence of a pass by board type, the
// drawing, the time-out without a sensor, and a stop that only counts as a
// mouse press.
#include "live_fixture.h"

#include <algorithm>
#include <thread>

namespace live {
namespace {

struct BoardCase {
    const char* sensor;
    int board;
    bool fourBlocks;
};

void PrintTo(const BoardCase& c, std::ostream* os) {
    *os << "sensor " << c.sensor << ", board " << c.board;
}

class VideoBoards : public Live, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(VideoBoards, OnePassReadsTheLineAsTheBoardTypeAsks) {
    const BoardCase& c = GetParam();
    Start({"--sensor", c.sensor});
    ASSERT_EQ(pcbtype, c.board);
    SetCtrlVal(pHandle, PANEL_RBTFile, 1);
    SetCtrlVal(pHandle, PANEL_RBTRam, 0);
    target = DATFILE;
    const std::size_t before = RequestCount();

    // Stop pressed while the first reply is awaited: that pass still
    // completes, then video mode ends.
    ASSERT_TRUE(engine::UserClick(pHandle, PANEL_BTNVideo));
    ASSERT_TRUE(engine::UserMousePress(pHandle, PANEL_BTNStop));
    DeliverUserEvents();

    const auto sent = RequestsSince(before);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(Code(sent[0]), 8);
    if (c.fourBlocks) {
        ASSERT_EQ(sent.size(), 5u);
        const std::uint16_t first[] = {0, 64, 128, 192};
        const std::uint16_t last[] = {0, 0, 0, 1};
        for (int b = 0; b < 4; ++b) {
            const auto& r = sent[static_cast<std::size_t>(b) + 1];
            EXPECT_EQ(Code(r), 9) << "block " << b;
            const auto w = Payload(r);
            ASSERT_EQ(w.size(), 16u);
            EXPECT_EQ(w[0], first[b]) << "block " << b;
            EXPECT_EQ(w[1], last[b]) << "block " << b;
            EXPECT_TRUE(std::all_of(w.begin() + 2, w.end(), [](auto v) { return v == 0; }));
        }
        EXPECT_STREQ(szStatus, "Data[64] block received!");
    } else {
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(Code(sent[1]), 11);
        const auto w = Payload(sent[1]);
        EXPECT_TRUE(std::all_of(w.begin(), w.end(), [](auto v) { return v == 0; }));
        EXPECT_STREQ(szStatus, "Data[256] block received!");
    }

    // Drawn: signal and threshold over the sub-pixel positions, x axis over
    // the sensor's pixels, the bar graph from the reply.
    const auto& video = Ctrl(pHandle, PANEL_GRAPHVideo);
    EXPECT_TRUE(video.visible);
    EXPECT_FALSE(Ctrl(pHandle, PANEL_CHARTRaw).visible);
    EXPECT_EQ(video.xAxis.mode, kScaleManual);
    EXPECT_DOUBLE_EQ(video.xAxis.min, 1.0);
    EXPECT_DOUBLE_EQ(video.xAxis.max, ccdpixE);
    ASSERT_EQ(video.plots.size(), 2u);
    EXPECT_EQ(video.plots[0].color, 0xFF0000);
    EXPECT_EQ(video.plots[1].color, 0x008000);
    ASSERT_EQ(video.plots[0].y.size(), 256u);
    for (int i = 0; i < 256; i += 17) {
        EXPECT_EQ(video.plots[0].y[static_cast<std::size_t>(i)], adcbuf[i]) << i;
        EXPECT_EQ(video.plots[0].x[static_cast<std::size_t>(i)], xArray8[i]) << i;
    }
    EXPECT_GT(*std::max_element(adcbuf, adcbuf + 256), vThd); // the lit part of the line
    EXPECT_LT(*std::min_element(adcbuf, adcbuf + 256), vThd); // and the shadow
    EXPECT_EQ(Num(pHandle, PANEL_NUMRedge), Redge);
    EXPECT_GT(Redge, 0);

    EXPECT_EQ(target, RAM);
    EXPECT_EQ(Num(pHandle, PANEL_RBTRam), 1);
    EXPECT_EQ(Num(pHandle, PANEL_RBTFile), 0);
    EXPECT_FALSE(Dimmed(pHandle, PANEL_LiveLockA));
    EXPECT_FALSE(Dimmed(pHandle, PANEL_LiveLockB));
    EXPECT_FALSE(Dimmed(pHandle, PANEL_LiveRelease));

    // The receive callback is back: a fetch works.
    PushGET(RAM);
    EXPECT_STREQ(szStatus, "Parameter-frame received! - Line Ok!");
}

INSTANTIATE_TEST_SUITE_P(
    BoardTypes, VideoBoards,
    ::testing::Values(BoardCase{"1-78", 0, true}, BoardCase{"2-750", 100, true},
                      BoardCase{"2-250", 200, false}, BoardCase{"4", 400, false}),
    [](const auto& info) { return "Board" + std::to_string(info.param.board); });

class VideoMode : public Live {};

TEST_F(VideoMode, WithoutAReplyOnePassEndsInTheTimeOutText) {
    Start();
    ASSERT_TRUE(sim->Ok("fault noreply@8"));
    const std::size_t before = RequestCount();
    const double t0 = Timer();
    ASSERT_TRUE(engine::UserClick(pHandle, PANEL_BTNVideo));
    DeliverUserEvents();
    const double took = Timer() - t0;

    EXPECT_GT(took, 1.5);
    EXPECT_LT(took, 3.0);
    EXPECT_EQ(Text(pHandle, PANEL_TEXTStatus), "Timeout RS232-Line!");
    EXPECT_EQ(stop_flag, 1);
    const auto sent = RequestsSince(before);
    ASSERT_EQ(sent.size(), 1u); // no video block asked for
    EXPECT_EQ(Code(sent[0]), 8);
    EXPECT_FALSE(Dimmed(pHandle, PANEL_LiveLockA));
    EXPECT_FALSE(Dimmed(pHandle, PANEL_LiveLockB));
    EXPECT_FALSE(Dimmed(pHandle, PANEL_LiveRelease));

    ASSERT_TRUE(sim->Ok("fault clear"));
    PushGET(RAM);
    EXPECT_STREQ(szStatus, "Parameter-frame received! - Line Ok!");
}

TEST_F(VideoMode, KeyboardActivationOfStopDoesNotStopIt) {
    Start();
    const std::size_t before = RequestCount();
    ASSERT_TRUE(engine::UserClick(pHandle, PANEL_BTNVideo));
    ASSERT_TRUE(engine::UserKeyActivate(pHandle, PANEL_BTNStop));
    // The sensor falls silent after a while, which ends video mode.
    std::thread silence([s = sim.get()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        s->Ok("fault noreply@8");
    });
    DeliverUserEvents();
    silence.join();

    EXPECT_EQ(Text(pHandle, PANEL_TEXTStatus), "Timeout RS232-Line!");
    const auto sent = RequestsSince(before);
    const auto passes =
        std::count_if(sent.begin(), sent.end(), [](const Bytes& r) { return Code(r) == 8; });
    EXPECT_GE(passes, 2); // board type 0: about 2.6 passes a second
}

} // namespace
} // namespace live

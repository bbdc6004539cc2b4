// The simulated beam: edges, measured value and length follow the object,
// the evaluation mode, the window and the threshold, and the video line shows
// the same shadow that the edges report.
#include "sim_line.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace tavrik::test;

namespace {

// Fields taken from the 16 payload words of a command 8 reply. umValue joins word 3 (low half) and
// word 4 (high half) into 32 bits.
struct RunReply {
    std::uint16_t ledge, redge, mvalue, edcnt, mvstart, mvend;
    std::uint32_t umValue;
};

// Sends command 8 and copies words 0, 1, 2, 7, 8 and 9. The length is word 3 + 65536 × word 4, so
// words 3 = 100 and 4 = 2 give 131172. A short or missing reply records a failure and returns all
// zeros, so the caller's checks fail instead of reading past the vector.
RunReply AskRun(SimLine& s) {
    const auto w = s.AskWords(8);
    EXPECT_EQ(w.size(), 16u);
    if (w.size() != 16u) return {};
    return {w[0], w[1], w[2], w[7], w[8], w[9], w[3] + 65536u * w[4]};
}

// Writes RAM words through a read-modify-write with commands 2 and 1; the
// read-back also shows that the write got no reply.
void SetRam(SimLine& s, std::initializer_list<std::pair<int, std::uint16_t>> changes) {
    // Read-modify-write: words not named in changes keep the values the sensor reports now.
    Words16 ram = s.Ram();
    for (const auto& [index, value] : changes)
        ram[index] = value;
    // An ASSERT inside a void helper ends only this helper, so the calling test goes on after a
    // failure here.
    ASSERT_TRUE(s.port.Write(RequestFrame(1, ram)));
    ASSERT_EQ(s.Ram(), ram);
}

// Four command 9 requests of 128 bytes (64 words) each, starting at words 0, 64, 128 and 192,
// together give the 256 words of a command 11 read-out. The second payload word is 1 only for the
// last block, as in the protocol table's {192, 1} case.
std::vector<std::uint16_t> VideoByBlocks(SimLine& s) {
    std::vector<std::uint16_t> video;
    for (std::uint16_t start : {0, 64, 128, 192}) {
        const auto block =
            BlockWords(s.Ask(9, {start, start == 192 ? std::uint16_t{1} : std::uint16_t{0}}, 128));
        EXPECT_EQ(block.size(), 64u);
        video.insert(video.end(), block.begin(), block.end());
    }
    return video;
}

// Runs once for each model of the hardware record table, plus the unknown one.
TEST(SimMeasurement, VideoShadowLiesBetweenTheEdgesOnEveryModel) {
    for (const char* sensor : {"1-30", "1-78", "2-750", "2-350", "2-250", "3", "4", "101", "102",
                               "103", "104", "unknown"}) {
        SCOPED_TRACE(sensor);
        SimLine s(Steady({"--sensor", sensor}));
        const auto record = s.AskWords(10);
        ASSERT_EQ(record.size(), 16u);
        // These record positions match the override test, where --pixels lands in word 1,
        // --subpixels in word 5 and --firmware in word 8.
        const int pixels = record[1], subpixels = record[5], firmware = record[8];
        // Full scale of a video sample. Firmware 210 (1-30) allows up to 1023; firmware 230 (104)
        // allows up to 255.
        const int yFull = firmware >= 220 ? 255 : 1023;
        // RAM word 2 is the threshold, the same word the window test sets.
        const int threshold = s.Ram()[2];
        const RunReply run = AskRun(s);
        ASSERT_EQ(run.edcnt, 2);
        ASSERT_LT(run.ledge, run.redge);

        const auto video = BlockWords(s.Ask(11, {}, 512));
        ASSERT_EQ(video.size(), 256u);
        // Sample k shows sub-pixel k * step; two pixels from an edge the
        // flank has settled.
        const int step = std::max(1, (subpixels + 255) / 256);
        // Two pixels in sub-pixel units, plus one. 1-78: 2 × 1024 / 1024 + 1 = 3. 101: 2 × 512 /
        // 256 + 1 = 5.
        const int margin = 2 * subpixels / pixels + 1;
        int dark = 0, bright = 0;
        for (int k = 0; k < 256; ++k) {
            const int x = k * step;
            SCOPED_TRACE("sample " + std::to_string(k));
            EXPECT_LE(video[k], yFull);
            if (x > subpixels) {
                EXPECT_EQ(video[k], 0) << "past the end of the line";
            } else if (x > run.ledge + margin && x < run.redge - margin) {
                EXPECT_LT(video[k], threshold);
                ++dark;
            } else if (x < run.ledge - margin || x > run.redge + margin) {
                EXPECT_GT(video[k], threshold);
                ++bright;
            }
        }
        // More than 10 samples on each side ensures that both the shadow and the light were
        // actually sampled, not just the flanks.
        EXPECT_GT(dark, 10);
        EXPECT_GT(bright, 10);
    }
}

// Each read-out follows its own command 8. With Steady() there is no noise, so both captures must
// be equal word for word.
TEST(SimMeasurement, BlockReadOutAndWholeLineShowTheSameCapture) {
    SimLine s;
    AskRun(s);
    const auto blocks = VideoByBlocks(s);
    AskRun(s);
    const auto whole = BlockWords(s.Ask(11, {}, 512));
    EXPECT_EQ(blocks, whole);
    // A block beyond the line reads zeros.
    EXPECT_EQ(BlockWords(s.Ask(9, {250, 1}, 128)), [&] {
        std::vector<std::uint16_t> tail(whole.begin() + 250, whole.end());
        tail.resize(64, 0);
        return tail;
    }());
}

TEST(SimMeasurement, VideoFollowsTheObjectBetweenReadOuts) {
    SimLine s;
    AskRun(s);
    const auto before = VideoByBlocks(s);
    // Changes the object over the simulator's control channel, not over the sensor line.
    ASSERT_TRUE(s.sim.Ok("object 1000"));
    const auto after = VideoByBlocks(s); // no command 8 between: a new capture anyway
    EXPECT_NE(before, after);
}

struct ModeCase {
    std::uint16_t mode;
    int mvalue; // expected, from the edges 256 and 513
};

// Edges 256.4 and 512.8 are reported as the nearest sub-pixels, 256 and 513.
TEST(SimMeasurement, MeasuredValueAndLengthFollowTheEvaluationMode) {
    // 1-78: 7.8 µm per sub-pixel; an object of 2000 µm centred at 3000 µm
    // shades 256.4 .. 512.8.
    SimLine s;
    ASSERT_TRUE(s.sim.Ok("object 2000"));
    ASSERT_TRUE(s.sim.Ok("position 3000"));
    const std::uint16_t slope = s.Ram()[12];
    ASSERT_EQ(slope, 7987); // 7.8 × 1024

    // 257 is 513 − 256. 384 is (256 + 513) / 2 with the half dropped.
    for (const ModeCase& c : {ModeCase{0, 256}, ModeCase{1, 513}, ModeCase{2, 257},
                              ModeCase{3, 384}, ModeCase{4, 257}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        SetRam(s, {{5, c.mode}});
        const RunReply run = AskRun(s);
        EXPECT_EQ(run.ledge, 256);
        EXPECT_EQ(run.redge, 513);
        EXPECT_EQ(run.edcnt, 2);
        EXPECT_EQ(run.mvalue, c.mvalue);
        // Mode 2 example: 7987 / 1024 × 257 = 2004.55, which rounds to 2005.
        EXPECT_EQ(run.umValue, std::lround(slope / 1024.0 * c.mvalue));
    }

    // Offset word 30000 + 500 adds 500 µm; a negative length reads 0.
    SetRam(s, {{5, 2}, {13, 30500}});
    EXPECT_EQ(AskRun(s).umValue, std::lround(slope / 1024.0 * 257) + 500);
    // Word 13 = 0 stands 30000 below the 30000 baseline, which outweighs the 2005 µm of width, so
    // the sum is negative.
    SetRam(s, {{13, 0}});
    EXPECT_EQ(AskRun(s).umValue, 0u);
    // Type 104 scales the slope word by 512; 63.5 µm per sub-pixel, shadow
    // 100 .. 200.
    SimLine wide(Steady({"--sensor", "104", "--object-um", "6350", "--position-um", "9525"}));
    SetRam(wide, {{5, 2}});
    const RunReply r104 = AskRun(wide);
    EXPECT_EQ(r104.mvalue, 100);
    EXPECT_EQ(r104.umValue, 6350u);
}

struct WindowCase {
    const char* what;
    std::uint16_t begin, end, threshold;
    std::uint16_t edcnt, ledge, redge;
    int startVsEnd; // sign of mvstart - mvend
};

// Window begin and end are RAM words 6 and 7, mode is word 5, threshold is word 2. All are
// rewritten for each case so that no case inherits from the one before.
TEST(SimMeasurement, EdgeCountDropsWhenAnEdgeLeavesTheWindow) {
    // Shadow from 256 to 513 (see above); bright 900, dark 100.
    const WindowCase cases[] = {
        {"whole line", 1, 1024, 512, 2, 256, 513, 0},
        {"left edge only", 1, 400, 512, 1, 256, 0, +1},
        {"right edge only", 400, 1024, 512, 1, 513, 0, -1},
        {"inside the shadow", 300, 450, 512, 0, 0, 0, 0},
        {"beside the shadow", 600, 1000, 512, 0, 0, 0, 0},
        {"empty window", 700, 600, 512, 0, 0, 0, 0},
        {"threshold above the light", 1, 1024, 950, 0, 0, 0, 0},
        {"threshold below the shadow", 1, 1024, 50, 0, 0, 0, 0},
    };
    SimLine s;
    ASSERT_TRUE(s.sim.Ok("object 2000"));
    ASSERT_TRUE(s.sim.Ok("position 3000"));
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetRam(s, {{2, c.threshold}, {5, 1}, {6, c.begin}, {7, c.end}});
        const RunReply run = AskRun(s);
        EXPECT_EQ(run.edcnt, c.edcnt);
        EXPECT_EQ(run.ledge, c.ledge);
        EXPECT_EQ(run.redge, c.redge);
        // A zero startVsEnd skips the order check of mvstart and mvend.
        if (c.startVsEnd > 0) {
            EXPECT_GT(run.mvstart, run.mvend);
        } else if (c.startVsEnd < 0) {
            EXPECT_LT(run.mvstart, run.mvend);
        }
        // Evaluation mode 1 needs the right edge.
        EXPECT_EQ(run.mvalue, c.redge != 0 ? c.redge : (c.startVsEnd < 0 ? c.ledge : 0));
    }
}

TEST(SimMeasurement, NoiseMovesTheValuesAndDriftStaysSmall) {
    // Built without Steady(), so pacing is off but noise 3 is active. The fixed seed makes the run
    // repeatable.
    SimLine s({"--no-pacing", "--noise", "3", "--seed", "7"});
    // Starting at the extremes of a 16-bit word ensures the first run sets both.
    int lowest = 65535, highest = 0;
    for (int i = 0; i < 40; ++i) {
        const RunReply run = AskRun(s);
        ASSERT_EQ(run.edcnt, 2);
        lowest = std::min<int>(lowest, run.mvalue);
        highest = std::max<int>(highest, run.mvalue);
    }
    EXPECT_GT(highest, lowest) << "the value jitters";
    EXPECT_LT(highest - lowest, 40) << "but stays near 768";
    // Integer midpoint of the spread seen over 40 runs.
    EXPECT_NEAR((highest + lowest) / 2, 768, 30);
}

} // namespace

// The link end to end against the sensor simulator on a pseudo-terminal:
// port errors, the line check, identification of every sensor model, the
// firmware text and the video blocks, with the exact requests from the
// simulator's log.
#include "link_fixture.h"
#include "sim_process.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using tavrik::test::Bytes;
using tavrik::test::SimProcess;

namespace {

// Marks a text column of IdentCase as "not to change": the test then expects the value it wrote
// itself before the query, such as "before 0" or "ON?".
constexpr const char* kUnchanged = nullptr;

// Reads bytes 2 and 3 of a frame, high byte first, as the request code; a frame starting 00 55 00
// 09 gives 9.
std::uint16_t Code(const Bytes& request) {
    return static_cast<std::uint16_t>(request[2] << 8 | request[3]);
}

// Lists the codes in the order the simulator logged the requests, so an expectation such as {5,
// 10, 2, 7} checks both which requests went out and their order.
std::vector<std::uint16_t> Codes(const std::vector<Bytes>& requests) {
    std::vector<std::uint16_t> codes;
    for (const Bytes& r : requests)
        codes.push_back(Code(r));
    return codes;
}

// Builds the exact frame expected for a code and sixteen payload words, for a byte-by-byte
// comparison with the simulator's log.
Bytes Request(std::uint16_t code, const std::array<std::uint16_t, 16>& words) {
    return tavrik::test::RequestFrame(code, words);
}

// The sixteen program variables in the order a request payload carries them; the values are read
// at the moment of the call.
std::array<std::uint16_t, 16> Variables() {
    return {power, rs232Mode, vThd,   anaMode,   polarity, eMode,     eBeg,    eEnd,
            tVal,  tTolUP,    opMode, eHardware, slope,    intersect, average, tTolLO};
}

// Copies the first sixteen words of pp as they stand now, so a logged request can be compared with
// what pp held when it was sent.
std::array<std::uint16_t, 16> Packet() {
    std::array<std::uint16_t, 16> w{};
    for (int i = 0; i < 16; ++i)
        w[static_cast<std::size_t>(i)] = pp[i];
    return w;
}

// The simulator for one test, its device exported as COM `com`.
class SimLinkTest : public LinkTest {
  protected:
    // emplace builds the simulator from this test's arguments and replaces any earlier one; its
    // device becomes COM `com`, so this runs before InitRS232 or OpenPort open that port.
    void StartSim(const std::vector<std::string>& args) {
        sim_.emplace(args);
        sim_->ExportAsCom(com);
    }
    // The base closes the port and resets the engine first; the simulator is destroyed only after
    // that, while its device still exists for the close.
    void TearDown() override {
        LinkTest::TearDown();
        sim_.reset();
    }
    // Dereferences sim_ unchecked, so it is only valid after StartSim.
    SimProcess& Sim() { return *sim_; }

  private:
    // Held in an optional so each test can construct it with its own arguments and the fixture can
    // destroy it at teardown.
    std::optional<SimProcess> sim_;
};

} // namespace

// ---------------------------------------------------------------------------
// Opening the port.

TEST_F(LinkTest, PortThatCannotBeOpenedShowsTheEnginesReasonAndNothingElseHappens) {
    // Each device path is paired with the status text the engine reports for it.
    const struct {
        const char* device;
        const char* text;
    } cases[] = {
        {"/nonexistent/ttyTavrik", "No serial port found"}, // no such device
        {"/dev/null", "No serial port found"},              // not a terminal
        {"/tmp", "Cannot open port"},                       // exists, cannot be had
    };
    // Each case points COM 1 at the device through TAVRIK_COM1. szStatus is set to "before" so the
    // comparison proves InitRS232 wrote the text.
    for (const auto& c : cases) {
        setenv("TAVRIK_COM1", c.device, 1);
        std::strcpy(szStatus, "before");
        InitRS232(1);
        EXPECT_STREQ(szStatus, c.text) << c.device;
        EXPECT_EQ(StatusBox(), c.text) << c.device;
        // A negative ret and a port that still reports kComPortNotOpen show the start-up went no
        // further than the failed open.
        EXPECT_LT(ret, 0);
        EXPECT_EQ(GetInQLen(1), kComPortNotOpen) << "the port stays closed";
    }
}

TEST_F(LinkTest, PortNumberOutsideTheEnginesRangeIsInvalid) {
    // Port 0 lies outside the engine's port numbers, so the open is refused before any device is
    // tried.
    InitRS232(0);
    EXPECT_EQ(StatusBox(), "Invalid port number");
}

// ---------------------------------------------------------------------------
// The start-up sequence.

TEST_F(SimLinkTest, StartUpChecksTheLineThenAsksHardwareParametersAndFirmwareInThatOrder) {
    StartSim({"--sensor", "1-78"});
    // Taken before start-up, so the expectations hold the variables as the first requests carried
    // them.
    const auto vars = Variables();

    InitRS232(com);

    const std::vector<Bytes> requests = Sim().Requests();
    // ASSERT rather than EXPECT, so the indexing of requests[0] to requests[3] below stays in
    // range.
    ASSERT_EQ(Codes(requests), (std::vector<std::uint16_t>{5, 10, 2, 7}));
    // Line check and parameter fetch carry the variables; the hardware query
    // carries pp as the line check left it (its sync word in word 0); the
    // firmware query carries pp as the parameter fetch left it.
    EXPECT_EQ(requests[0], Request(5, vars));
    auto afterLineCheck = vars;
    // The line check leaves its sync word 0x00AA in pp[0], and the hardware query sends pp as it
    // is.
    afterLineCheck[0] = 0x00AA;
    EXPECT_EQ(requests[1], Request(10, afterLineCheck));
    EXPECT_EQ(requests[2], Request(2, vars));
    // Packet() runs after start-up, when pp still holds what the parameter fetch left.
    EXPECT_EQ(requests[3], Request(7, Packet()));

    // Board type 0: one character in the low byte of each of 36 words.
    EXPECT_STREQ(szVersion, "V2.10 TAVRIK CCD-1 1024px");
    EXPECT_EQ(StatusBox(), "V2.10 TAVRIK CCD-1 1024px");
    // ret is the count of firmware bytes taken in, here the full 72.
    EXPECT_EQ(ret, 72);
    EXPECT_EQ(ccdtype, 1);
    EXPECT_EQ(target, RAM);
}

TEST_F(SimLinkTest, HardwareRecordFieldsLandInTheirGlobalsAndInPp) {
    // Each field gets a distinct value, so a record word stored in the wrong global shows.
    StartSim({"--sensor", "104", "--pixels", "2048", "--resolution", "4321", "--board", "300",
              "--fullscale", "12345", "--subpixels", "2560", "--first-pixel", "3", "--last-pixel",
              "2555", "--firmware", "777"});
    // The callback is on and the line is checked first, as at start-up, before the hardware query
    // runs on its own.
    OpenPort(true);
    ASSERT_EQ(CheckComLine(com), 1);

    EXPECT_EQ(GetHARDWAREInfo(), 1);

    EXPECT_EQ(ccdtype, 104);
    EXPECT_EQ(ccdmaxpixel, 2048);
    EXPECT_EQ(ccdresolution, 4321);
    EXPECT_EQ(pcbtype, 300);
    EXPECT_EQ(ccdmaxpixelX8, 12345);
    EXPECT_EQ(ccdsubpixel, 2560);
    EXPECT_EQ(ccdpixB, 3);
    EXPECT_EQ(ccdpixE, 2555);
    EXPECT_EQ(softversion, 777);
    // The record words in reply order; pp keeps them in the same places.
    const std::array<std::uint16_t, 9> record{104, 2048, 4321, 300, 12345, 2560, 3, 2555, 777};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(pp[i], record[static_cast<std::size_t>(i)]) << i;
    // With 2048 pixels and 2560 subpixels the step table gives steps of 8 and 10, so xArray[3] is
    // 24.0 and xArray8[3] is 30.0.
    for (int i = 0; i < kVideoSamples; ++i) {
        EXPECT_EQ(xArray[i], 8.0 * i);
        EXPECT_EQ(xArray8[i], 10.0 * i);
    }
    const auto& video = Ctrl(pHandle, PANEL_GRAPHVideo).xAxis;
    // The video graph's x axis is set manual, from 1 to the subpixel count.
    EXPECT_EQ(video.mode, kScaleManual);
    EXPECT_EQ(video.min, 1.0);
    EXPECT_EQ(video.max, 2560.0);
}

// ---------------------------------------------------------------------------
// Line check.

TEST_F(SimLinkTest, LineCheckWithoutReplyTimesOutAndNothingElseIsAsked) {
    // The simulator leaves request code 5 unanswered.
    StartSim({"--fault", "noreply@5"});
    const double start = Timer();
    InitRS232(com);
    const double took = Timer() - start;

    EXPECT_EQ(StatusBox(), "Timeout-RS-232...");
    EXPECT_EQ(ret, 0);
    // The wait must outlast TIMEOUT, but by less than a second, so it is the line check's own
    // limit that ended it.
    EXPECT_GT(took, TIMEOUT);
    EXPECT_LT(took, TIMEOUT + 1.0);
    // Only the line check reached the sensor, so a failed line check stops start-up there.
    EXPECT_EQ(Codes(Sim().Requests()), (std::vector<std::uint16_t>{5}));
    // The hardware popup keeps the text it had before any sensor was identified.
    EXPECT_EQ(HardwareLine(0), "(no sensor identified)");
}

TEST_F(SimLinkTest, LineCheckReplyWithWrongSyncIsAReadErrorAndNothingElseIsAsked) {
    // The simulator answers the line check with a wrong sync word.
    StartSim({"--fault", "badsync@5"});
    InitRS232(com);

    EXPECT_EQ(StatusBox(), "read error - not sync byte 0xAA!");
    // pp[0] keeps the word the reply carried, 0x00AB, where a good check would have put 0x00AA.
    EXPECT_EQ(pp[0], 0x00AB);
    EXPECT_EQ(Codes(Sim().Requests()), (std::vector<std::uint16_t>{5}));
}

TEST_F(SimLinkTest, LineCheckReplyJustInsideTheTimeLimitCounts) {
    // 1.3 s of sensor delay, plus the request and the reply on the line.
    StartSim({"--fault", "delay=1300@5"});
    OpenPort(true);

    EXPECT_EQ(CheckComLine(com), 1);
    // tdiff is above 1.3, so the measured wait took in the whole delay and still stayed inside the
    // limit.
    EXPECT_GT(tdiff, 1.3);
    EXPECT_EQ(StatusBox(), "Echo Check - Line Ok!");
}

// ---------------------------------------------------------------------------
// Hardware query.

TEST_F(SimLinkTest, HardwareRecordWithAWrongEchoOverwritesTheFieldsAndNothingElse) {
    // The hardware reply comes back with a wrong echo of code 10.
    StartSim({"--sensor", "104", "--fault", "badecho@10"});
    OpenPort(true);
    ASSERT_EQ(CheckComLine(com), 1);
    // These values would change on a full identification; keeping them shows where the query stops
    // after a wrong echo.
    const double x4 = xArray[4];
    pixE = 777;
    YAXISMAX = 999;

    EXPECT_EQ(GetHARDWAREInfo(), 0);

    EXPECT_EQ(ccdtype, 104);
    // The record fields are still stored: 1536 pixels for type 104, firmware 230.
    EXPECT_EQ(ccdmaxpixel, 1536);
    EXPECT_EQ(softversion, 230);
    EXPECT_EQ(pixE, 777);
    // YAXISMAX is reset to 1024 even on this failure, while pixE and xArray keep their earlier
    // values.
    EXPECT_EQ(YAXISMAX, 1024);
    EXPECT_EQ(xArray[4], x4);
    EXPECT_EQ(HardwareLine(0), "(no sensor identified)");
    EXPECT_EQ(Ctrl(pHandle, PANEL_SELOpMode).onText, "HI-GAIN");

    // At start-up the failure is reported and the sequence goes on.
    InitRS232(com);
    // The log holds the first 5 and 10 from above, then the full 5, 10, 2, 7: a failed hardware
    // query does not end start-up.
    EXPECT_EQ(Codes(Sim().Requests()), (std::vector<std::uint16_t>{5, 10, 5, 10, 2, 7}));
}

// ---------------------------------------------------------------------------
// Identification of every sensor model.

namespace {

// AnalogOn is the only board whose four analog controls end undimmed; AnalogOff is the only one
// that dims RS-232 mode again.
enum class Board { Other, AnalogOn, AnalogOff }; // board types other, 100, 400
// Shown means the length control ends visible and lower tolerance and RS-232 mode end undimmed;
// Untouched leaves them as the test set them.
enum class Length { Untouched, Shown };          // note a

// One row per simulated sensor, holding everything the identification test expects after the
// hardware query.
struct IdentCase {
    const char* name;
    std::vector<std::string> args;
    const char* line0; // kUnchanged: lines stay as they were
    const char* line1;
    const char* onText; // kUnchanged: switch texts stay as they were
    const char* offText;
    unsigned short pixB, pixE; // before: 7 and 777
    unsigned short yAxisMax;
    // The pixel count the test expects ccdmaxpixel to hold after the query.
    unsigned short maxpixel; // after the step table
    // The expected spacing of xArray and xArray8: entry i must equal i times the step.
    int pixelStep, subpixelStep;
    Board board;
    Length length;
    // The raw chart's y axis ends manual from 0 to maxpixel.
    bool rawChartNote; // note b
    // The op-mode switch is dimmed and lower tolerance becomes OFFSET-VALUE, limited to 950 to
    // 1000.
    bool offsetNote;   // note c
};

// Lets googletest print a failing case by its name instead of its raw bytes.
void PrintTo(const IdentCase& c, std::ostream* os) { *os << c.name; }

const char* const kHi = "HI-GAIN";
const char* const kLo = "LO-GAIN";
const char* const kAdc = "ADC-CNV";
const char* const kDig = "DIG-CMP";
const char* const kLine1024x25 = "CCD-SENSOR:1024 pixel; 25µm pixel-pitch;";

// A row expecting pixB 7 and pixE 777 expects the query to leave those as the test set them; in
// Type103OnBoard100 the record's last pixel, 2360, is multiplied by 8 to 18880.
const IdentCase kIdentCases[] = {
    {"Type1Resolution30",
     {"--sensor", "1-30"},
     "CCD-SENSOR:1024 pixel; 3.0µm res.;",
     "optical-lense, 3.0mm working range",
     kHi,
     kLo,
     1,
     1024,
     1024,
     1024,
     4,
     4,
     Board::Other,
     Length::Shown,
     false,
     false},
    {"Type1OtherResolution",
     {"--sensor", "1-78", "--firmware", "300"},
     "CCD-SENSOR:1024 pixel; 7.8µm pixel-pitch;",
     "8.0mm working range",
     kHi,
     kLo,
     1,
     1024,
     1024,
     1024,
     4,
     4,
     Board::Other,
     Length::Shown,
     false,
     false},
    // The 75 mm lens keeps the window range and the 1024 scale whatever the
    // firmware; board type 100 still multiplies the kept pixE by 8.
    {"Type2Resolution750",
     {"--sensor", "2-750", "--firmware", "230"},
     kLine1024x25,
     "opt.-lense, 75mm working range",
     kHi,
     kLo,
     7,
     777 * 8,
     1024,
     1024,
     4,
     32,
     Board::AnalogOn,
     Length::Untouched,
     false,
     false},
    {"Type2Resolution350",
     {"--sensor", "2-350"},
     kLine1024x25,
     "opt.-lense, 35mm working range",
     kHi,
     kLo,
     1,
     8192,
     256,
     1024,
     4,
     32,
     Board::AnalogOn,
     Length::Untouched,
     false,
     false},
    {"Type2Resolution250",
     {"--sensor", "2-250"},
     kLine1024x25,
     "Working-Range: 25,6mm,  Resolution: 12.5µm (subpixel x2)",
     kHi,
     kLo,
     1,
     1024,
     256,
     1024,
     4,
     8,
     Board::Other,
     Length::Untouched,
     false,
     false},
    {"Type2OtherResolution",
     {"--sensor", "2-250", "--resolution", "100"},
     kUnchanged,
     kUnchanged,
     kUnchanged,
     kUnchanged,
     7,
     777,
     1024,
     1024,
     4,
     8,
     Board::Other,
     Length::Untouched,
     false,
     false},
    {"Type3",
     {"--sensor", "3"},
     "CCD-SENSOR:512 pixel; 25µm pixel-pitch;",
     "12,8mm working range",
     kHi,
     kLo,
     1,
     512,
     256,
     512,
     2,
     2,
     Board::Other,
     Length::Untouched,
     true,
     false},
    {"Type4",
     {"--sensor", "4"},
     "CCD-SENSOR:512 pixel; 12,5µm pixel-pitch;",
     "6,4mm working range",
     kUnchanged,
     kUnchanged,
     1,
     512,
     256,
     512,
     2,
     2,
     Board::AnalogOff,
     Length::Untouched,
     true,
     false},
    // 256 pixels are not in the step table: step 1, and the line counts as
    // 256 pixels anyway.
    {"Type101",
     {"--sensor", "101"},
     "CCD-SENSOR:256 pixel; 63.5µm pixel-pitch;",
     "Working-Range: 16.25mm, Resolution: 31.75µm (subpixel x2)",
     kAdc,
     kDig,
     1,
     256,
     256,
     256,
     1,
     2,
     Board::AnalogOff,
     Length::Untouched,
     false,
     false},
    {"Type102Firmware220",
     {"--sensor", "102"},
     "CCD-SENSOR:768 pixel; 63.5µm pixel-pitch;",
     "Working-Range: 48,8mm, Resolution: 31.75µm (subpixel x2)",
     kAdc,
     kDig,
     1,
     768,
     256,
     768,
     3,
     6,
     Board::Other,
     Length::Untouched,
     false,
     false},
    {"Type102Firmware230",
     {"--sensor", "102", "--firmware", "230"},
     "CCD-SENSOR:768 pixel; 63.5µm pixel-pitch;",
     "Working-Range: 48,8mm, Resolution: 31.75µm (subpixel x2)",
     kUnchanged,
     kUnchanged,
     1,
     768,
     256,
     768,
     3,
     6,
     Board::Other,
     Length::Untouched,
     false,
     true},
    {"Type102OlderFirmware",
     {"--sensor", "102", "--firmware", "210"},
     "CCD-SENSOR:768 pixel; 63.5µm pixel-pitch;",
     "Working-Range: 48,8mm, Resolution: 31.75µm (subpixel x2)",
     kUnchanged,
     kUnchanged,
     1,
     768,
     1024,
     768,
     3,
     6,
     Board::Other,
     Length::Untouched,
     false,
     false},
    // pixE comes from the record's last pixel (2360).
    {"Type103",
     {"--sensor", "103"},
     "CCD-SENSOR:1180 pixel; 63.5µm pixel-pitch;",
     "Working-Range: 74,9mm,   Resolution: 31.75µm (subpixel x2)",
     kAdc,
     kDig,
     1,
     2360,
     256,
     256,
     1,
     10,
     Board::Other,
     Length::Untouched,
     false,
     false},
    {"Type103OnBoard100",
     {"--sensor", "103", "--board", "100"},
     "CCD-SENSOR:1180 pixel; 63.5µm pixel-pitch;",
     "Working-Range: 74,9mm,   Resolution: 31.75µm (subpixel x2)",
     kAdc,
     kDig,
     1,
     2360 * 8,
     256,
     256,
     1,
     10,
     Board::AnalogOn,
     Length::Untouched,
     false,
     false},
    {"Type104",
     {"--sensor", "104", "--subpixels", "8192"},
     "CCD-SENSOR:1536 pixel; 63.5µm pixel-pitch;",
     "Working-Range: 97,5mm,   Resolution: 63.5µm",
     kAdc,
     kDig,
     1,
     1536,
     256,
     1536,
     6,
     32,
     Board::Other,
     Length::Untouched,
     false,
     false},
    {"UnknownType",
     {"--sensor", "unknown", "--firmware", "300", "--pixels", "1000"},
     "CCD-SENSOR: no information avialable!",
     "                                     ",
     kAdc,
     kDig,
     1,
     1024,
     1024,
     256,
     1,
     4,
     Board::Other,
     Length::Untouched,
     false,
     false},
};

// Runs the simulator fixture once for each row of kIdentCases.
class Identification : public SimLinkTest, public ::testing::WithParamInterface<IdentCase> {};

} // namespace

TEST_P(Identification, SetsDescriptionSwitchTextsGeometryAndControls) {
    const IdentCase& c = GetParam();
    // Each row starts its own simulator, then opens the port and checks the line, as start-up does
    // before the hardware query.
    StartSim(c.args);
    OpenPort(true);
    ASSERT_EQ(CheckComLine(com), 1);

    // A state that every change shows against.
    ReplaceTextBoxLine(pPopup, POPUP_TEXTHardware, 0, "before 0");
    ReplaceTextBoxLine(pPopup, POPUP_TEXTHardware, 1, "before 1");
    SetCtrlAttribute(pHandle, PANEL_SELOpMode, kAttrOnText, "ON?");
    SetCtrlAttribute(pHandle, PANEL_SELOpMode, kAttrOffText, "OFF?");
    pixB = 7;
    pixE = 777;
    YAXISMAX = 999;
    SetCtrlAttribute(pHandle, PANEL_NUMLength, kAttrVisible, 0);
    SetCtrlAttribute(pHandle, PANEL_NEDITToleranceLO, kAttrDimmed, 1);
    // Board type 400 must be seen dimming, the others undimming or leaving.
    const int dimmedBefore = c.board == Board::AnalogOff ? 0 : 1;
    // Board type 400 starts undimmed so the query must dim it; the others start dimmed so
    // undimming by board 100, or leaving them, shows.
    SetCtrlAttribute(pHandle, PANEL_SELRs232Mode, kAttrDimmed, dimmedBefore);
    for (int id : {PANEL_SELAnaMode, PANEL_AnaOutAux, PANEL_NUMAnaMax, PANEL_NUMAnaMin})
        SetCtrlAttribute(pHandle, id, kAttrDimmed, dimmedBefore);
    // Copied before the query, so the "unchanged" branches below compare against them.
    const engine::Axis chartBefore = Ctrl(pHandle, PANEL_CHARTRaw).yAxis;
    const engine::Control loBefore = Ctrl(pHandle, PANEL_NEDITToleranceLO);

    ASSERT_EQ(GetHARDWAREInfo(), 1);

    // A kUnchanged column means the marker line written above must still be there.
    EXPECT_EQ(HardwareLine(0), c.line0 != kUnchanged ? c.line0 : "before 0");
    EXPECT_EQ(HardwareLine(1), c.line1 != kUnchanged ? c.line1 : "before 1");
    const engine::Control& opMode = Ctrl(pHandle, PANEL_SELOpMode);
    EXPECT_EQ(opMode.onText, c.onText != kUnchanged ? c.onText : "ON?");
    EXPECT_EQ(opMode.offText, c.offText != kUnchanged ? c.offText : "OFF?");
    EXPECT_EQ(pixB, c.pixB);
    EXPECT_EQ(pixE, c.pixE);
    EXPECT_EQ(YAXISMAX, c.yAxisMax);
    EXPECT_EQ(ccdmaxpixel, c.maxpixel);
    for (int i = 0; i < kVideoSamples; ++i) {
        // ASSERT stops at the first wrong entry rather than reporting every sample after it.
        ASSERT_EQ(xArray[i], static_cast<double>(i * c.pixelStep)) << "xArray " << i;
        ASSERT_EQ(xArray8[i], static_cast<double>(i * c.subpixelStep)) << "xArray8 " << i;
    }

    // Only board type 100 leaves the four analog controls usable.
    const bool analogDimmed = c.board != Board::AnalogOn;
    for (int id : {PANEL_SELAnaMode, PANEL_AnaOutAux, PANEL_NUMAnaMax, PANEL_NUMAnaMin})
        EXPECT_EQ(Ctrl(pHandle, id).dimmed, analogDimmed) << "control " << id;

    // Note a shows the length and frees RS-232 mode and lower tolerance;
    // board type 400 dims RS-232 mode again.
    const bool shown = c.length == Length::Shown;
    EXPECT_EQ(Ctrl(pHandle, PANEL_NUMLength).visible, shown);
    EXPECT_EQ(Ctrl(pHandle, PANEL_NEDITToleranceLO).dimmed, !shown);
    // RS-232 mode is dimmed when the length stays hidden or when the board is type 400.
    EXPECT_EQ(Ctrl(pHandle, PANEL_SELRs232Mode).dimmed, !shown || c.board == Board::AnalogOff);

    const engine::Axis& chart = Ctrl(pHandle, PANEL_CHARTRaw).yAxis;
    if (c.rawChartNote) {
        EXPECT_EQ(chart.mode, kScaleManual);
        EXPECT_EQ(chart.min, 0.0);
        EXPECT_EQ(chart.max, static_cast<double>(c.maxpixel));
    } else {
        EXPECT_EQ(chart.mode, chartBefore.mode);
        EXPECT_EQ(chart.max, chartBefore.max);
    }

    const engine::Control& lo = Ctrl(pHandle, PANEL_NEDITToleranceLO);
    // The op-mode switch is dimmed exactly in the offset case, and left undimmed in every other
    // row.
    EXPECT_EQ(opMode.dimmed, c.offsetNote);
    if (c.offsetNote) {
        EXPECT_EQ(lo.label, "OFFSET-VALUE");
        EXPECT_EQ(lo.max, 1000.0);
        EXPECT_EQ(lo.min, 950.0);
    } else {
        EXPECT_EQ(lo.label, loBefore.label);
        EXPECT_EQ(lo.max, loBefore.max);
        EXPECT_EQ(lo.min, loBefore.min);
    }
}

// Each instance is named after its row, such as
// EverySensor/Identification.SetsDescriptionSwitchTextsGeometryAndControls/Type103.
INSTANTIATE_TEST_SUITE_P(EverySensor, Identification, ::testing::ValuesIn(kIdentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimLinkTest, Type1WithFirmware1001HidesTheLengthAndDimsRs232ModeAndLowerTolerance) {
    StartSim({"--sensor", "1-78", "--firmware", "1001"});
    OpenPort(true);
    ASSERT_EQ(CheckComLine(com), 1);
    // Each control starts opposite to the expected result, so the hiding and dimming by firmware
    // 1001 shows.
    SetCtrlAttribute(pHandle, PANEL_NUMLength, kAttrVisible, 1);
    SetCtrlAttribute(pHandle, PANEL_NEDITToleranceLO, kAttrDimmed, 0);
    SetCtrlAttribute(pHandle, PANEL_SELRs232Mode, kAttrDimmed, 0);

    ASSERT_EQ(GetHARDWAREInfo(), 1);

    EXPECT_FALSE(Ctrl(pHandle, PANEL_NUMLength).visible);
    EXPECT_TRUE(Ctrl(pHandle, PANEL_NEDITToleranceLO).dimmed);
    EXPECT_TRUE(Ctrl(pHandle, PANEL_SELRs232Mode).dimmed);
    EXPECT_EQ(Ctrl(pHandle, PANEL_SELOpMode).onText, "HI-GAIN");
    EXPECT_EQ(YAXISMAX, 1024);
}

// ---------------------------------------------------------------------------
// Firmware query.

TEST_F(SimLinkTest, FirmwareTextOneByteShortIsAnErrorAfterTwoSeconds) {
    // The simulator sends a firmware text of 71 bytes instead of 72.
    StartSim({"--fault", "fw71"});
    OpenPort(true);

    const double start = Timer();
    // The query returns the count of bytes it took in, 71, not a success flag.
    EXPECT_EQ(GetVERSIONInfo(), 71);
    const double took = Timer() - start;
    // The window of 2 to 3 seconds brackets a two-second wait for the missing byte.
    EXPECT_GT(took, 2.0);
    EXPECT_LT(took, 3.0);
    EXPECT_STREQ(szStatus, "Timeout - reading firmware info!");
    EXPECT_STREQ(szVersion, "");

    // The receive callback is back: the next line check is answered.
    EXPECT_EQ(CheckComLine(com), 1);
    // The log shows only the firmware query and then the line check, so the callback answered the
    // second without a resend.
    EXPECT_EQ(Codes(Sim().Requests()), (std::vector<std::uint16_t>{7, 5}));
}

TEST_F(SimLinkTest, StartUpReportsAShortFirmwareText) {
    StartSim({"--fault", "fw71"});
    InitRS232(com);
    // Start-up keeps the short count in ret and reports the error in the status box.
    EXPECT_EQ(ret, 71);
    EXPECT_EQ(StatusBox(), "Error reading firmware-info!");
}

TEST_F(SimLinkTest, FirmwareTextOneByteLongIsNotShownButCountsAsSuccess) {
    // The query stops waiting as soon as 72 bytes are queued, so the 73 bytes
    // must land at once to be seen together: unpaced, the simulator writes the
    // whole text in one go.
    StartSim({"--fault", "fw73", "--no-pacing"});
    InitRS232(com);

    // All 73 bytes count, and the status keeps the parameter-fetch text instead of showing a
    // firmware text.
    EXPECT_EQ(ret, 73);
    EXPECT_EQ(StatusBox(), "Parameter-frame received! - Line Ok!");
    EXPECT_STREQ(szVersion, "");
}

// ---------------------------------------------------------------------------
// Video blocks.

TEST_F(SimLinkTest, VideoReadOutSendsItsRequestsAndTakesInEveryBlock) {
    // With no noise the simulated video is the same on every read.
    StartSim({"--sensor", "1-78", "--noise", "0"});
    // The callback is off, as the video read-out has it, so the block reads take bytes from the
    // queue themselves.
    OpenPort(false);

    for (int start : {0, 64, 128, 192}) {
        // Words 0 and 1 of each request are the start sample and a last-block flag, which is 1
        // only for the quarter starting at 192.
        EXPECT_EQ(ReadData64(start, start == 192 ? 1 : 0), 1);
        EXPECT_EQ(nBytesR, 128) << start;
        EXPECT_STREQ(szStatus, "Data[64] block received!");
    }
    // order holds the code of the last block request: 9 for the quarter blocks, 11 for the whole
    // line.
    EXPECT_EQ(order, 9);
    EXPECT_EQ(ReadData256(), 1);
    EXPECT_EQ(nBytesR, 512);
    EXPECT_STREQ(szStatus, "Data[256] block received!");
    EXPECT_EQ(order, 11);

    const std::vector<Bytes> requests = Sim().Requests();
    ASSERT_EQ(requests.size(), 5u);
    // Each request is 36 bytes: a 2-byte sync word, the 2-byte code and 32 payload bytes.
    EXPECT_EQ(requests[0], Request(9, {0, 0}));
    EXPECT_EQ(requests[1], Request(9, {64, 0}));
    EXPECT_EQ(requests[2], Request(9, {128, 0}));
    Bytes last(36, 0);
    // Sync 0x0055, code 9, start word 0x00C0 (192), flag word 1, and every other payload byte
    // zero.
    const unsigned char head[] = {0x00, 0x55, 0x00, 0x09, 0x00, 0xC0, 0x00, 0x01};
    std::copy(std::begin(head), std::end(head), last.begin());
    EXPECT_EQ(requests[3], last);
    Bytes whole(36, 0);
    // The whole-line request carries only the sync and code 0x0B (11); its payload is all zero.
    whole[1] = 0x55;
    whole[3] = 0x0B;
    EXPECT_EQ(requests[4], whole);

    // The simulated sensor's video (10-bit for this firmware) is no constant.
    EXPECT_NE(*std::min_element(std::begin(adcbuf), std::end(adcbuf)),
              *std::max_element(std::begin(adcbuf), std::end(adcbuf)));
    // 10-bit samples never exceed 1023.
    EXPECT_LE(*std::max_element(std::begin(adcbuf), std::end(adcbuf)), 1023);
}

TEST_F(SimLinkTest, VideoBlockOneByteShortEndsInTheTimeOutAndStillReturnsOne) {
    // The simulator sends a 64-word block one byte short, 127 bytes instead of 128.
    StartSim({"--fault", "block-short"});
    OpenPort(false);
    // The fill value lies above 1023, so any word the block writes can be told from one it leaves
    // alone.
    std::fill(std::begin(adcbuf), std::end(adcbuf), 0xBEEF);

    const double start = Timer();
    // The read still returns 1 after running into the time limit.
    EXPECT_EQ(ReadData64(64, 0), 1);
    const double took = Timer() - start;

    EXPECT_GT(took, TIMEOUT);
    EXPECT_EQ(nBytesR, 127);
    EXPECT_EQ(StatusBox(), "Timeout-RS-232 while reading 64 data-words!");
    // The block is stored anyway; the rest of the line is left.
    EXPECT_EQ(adcbuf[0], 0xBEEF);
    EXPECT_EQ(adcbuf[128], 0xBEEF);
    EXPECT_LE(adcbuf[64], 1023);
}

// The sensor models the simulator can stand in for: what each one reports in
// its hardware record, how wide its beam is, and the set-up its EEPROM holds
// when it leaves the factory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik::sim {

constexpr int kParamWords = 16;
using Words = std::array<std::uint16_t, kParamWords>;

// Parameter word positions in RAM and EEPROM.
enum ParamWord {
    kPower = 0,
    kRs232Mode = 1,
    kThreshold = 2,
    kAnaMode = 3,
    kPolarity = 4,
    kEvalMode = 5,
    kWindowBegin = 6,
    kWindowEnd = 7,
    kSetPoint = 8,
    kTolUp = 9,
    kOpMode = 10,
    kHardwareMode = 11,
    kSlope = 12,
    kIntersect = 13,
    kAverage = 14,
    kTolLo = 15,
};

constexpr int kYOffset = 30000; // the offset word carries offset in µm + 30000

struct SensorModel {
    std::string name;
    // Hardware record, in the order the sensor reports it (words 0 to 8).
    std::uint16_t ccdType = 0;
    std::uint16_t pixels = 0;
    std::uint16_t resolution = 0;
    std::uint16_t board = 0;
    std::uint16_t fullScale = 0; // full scale of the measured value
    std::uint16_t subpixels = 0; // positions of the edges, 1 .. subpixels
    std::uint16_t firstPixel = 0;
    std::uint16_t lastPixel = 0;
    std::uint16_t firmware = 0;
    // Width of the beam that the CCD line sees, in micrometres. One
    // sub-pixel is rangeUm / subpixels wide.
    double rangeUm = 0.0;

    double UmPerSubpixel() const { return rangeUm / subpixels; }
    // Fixed-point scale of the slope word: 512 for CCD type 104, else 1024.
    int SlopeScale() const { return ccdType == 104 ? 512 : 1024; }
    // Full scale of the video samples and of the threshold: firmware from
    // 220 on sends 8-bit video, older firmware 10-bit.
    int VideoFullScale() const { return firmware >= 220 ? 255 : 1023; }
    // The record as the 16 words of a reply to the hardware query.
    Words Record() const;
    // The set-up in a new sensor's EEPROM.
    Words FactoryEeprom() const;
};

const std::vector<SensorModel>& SensorModels();
// The model of that name, or nullptr.
const SensorModel* FindSensorModel(std::string_view name);
// The model used when none is chosen.
constexpr std::string_view kDefaultSensor = "1-78";

} // namespace tavrik::sim

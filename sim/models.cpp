#include "models.h"

#include <algorithm>
#include <cmath>

namespace tavrik::sim {

// The models. Units: pixels and sub-pixels are counts, the range is the beam
// width in micrometres.
//
// Sensors on board types 0, 200 and 400 report their edges in the units the
// program also bounds the edge window with (pixels for types 1, 3, 4 and 104,
// half pixels for 101, 102, 103 and 2-250), and their last pixel equals the
// sub-pixel count, so that the video graph, the bar graph and the search
// window all span the same line. Board type 100 counts in eighths of a pixel:
// the program multiplies its window limit by 8, and such a sensor reports 8192
// sub-pixels for 1024 pixels.
//
//  name     type pixels res  board fullscale subpix first last  fw   range
//  1-30       1   1024    30    0    1024     1024    1   1024  210   3.0 mm
//  1-78       1   1024    78    0    1024     1024    1   1024  210   7.99 mm (7.8 µm pitch)
//  2-750      2   1024   750  100    8192     8192    1   8192  210  75 mm
//  2-350      2   1024   350  100    8192     8192    1   8192  220  35 mm
//  2-250      2   1024   250  200    2048     2048    1   2048  221  25.6 mm (12.5 µm)
//  3          3    512   250  200     512      512    1    512  220  12.8 mm
//  4          4    512   125  400     512      512    1    512  220   6.4 mm
//  101      101    256  3175  400     512      512    1    512  220  16.26 mm (31.75 µm)
//  102      102    768  3175  200    1536     1536    1   1536  220  48.77 mm (31.75 µm)
//  103      103   1180  3175  200    2360     2360    1   2360  230  74.93 mm (31.75 µm)
//  104      104   1536  6350  200    1536     1536    1   1536  230  97.54 mm (63.5 µm)
//  unknown    7   1024     0    0    1024     1024    1   1024  200  10.24 mm
const std::vector<SensorModel>& SensorModels() {
    static const std::vector<SensorModel> models = {
        {"1-30", 1, 1024, 30, 0, 1024, 1024, 1, 1024, 210, 3000.0},
        {"1-78", 1, 1024, 78, 0, 1024, 1024, 1, 1024, 210, 7.8 * 1024},
        {"2-750", 2, 1024, 750, 100, 8192, 8192, 1, 8192, 210, 75000.0},
        {"2-350", 2, 1024, 350, 100, 8192, 8192, 1, 8192, 220, 35000.0},
        {"2-250", 2, 1024, 250, 200, 2048, 2048, 1, 2048, 221, 12.5 * 2048},
        {"3", 3, 512, 250, 200, 512, 512, 1, 512, 220, 25.0 * 512},
        {"4", 4, 512, 125, 400, 512, 512, 1, 512, 220, 12.5 * 512},
        {"101", 101, 256, 3175, 400, 512, 512, 1, 512, 220, 63.5 * 256},
        {"102", 102, 768, 3175, 200, 1536, 1536, 1, 1536, 220, 63.5 * 768},
        {"103", 103, 1180, 3175, 200, 2360, 2360, 1, 2360, 230, 63.5 * 1180},
        {"104", 104, 1536, 6350, 200, 1536, 1536, 1, 1536, 230, 63.5 * 1536},
        {"unknown", 7, 1024, 0, 0, 1024, 1024, 1, 1024, 200, 10.0 * 1024},
    };
    return models;
}

const SensorModel* FindSensorModel(std::string_view name) {
    const auto& models = SensorModels();
    auto it = std::find_if(models.begin(), models.end(),
                           [&](const SensorModel& m) { return m.name == name; });
    return it == models.end() ? nullptr : &*it;
}

Words SensorModel::Record() const {
    return Words{ccdType,  pixels, resolution, board, fullScale, subpixels, firstPixel, lastPixel,
                 firmware, 0,      0,          0,     0,         0,         0,          0};
}

// Factory set-up: LED power 500, threshold at half the video scale, right
// edge evaluated, the whole line as search window, set-point at half the full
// scale with tolerances of about a tenth of it, and the slope word set to the
// sensor's nominal micrometres per sub-pixel, so that the length output reads
// micrometres from the start.
Words SensorModel::FactoryEeprom() const {
    auto clampWord = [](double v) {
        return static_cast<std::uint16_t>(std::clamp(std::lround(v), 0L, 65535L));
    };
    const std::uint16_t tolerance = clampWord(std::max(1.0, fullScale * 100.0 / 1024.0));
    Words w{};
    w[kPower] = 500;
    w[kRs232Mode] = 0;
    w[kThreshold] = VideoFullScale() == 255 ? 128 : 512;
    w[kAnaMode] = 0;
    w[kPolarity] = 1;
    w[kEvalMode] = 1;
    w[kWindowBegin] = 1;
    w[kWindowEnd] = subpixels;
    w[kSetPoint] = static_cast<std::uint16_t>(fullScale / 2);
    w[kTolUp] = tolerance;
    w[kOpMode] = 0;
    w[kHardwareMode] = 1;
    w[kSlope] = subpixels > 0 ? clampWord(UmPerSubpixel() * SlopeScale()) : 1024;
    w[kIntersect] = kYOffset;
    w[kAverage] = 0;
    w[kTolLo] = tolerance;
    return w;
}

} // namespace tavrik::sim

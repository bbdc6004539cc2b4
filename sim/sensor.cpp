#include "sensor.h"

#include "frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tavrik::sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Slow drift of the object: a sine of this period whose amplitude, at noise
// factor 1, is this fraction of the beam width.
constexpr double kDriftPeriodSeconds = 20.0;
constexpr double kDriftFraction = 0.0025;

std::uint16_t ToWord(double v) {
    return static_cast<std::uint16_t>(std::clamp(std::lround(v), 0L, 65535L));
}

// The light that one measurement sees, on the sensor's video scale.
struct Beam {
    double bright = 0.0;    // level of the unshaded line
    double dark = 0.0;      // level deep in the shadow
    double flank = 1.0;     // width of a shadow edge in sub-pixels (logistic scale)
    bool object = false;    // an object shades the line
    double leftEdge = 0.0;  // geometric shadow edges in sub-pixels from the
    double rightEdge = 0.0; // start of the line

    double At(double x) const {
        if (!object) return bright;
        auto step = [](double z) { return 1.0 / (1.0 + std::exp(-z)); };
        const double shade = step((x - leftEdge) / flank) * step((rightEdge - x) / flank);
        return bright - (bright - dark) * shade;
    }
};

} // namespace

Sensor::Sensor(const SensorModel& model, const Words& eeprom, double noise, std::uint64_t seed)
    : model_(model), ram_(eeprom), eeprom_(eeprom), noise_(std::max(0.0, noise)), rng_(seed) {
    if (model_.subpixels == 0) model_.subpixels = 1;
    if (model_.pixels == 0) model_.pixels = 1;
    positionUm_ = model_.rangeUm / 2.0;
    anaMax_ = 0;
    anaMin_ = static_cast<std::uint16_t>(model_.fullScale > 0 ? model_.fullScale - 1 : 0);
}

double Sensor::Gauss(double sigma) {
    if (sigma <= 0.0) return 0.0;
    return std::normal_distribution<double>(0.0, sigma)(rng_);
}

int Sensor::EffectiveMode() const {
    // In calibration mode the sensor measures the object's width.
    return calibrationMode_ ? 2 : ram_[kEvalMode];
}

Measurement Sensor::Measure(double nowSeconds) {
    const int S = model_.subpixels;
    const double subpixelsPerPixel = static_cast<double>(S) / model_.pixels;
    const double yFull = model_.VideoFullScale();
    const double um = model_.UmPerSubpixel();

    Beam beam;
    beam.dark = 0.1 * yFull;
    beam.bright = std::min(yFull, beam.dark + 0.78 * yFull * ram_[kPower] / 500.0);
    beam.flank = 0.6 * subpixelsPerPixel;
    beam.object = objectUm_ > 0.0 && um > 0.0;
    const double drift = noise_ * kDriftFraction * model_.rangeUm *
                         std::sin(2.0 * kPi * nowSeconds / kDriftPeriodSeconds);
    const double centre = positionUm_ + drift;
    if (beam.object) {
        beam.leftEdge = (centre - objectUm_ / 2.0) / um;
        beam.rightEdge = (centre + objectUm_ / 2.0) / um;
    }

    // The video line: every step-th sub-pixel from the start of the line;
    // samples past its end read black.
    const int step = std::max(1, (S + kVideoSamples - 1) / kVideoSamples);
    const double videoSigma = noise_ * 0.004 * yFull;
    for (int k = 0; k < kVideoSamples; ++k) {
        const int x = k * step;
        video_[k] = x > S ? 0 : ToWord(std::clamp(beam.At(x) + Gauss(videoSigma), 0.0, yFull));
    }
    videoStale_ = false;

    // Edge search inside the window: the first crossing of the threshold from
    // bright to dark is a left edge, from dark to bright a right edge.
    Measurement m;
    const int begin = std::clamp<int>(ram_[kWindowBegin], 1, S);
    const int end = std::clamp<int>(ram_[kWindowEnd], 1, S);
    m.mvstart = ToWord(beam.At(begin));
    m.mvend = ToWord(beam.At(end));

    const double threshold = ram_[kThreshold];
    double crossing[2] = {0.0, 0.0};
    int crossings = 0;
    bool startDark = false;
    if (begin < end) {
        double prev = beam.At(begin);
        bool prevDark = prev < threshold;
        startDark = prevDark;
        for (int x = begin + 1; x <= end && crossings < 2; ++x) {
            const double v = beam.At(x);
            const bool isDark = v < threshold;
            if (isDark != prevDark)
                crossing[crossings++] = (x - 1) + (prev - threshold) / (prev - v);
            prev = v;
            prevDark = isDark;
        }
    }

    const double edgeSigma =
        noise_ * 0.2 * subpixelsPerPixel / std::sqrt(1.0 + std::min<int>(ram_[kAverage], 1024));
    auto report = [&](double c) {
        return static_cast<std::uint16_t>(std::clamp(
            std::lround(c + Gauss(edgeSigma)), static_cast<long>(begin), static_cast<long>(end)));
    };
    bool hasLeft = false, hasRight = false;
    std::uint16_t left = 0, right = 0;
    if (!startDark && crossings >= 1) {
        hasLeft = true;
        left = report(crossing[0]);
        if (crossings == 2) {
            hasRight = true;
            right = report(crossing[1]);
            if (right < left) std::swap(left, right);
        }
    } else if (startDark && crossings >= 1) {
        hasRight = true;
        right = report(crossing[0]);
    }

    if (hasLeft && hasRight) {
        m.edcnt = 2;
        m.ledge = left;
        m.redge = right;
    } else if (hasLeft || hasRight) {
        m.edcnt = 1;
        m.ledge = hasLeft ? left : right;
    }

    switch (EffectiveMode()) {
    case 0: // left edge
        m.valid = hasLeft;
        m.mvalue = left;
        break;
    case 1: // right edge
        m.valid = hasRight;
        m.mvalue = right;
        break;
    case 3: // centre between the edges
        m.valid = hasLeft && hasRight;
        m.mvalue = static_cast<std::uint16_t>((left + right) / 2);
        break;
    default: // 2 and anything else: width
        m.valid = hasLeft && hasRight;
        m.mvalue = static_cast<std::uint16_t>(right - left);
        break;
    }
    if (!m.valid) m.mvalue = 0;

    // Length output: slope word / scale × measured value + offset.
    const double length = static_cast<double>(ram_[kSlope]) / model_.SlopeScale() * m.mvalue +
                          (static_cast<double>(ram_[kIntersect]) - kYOffset);
    m.umValue = static_cast<std::uint32_t>(std::clamp(std::round(length), 0.0, 4294967295.0));

    if (m.valid) {
        anaMax_ = std::max(anaMax_, m.mvalue);
        anaMin_ = std::min(anaMin_, m.mvalue);
    }
    return m;
}

void Sensor::CaptureIfStale(double nowSeconds) {
    if (videoStale_) Measure(nowSeconds);
}

Words Sensor::RunWords(const Measurement& m) const {
    Words w{};
    w[0] = m.ledge;
    w[1] = m.redge;
    w[2] = m.mvalue;
    w[3] = static_cast<std::uint16_t>(m.umValue & 0xFFFF);
    w[4] = static_cast<std::uint16_t>(m.umValue >> 16);
    w[5] = ram_[kSetPoint];
    w[6] = ram_[kTolUp];
    w[7] = m.edcnt;
    w[8] = m.mvstart;
    w[9] = m.mvend;
    w[10] = ram_[kTolLo];
    w[11] = anaMax_;
    w[12] = anaMin_;
    w[13] = in0_;
    return w;
}

Reply Sensor::MakeFrame(std::uint16_t code, const Words& words) const {
    Reply r;
    r.kind = ReplyKind::Frame;
    r.bytes.resize(frame::kFrameBytes);
    frame::Encode(frame::kReplySync, code, words.data(), kParamWords, r.bytes.data(),
                  r.bytes.size());
    return r;
}

// 72 bytes. Board type 0 sends 36 words with one character in each low byte;
// every other board sends 8-bit text. Both are padded with NUL.
std::vector<std::uint8_t> Sensor::FirmwareText() const {
    char text[80] = {};
    const unsigned fw = model_.firmware;
    if (model_.board == 0) {
        std::snprintf(text, sizeof text, "V%u.%02u TAVRIK CCD-%u %upx", fw / 100, fw % 100,
                      static_cast<unsigned>(model_.ccdType), static_cast<unsigned>(model_.pixels));
        std::vector<std::uint8_t> bytes(72, 0);
        for (int i = 0; i < 36 && text[i] != '\0'; ++i)
            bytes[2 * i + 1] = static_cast<std::uint8_t>(text[i]);
        return bytes;
    }
    std::snprintf(text, sizeof text, "V%u.%02u TAVRIK CCD-SENSOR TYPE %u, %u PIXEL, BOARD %u",
                  fw / 100, fw % 100, static_cast<unsigned>(model_.ccdType),
                  static_cast<unsigned>(model_.pixels), static_cast<unsigned>(model_.board));
    std::vector<std::uint8_t> bytes(72, 0);
    for (int i = 0; i < 71 && text[i] != '\0'; ++i)
        bytes[i] = static_cast<std::uint8_t>(text[i]);
    return bytes;
}

std::vector<std::uint8_t> Sensor::VideoBlock(int first, int count) {
    std::vector<std::uint16_t> samples(count, 0);
    for (int i = 0; i < count; ++i) {
        const int k = first + i;
        if (k >= 0 && k < kVideoSamples) samples[i] = video_[k];
    }
    std::vector<std::uint8_t> bytes(2 * count);
    frame::EncodeWords(samples.data(), count, bytes.data(), bytes.size());
    return bytes;
}

Reply Sensor::Handle(std::uint16_t code, const Words& payload, double nowSeconds) {
    switch (code) {
    case 1: // write RAM; the sensor does not answer
        ram_ = payload;
        return {};
    case 2:
        return MakeFrame(code, ram_);
    case 3: { // write EEPROM; the sensor does not answer
        eeprom_ = payload;
        Reply r;
        r.eepromWritten = true;
        return r;
    }
    case 4:
        return MakeFrame(code, eeprom_);
    case 5: // line check: the request's words come back
        return MakeFrame(code, payload);
    case 6: { // teach-in: the set-point becomes the value measured now
        const Measurement m = Measure(nowSeconds);
        if (m.valid) ram_[kSetPoint] = m.mvalue;
        return MakeFrame(code, ram_);
    }
    case 7: {
        Reply r;
        r.kind = ReplyKind::Text;
        r.bytes = FirmwareText();
        return r;
    }
    case 8: // one run-mode measurement; the payload is not used
        return MakeFrame(code, RunWords(Measure(nowSeconds)));
    case 9: {
        CaptureIfStale(nowSeconds);
        Reply r;
        r.kind = ReplyKind::Video;
        r.bytes = VideoBlock(payload[0], 64);
        if (payload[1] == 1) videoStale_ = true; // last block of a read-out
        return r;
    }
    case 10:
        return MakeFrame(code, model_.Record());
    case 11: {
        const bool allZero =
            std::all_of(payload.begin(), payload.end(), [](std::uint16_t w) { return w == 0; });
        if (allZero) { // the whole video line
            CaptureIfStale(nowSeconds);
            Reply r;
            r.kind = ReplyKind::Video;
            r.bytes = VideoBlock(0, kVideoSamples);
            videoStale_ = true;
            return r;
        }
        // Reset of the analog output's held extremes, answered with a fresh
        // measurement.
        anaMax_ = 0;
        anaMin_ = static_cast<std::uint16_t>(model_.fullScale > 0 ? model_.fullScale - 1 : 0);
        return MakeFrame(code, RunWords(Measure(nowSeconds)));
    }
    case 12: { // calibration: 1 on, 0 off, 2 store slope and offset in RAM
        switch (payload[0]) {
        case 0:
            calibrationMode_ = false;
            break;
        case 1:
            calibrationMode_ = true;
            break;
        case 2:
            ram_[kSlope] = payload[1];
            ram_[kIntersect] = payload[2];
            calibrationMode_ = false;
            break;
        default:
            break;
        }
        Words w{};
        w[0] = ram_[kSlope];
        w[1] = ram_[kIntersect];
        w[2] = calibrationMode_ ? 1 : 0;
        return MakeFrame(code, w);
    }
    default: // unknown code: no answer
        return {};
    }
}

} // namespace tavrik::sim

// The simulated sensor: its memories, its calibration mode, the held analog
// extremes, and the beam with an object in it. It answers one request at a
// time with the bytes the sensor sends back; it knows nothing of the line or
// of time other than the moment it is told.
#pragma once

#include "models.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace tavrik::sim {

constexpr int kVideoSamples = 256;

enum class ReplyKind {
    None,  // the sensor stays silent
    Frame, // 36 bytes: sync word 0x00AA, echoed code, 16 words
    Text,  // 72 bytes of firmware text, no header
    Video, // 128 or 512 bytes of video samples, no header
};

struct Reply {
    ReplyKind kind = ReplyKind::None;
    std::vector<std::uint8_t> bytes;
    bool eepromWritten = false; // the request changed the EEPROM
};

// One evaluation of the CCD line.
struct Measurement {
    std::uint16_t ledge = 0; // first edge found (the only one when edcnt is 1)
    std::uint16_t redge = 0; // second edge, 0 unless edcnt is 2
    std::uint16_t edcnt = 0;
    std::uint16_t mvalue = 0;
    std::uint32_t umValue = 0;
    std::uint16_t mvstart = 0; // video level at the start of the search window
    std::uint16_t mvend = 0;   // video level at the end of the search window
    bool valid = false;        // the evaluation mode found the edges it needs
};

class Sensor {
  public:
    // noise scales the random noise and the slow drift of the object: 1 is
    // the normal amount, 0 makes every measurement repeatable.
    Sensor(const SensorModel& model, const Words& eeprom, double noise, std::uint64_t seed);

    // Answers a request with the given code and payload; nowSeconds is the
    // time of the request (drift of the object).
    Reply Handle(std::uint16_t code, const Words& payload, double nowSeconds);

    // The object in the beam: its size and the position of its centre, in
    // micrometres from the start of the CCD line.
    void SetObject(double sizeUm) { objectUm_ = sizeUm; }
    void SetPosition(double centreUm) { positionUm_ = centreUm; }
    void SetIn0(std::uint16_t value) { in0_ = value; }

    const SensorModel& model() const { return model_; }
    const Words& ram() const { return ram_; }
    const Words& eeprom() const { return eeprom_; }
    double objectUm() const { return objectUm_; }
    double positionUm() const { return positionUm_; }

    // Evaluates the line now: edges, measured value, video capture, analog
    // extremes.
    Measurement Measure(double nowSeconds);

  private:
    double Intensity(double x, double leftEdge, double rightEdge) const;
    double Gauss(double sigma);
    Words RunWords(const Measurement& m) const;
    std::vector<std::uint8_t> FirmwareText() const;
    std::vector<std::uint8_t> VideoBlock(int first, int count);
    void CaptureIfStale(double nowSeconds);
    int EffectiveMode() const;
    Reply MakeFrame(std::uint16_t code, const Words& words) const;

    SensorModel model_;
    Words ram_{};
    Words eeprom_{};
    double noise_ = 1.0;
    std::mt19937_64 rng_;

    double objectUm_ = 0.0;
    double positionUm_ = 0.0;
    std::uint16_t in0_ = 0;

    bool calibrationMode_ = false;
    std::uint16_t anaMax_ = 0;
    std::uint16_t anaMin_ = 0;

    std::array<std::uint16_t, kVideoSamples> video_{};
    // The video line in store has been read out (or none was captured yet):
    // the next read-out starts with a new capture.
    bool videoStale_ = true;
};

} // namespace tavrik::sim

// What the view has done, for tests that check that many model changes cost
// few repaints. Each control widget also counts how often the view wrote the
// model into it (dynamic property "viewRefreshes"), and each graph how often
// it replotted ("viewReplots").
#pragma once

#include <cstdint>

namespace engine::view {

// Frames in which the view found the model changed and mirrored it.
std::uint64_t SyncPassCount();

// The model revision that the windows show (0 before the first frame).
std::uint64_t DrawnRevision();

// Milliseconds between two frames of the view.
constexpr int kFrameIntervalMs = 33;

} // namespace engine::view

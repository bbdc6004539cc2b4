// The engine's input queue of one serial port: a ring of bytes of a fixed
// capacity, filled from the device and emptied by ComRd and the flushes.
// Private to com*.cpp.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine::detail::com {

class ByteQueue {
  public:
    void Reset(std::size_t capacity) {
        ring_.assign(capacity, 0);
        head_ = 0;
        size_ = 0;
    }
    void Release() {
        ring_.clear();
        ring_.shrink_to_fit();
        head_ = 0;
        size_ = 0;
    }
    std::size_t Size() const { return size_; }
    std::size_t Room() const { return ring_.size() - size_; }
    void Clear() {
        head_ = 0;
        size_ = 0;
    }

    // Appends at most Room() bytes of data; returns how many were taken.
    std::size_t Push(const unsigned char* data, std::size_t count) {
        count = std::min(count, Room());
        for (std::size_t i = 0; i < count; ++i) {
            ring_[(head_ + size_ + i) % ring_.size()] = data[i];
        }
        size_ += count;
        return count;
    }

    // Moves at most `count` of the oldest bytes to `out`; returns how many.
    std::size_t Pop(unsigned char* out, std::size_t count) {
        count = std::min(count, size_);
        for (std::size_t i = 0; i < count; ++i)
            out[i] = ring_[(head_ + i) % ring_.size()];
        if (count > 0) head_ = (head_ + count) % ring_.size();
        size_ -= count;
        return count;
    }

  private:
    std::vector<unsigned char> ring_;
    std::size_t head_ = 0; // index of the oldest byte
    std::size_t size_ = 0; // bytes held
};

} // namespace engine::detail::com

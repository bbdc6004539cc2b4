// A sensor played by the test itself on a pseudo-terminal, for replies that
// the simulator does not make (a text without terminator, more bytes than the
// receive buffer holds, a block of chosen bytes). The program opens the pty's
// slave through TAVRIK_COM<n> as it would a serial port; a thread on the
// master side takes each 36-byte request and answers it with the bytes the
// test chose for its command code.
#pragma once

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

class PtySensor {
  public:
    using Bytes = std::vector<unsigned char>;
    // The reply to one request (its 36 bytes); empty for none.
    using Responder = std::function<Bytes(const Bytes& request)>;

    PtySensor(int comPort, Responder responder) : responder_(std::move(responder)) {
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&master_, &slave_, name, &raw, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        // The slave stays open here too, so that the master never sees a
        // hang-up while the program closes and reopens its port.
        device_ = name;
        setenv(("TAVRIK_COM" + std::to_string(comPort)).c_str(), name, 1);
        thread_ = std::thread([this] { Serve(); });
    }

    ~PtySensor() {
        stop_ = true;
        thread_.join();
        close(master_);
        close(slave_);
    }

    PtySensor(const PtySensor&) = delete;
    PtySensor& operator=(const PtySensor&) = delete;

    const std::string& Device() const { return device_; }

    // Every request taken in so far, oldest first.
    std::vector<Bytes> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

  private:
    void Serve() {
        Bytes pending;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0 || (p.revents & POLLIN) == 0) continue;
            unsigned char chunk[256];
            const ssize_t n = read(master_, chunk, sizeof chunk);
            if (n <= 0) continue;
            pending.insert(pending.end(), chunk, chunk + n);
            while (pending.size() >= 36) {
                const Bytes request(pending.begin(), pending.begin() + 36);
                pending.erase(pending.begin(), pending.begin() + 36);
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    requests_.push_back(request);
                }
                const Bytes reply = responder_(request);
                WriteAll(reply);
            }
        }
    }

    void WriteAll(const Bytes& bytes) {
        std::size_t done = 0;
        while (done < bytes.size() && !stop_) {
            const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
                return;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    Responder responder_;
    int master_ = -1;
    int slave_ = -1;
    std::string device_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Bytes> requests_;
};

// A 36-byte reply frame: sync 0x00AA, the code, then the words high byte first.
inline std::vector<unsigned char> ReplyFrame(std::uint16_t code,
                                             const std::vector<std::uint16_t>& words) {
    std::vector<unsigned char> f(36, 0);
    f[1] = 0xAA;
    f[2] = static_cast<unsigned char>(code >> 8);
    f[3] = static_cast<unsigned char>(code & 0xFF);
    for (std::size_t i = 0; i < words.size() && i < 16; ++i) {
        f[4 + 2 * i] = static_cast<unsigned char>(words[i] >> 8);
        f[5 + 2 * i] = static_cast<unsigned char>(words[i] & 0xFF);
    }
    return f;
}

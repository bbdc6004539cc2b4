/*
 * Keeps the sensor's 16 EEPROM words in a text file. LoadEeprom reads decimal numbers separated by
 * blanks into a scratch array and copies them out only after exactly kParamWords valid values were
 * read. SaveEeprom writes them one per line to a temporary file, syncs it and renames it over the
 * target.
 */
#include "eeprom_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace tavrik::sim {

EepromLoad LoadEeprom(const std::string& path, Words& words, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        // A missing file is not an error; the caller keeps the words it passed in.
        if (errno == ENOENT) return EepromLoad::Missing;
        error = path + ": " + std::strerror(errno);
        return EepromLoad::Bad;
    }
    Words loaded{};
    std::string token;
    int count = 0;
    while (in >> token) {
        if (count == kParamWords) {
            error = path + ": more than 16 numbers";
            return EepromLoad::Bad;
        }
        // The five-digit limit keeps std::stol from overflowing; a sign or decimal point fails the
        // digit test.
        if (token.size() > 5 || token.find_first_not_of("0123456789") != std::string::npos ||
            std::stol(token) > 65535) {
            error = path + ": '" + token + "' is not a number 0 to 65535";
            return EepromLoad::Bad;
        }
        loaded[count++] = static_cast<std::uint16_t>(std::stol(token));
    }
    if (count != kParamWords) {
        error = path + ": " + std::to_string(count) + " numbers instead of 16";
        return EepromLoad::Bad;
    }
    words = loaded;
    return EepromLoad::Loaded;
}

bool SaveEeprom(const std::string& path, const Words& words, std::string& error) {
    // The process id in the temporary name keeps two simulators saving to one path from sharing a
    // temporary file.
    const std::string tmp = path + ".tmp" + std::to_string(getpid());
    std::FILE* f = std::fopen(tmp.c_str(), "w");
    if (f == nullptr) {
        error = tmp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    for (std::uint16_t w : words)
        ok = ok && std::fprintf(f, "%u\n", static_cast<unsigned>(w)) > 0;
    ok = ok && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    // fclose runs even after a failed write, so the stream is released on every path.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace tavrik::sim

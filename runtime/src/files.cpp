// Array files and the one text format: ArrayToFile, FileToArray, Fmt.
//
// An array file is text with one unsigned 32-bit value per line, each
// right-aligned in a field of the given width (a wider value takes the room
// it needs), lines ending in "\n":
//     "  500\n    0\n70000\n4294967295\n"
// Saving writes a temporary file beside the target, flushes it to the disk
// and renames it over the target, so the target is either the old file or
// the complete new one. Loading accepts any white space between values
// (so "\r\n" line ends too) and reads at most kMaxReadBytes of the file.
#include "engine.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// More values than any caller has; keeps a wrong count from writing or
// reading without bound.
constexpr int kMaxElements = 1 << 20;
constexpr int kMaxFieldWidth = 64;
// FileToArray reads no more than this; values the caller asked for must lie
// within it.
constexpr std::size_t kMaxReadBytes = 64 * 1024;

int ErrorFor(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return kFileAccessDenied;
    default:
        return kFileIoError;
    }
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t r = write(fd, data, size);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        data += r;
        size -= static_cast<std::size_t>(r);
    }
    return true;
}

// The mode a new file gets from open(..., 0666): 0666 less the umask.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

int ArrayToFile(const char* fileName, const void* array, int dataType, int numberOfElements,
                int numberOfGroups, int /*arrayDataOrder*/, int fileLayout, int /*colSepStyle*/,
                int fieldWidth, int fileType, int fileAction) {
    // One group in one column: the group order and the column separator
    // make no difference to the text.
    if (fileName == nullptr || fileName[0] == '\0' || array == nullptr || dataType != kDataUInt32 ||
        numberOfElements < 1 || numberOfElements > kMaxElements || numberOfGroups != 1 ||
        fileLayout != 0 || fieldWidth < 0 || fieldWidth > kMaxFieldWidth ||
        fileType != kFileAscii || fileAction != kFileTruncate) {
        return kFileBadArgument;
    }
    const auto* values = static_cast<const std::uint32_t*>(array);
    std::string text;
    text.reserve(static_cast<std::size_t>(numberOfElements) * 12);
    char line[kMaxFieldWidth + 16];
    for (int i = 0; i < numberOfElements; ++i) {
        const int n =
            std::snprintf(line, sizeof line, "%*u\n", fieldWidth, static_cast<unsigned>(values[i]));
        text.append(line, static_cast<std::size_t>(n));
    }

    const std::string target(fileName);
    const std::size_t slash = target.rfind('/');
    const std::string dir =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) return kFileBadArgument; // a directory name, not a file
    std::string temp = dir + "." + base + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return ErrorFor(errno);

    // The new file keeps the mode of the one it replaces, else the usual
    // mode of a new file.
    struct stat old {};
    const mode_t mode =
        stat(fileName, &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : NewFileMode();
    int result = 0;
    if (fchmod(fd, mode) != 0 || !WriteAll(fd, text.data(), text.size()) || fsync(fd) != 0) {
        result = ErrorFor(errno);
    }
    if (close(fd) != 0 && result == 0) result = ErrorFor(errno);
    if (result == 0 && rename(temp.c_str(), fileName) != 0) result = ErrorFor(errno);
    if (result != 0) {
        unlink(temp.c_str());
        return result;
    }
    // Make the rename itself durable; a failure here leaves a complete file.
    const int dirFd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return 0;
}

int FileToArray(const char* fileName, void* array, int dataType, int numberOfElements,
                int numberOfGroups, int /*arrayDataOrder*/, int fileLayout, int fileType) {
    if (fileName == nullptr || fileName[0] == '\0' || array == nullptr || dataType != kDataUInt32 ||
        numberOfElements < 1 || numberOfElements > kMaxElements || numberOfGroups != 1 ||
        fileLayout != 0 || fileType != kFileAscii) {
        return kFileBadArgument;
    }
    // O_NONBLOCK keeps a FIFO from holding the open; only regular files are read.
    const int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ErrorFor(errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return kFileIoError;
    }
    // One byte more than the limit tells whether the file goes on.
    std::vector<char> text(kMaxReadBytes + 1);
    std::size_t size = 0;
    while (size < text.size()) {
        const ssize_t r = read(fd, text.data() + size, text.size() - size);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            const int err = errno;
            close(fd);
            return ErrorFor(err);
        }
        if (r == 0) break;
        size += static_cast<std::size_t>(r);
    }
    close(fd);
    const bool cutOff = size > kMaxReadBytes;
    if (cutOff) size = kMaxReadBytes;

    std::vector<std::uint32_t> values;
    values.reserve(static_cast<std::size_t>(numberOfElements));
    std::size_t pos = 0;
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (values.size() < static_cast<std::size_t>(numberOfElements)) {
        while (pos < size && isSpace(text[pos]))
            ++pos;
        if (pos == size) return kFileBadContent; // fewer values than asked
        std::uint64_t value = 0;
        while (pos < size && !isSpace(text[pos])) {
            const char c = text[pos];
            if (c < '0' || c > '9') return kFileBadContent;
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
            if (value > UINT32_MAX) return kFileBadContent;
            ++pos;
        }
        // A value that runs into the read limit may go on beyond it.
        if (pos == size && cutOff) return kFileBadContent;
        values.push_back(static_cast<std::uint32_t>(value));
    }
    std::memcpy(array, values.data(), values.size() * sizeof(std::uint32_t));
    return 0;
}

int Fmt(char* target, const char* format, const int* values) {
    if (target == nullptr || format == nullptr || values == nullptr) return kFileBadArgument;
    if (std::strcmp(format, "%72c<%36i") != 0) return kFileBadArgument;
    constexpr int kCount = 36;
    for (int i = 0; i < kCount; ++i) {
        target[i] = static_cast<char>(static_cast<unsigned>(values[i]) & 0xFFu);
    }
    target[kCount] = '\0';
    return kCount;
}

// Serial devices: port number to device path, and the termios line set-up.
#include "com_device.h"

#include "engine.h"

#include <cerrno>
#include <cstdlib>
#include <termios.h>

namespace engine::detail::com {

std::string DevicePath(int port) {
    const std::string variable = "TAVRIK_COM" + std::to_string(port);
    if (const char* value = std::getenv(variable.c_str()); value != nullptr && *value != '\0') {
        return value;
    }
    if (port >= 1 && port <= 4) return "/dev/ttyS" + std::to_string(port - 1);
    if (port >= 5 && port <= 8) return "/dev/ttyUSB" + std::to_string(port - 5);
    if (port >= 9 && port <= 12) return "/dev/ttyACM" + std::to_string(port - 9);
    return "";
}

namespace {

struct BaudEntry {
    long baud;
    speed_t speed;
};

constexpr BaudEntry kBauds[] = {
    {50, B50},           {75, B75},         {110, B110},       {134, B134},     {150, B150},
    {200, B200},         {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
    {2400, B2400},       {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600},     {115200, B115200}, {230400, B230400},
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B500000
    {500000, B500000},
#endif
#ifdef B576000
    {576000, B576000},
#endif
#ifdef B921600
    {921600, B921600},
#endif
#ifdef B1000000
    {1000000, B1000000},
#endif
#ifdef B1152000
    {1152000, B1152000},
#endif
#ifdef B1500000
    {1500000, B1500000},
#endif
#ifdef B2000000
    {2000000, B2000000},
#endif
#ifdef B2500000
    {2500000, B2500000},
#endif
#ifdef B3000000
    {3000000, B3000000},
#endif
#ifdef B3500000
    {3500000, B3500000},
#endif
#ifdef B4000000
    {4000000, B4000000},
#endif
};

bool SpeedFor(long baud, speed_t* speed) {
    for (const BaudEntry& e : kBauds) {
        if (e.baud == baud) {
            *speed = e.speed;
            return true;
        }
    }
    return false;
}

} // namespace

bool IsSupportedBaud(long baud) {
    speed_t unused{};
    return SpeedFor(baud, &unused);
}

int ConfigureLine(int fd, long baud, int parity, int dataBits, int stopBits) {
    speed_t speed{};
    if (!SpeedFor(baud, &speed)) return kComInvalidParameter;
    termios t{};
    if (tcgetattr(fd, &t) != 0) return kComNoSerialPort;
    cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
#ifdef CMSPAR
    t.c_cflag &= ~static_cast<tcflag_t>(CMSPAR);
#endif
    t.c_cflag |= CLOCAL | CREAD;
    switch (dataBits) {
    case 5:
        t.c_cflag |= CS5;
        break;
    case 6:
        t.c_cflag |= CS6;
        break;
    case 7:
        t.c_cflag |= CS7;
        break;
    default:
        t.c_cflag |= CS8;
        break;
    }
    switch (parity) {
    case 1:
        t.c_cflag |= PARENB | PARODD;
        break;
    case 2:
        t.c_cflag |= PARENB;
        break;
#ifdef CMSPAR
    case 3:
        t.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case 4:
        t.c_cflag |= PARENB | CMSPAR;
        break;
#else
    case 3:
    case 4:
        return kComInvalidParameter;
#endif
    default:
        break;
    }
    if (stopBits == 2) t.c_cflag |= CSTOPB;
    // VMIN 1 / VTIME 0 matter even on a non-blocking descriptor: with VMIN 0
    // an empty line reads as 0 bytes, which would look like a hang-up; with
    // VMIN 1 it reads as EAGAIN.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) return kComInvalidParameter;
    if (tcsetattr(fd, TCSANOW, &t) != 0) return kComCannotOpenPort;
    return 0;
}

int SetHardwareHandshake(int fd, bool on) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return kComIoError;
    if (on) {
        t.c_cflag |= CRTSCTS;
    } else {
        t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    }
    if (tcsetattr(fd, TCSANOW, &t) != 0) return kComIoError;
    return 0;
}

int OpenErrorFor(int err) {
    switch (err) {
    case ENOENT:  // no such device file
    case ENODEV:  // device file without a driver
    case ENXIO:   // driver without hardware
    case EIO:     // a UART slot with nothing in it
    case ENOTDIR: // a path through something that is not a directory
        return kComNoSerialPort;
    default: // EACCES, EPERM, EBUSY, ...: the port exists but cannot be had
        return kComCannotOpenPort;
    }
}

} // namespace engine::detail::com

// Serial devices under the COM port numbers: which device a port number
// names, and how its line is set up with termios. Private to com*.cpp.
#pragma once

#include <string>

namespace engine::detail::com {

// The device of COM port `port` (1 to 255): the value of the environment
// variable TAVRIK_COM<port> when it is set and not empty, else the default
// table:
//   COM1  .. COM4   ->  /dev/ttyS0   .. /dev/ttyS3    (on-board UARTs)
//   COM5  .. COM8   ->  /dev/ttyUSB0 .. /dev/ttyUSB3  (USB-serial adapters)
//   COM9  .. COM12  ->  /dev/ttyACM0 .. /dev/ttyACM3  (USB CDC-ACM devices)
// Returns "" for a port that has no default and no variable.
std::string DevicePath(int port);

// True when `baud` is a rate the line can be set to.
bool IsSupportedBaud(long baud);

// Sets up an open terminal for raw binary transfer: the given rate, parity
// (0 none, 1 odd, 2 even, 3 mark, 4 space), data bits and stop bits, modem
// lines ignored (CLOCAL), receiver on, no hardware or software handshake.
// The arguments must have been checked. Returns 0 or a negative port error.
int ConfigureLine(int fd, long baud, int parity, int dataBits, int stopBits);

// Switches RTS/CTS handshake on or off. Returns 0 or a negative port error.
int SetHardwareHandshake(int fd, bool on);

// The port error for a failed open() with this errno: a device that does
// not exist or has no hardware behind it is kComNoSerialPort, anything else
// (permission, busy, ...) kComCannotOpenPort.
int OpenErrorFor(int err);

} // namespace engine::detail::com

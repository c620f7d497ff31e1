// What the serial port class needs from the system, kept apart from the
// class so that it can be checked without a device: the COM port map, the
// line settings as termios, and the texts of recorded failures.
#pragma once

#include <termios.h>

#include <string>

// The system's parity and stop-bit codes, as SetLineParameters takes them.
enum : int { NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4 };
enum : int { ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2 };

// The system's error codes that the failure texts name; errno values are
// turned into these so that the texts read the same on every platform.
enum : unsigned {
    ERROR_INVALID_FUNCTION = 1,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_TOO_MANY_OPEN_FILES = 4,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_GEN_FAILURE = 31,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_OPERATION_ABORTED = 995,
    ERROR_IO_INCOMPLETE = 996,
    ERROR_IO_PENDING = 997,
    ERROR_IO_DEVICE = 1117,
    ERROR_INVALID_USER_BUFFER = 1784,
};

unsigned SystemErrorFromErrno(int err);
// "OpenPort" , 1, 2 -> "OpenPort[0001]CREATE_ALWAYS"; at most 131 characters.
std::string FailureText(const char* name, int code, unsigned systemError);

// The device behind "COM<portNumber>": [PORTS] COM<n> of Config\ComPorts.ini
// under the program directory, else /dev/ttyS<n-1>. Empty when the number
// names no port or the value is not an absolute path.
std::string SerialPortPath(const std::string& programDirectory, int portNumber);

// The termios speed of a baud rate, or B0 when termios names none for it.
speed_t BaudConstant(int baudRate);
// Sets the open line's rate through the kernel's arbitrary-rate interface, which takes any
// rate the driver can run at (14400, 56000, 128000 ... as well as the named ones); named is
// BaudConstant(baudRate). False when the line refuses it.
bool SetLineSpeed(int fd, int baudRate, speed_t named);

struct LineParameters {
    int baudRate = 9600;
    int stopBits = ONESTOPBIT;
    int parity = NOPARITY;
    bool dtrDsr = false;
    bool rtsCts = false;
    bool xonXoff = false;
};
// Raw 8-bit line with the given framing and flow control, and the speed when termios
// names it (any other positive rate is left to SetLineSpeed); every other field stays as
// read. False (and t untouched) when the port would refuse them.
bool MakeLineSettings(termios& t, const LineParameters& p);

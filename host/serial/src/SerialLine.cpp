/*
 * Platform side of the serial port. It turns errno values into system error codes, formats failure
 * texts, looks up a COM number's device in the port map, and builds raw termios settings from the
 * line parameters. Serial.cpp uses these while opening and configuring a port and when it records
 * failures.
 */
#include "serial/SerialLine.h"

#include <cerrno>
#include <cstdio>

#include "platform/profile.h"

unsigned SystemErrorFromErrno(int err)
{
    // Any errno not listed becomes GEN_FAILURE; EAGAIN counts as a pending operation.
    switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return ERROR_FILE_NOT_FOUND;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ECANCELED:
        return ERROR_OPERATION_ABORTED;
    case EAGAIN:
    case EINPROGRESS:
        return ERROR_IO_PENDING;
    case EIO:
        return ERROR_IO_DEVICE;
    case EFAULT:
        return ERROR_INVALID_USER_BUFFER;
    case ENOTTY:
        return ERROR_INVALID_FUNCTION;
    default:
        return ERROR_GEN_FAILURE;
    }
}

std::string FailureText(const char* name, int code, unsigned systemError)
{
    char text[160];
    const char* tail = nullptr;
    // Codes without a name come out as a number: ("ReadBlock", 1, 6) gives "ReadBlock[0001] #6".
    switch (systemError) {
    case 2: tail = "CREATE_ALWAYS"; break;
    case 4: tail = "OPEN_ALWAYS"; break;
    case 8: tail = "NOT_ENOUGH_MEMORY"; break;
    case 995: tail = "OPERATION_ABORT"; break;
    case 996: tail = "IO_INCOMPLETE"; break;
    case 997: tail = "IO_PENDING"; break;
    case 1784: tail = "INVALID_USER_BUFFER"; break;
    default: break;
    }
    if (tail != nullptr)
        std::snprintf(text, sizeof text, "%s[%04d]%s", name, code, tail);
    else
        std::snprintf(text, sizeof text, "%s[%04d] #%u", name, code, systemError);
    // snprintf has already cut long names to the buffer; the cut to 131 comes on top of that.
    std::string s(text);
    if (s.size() > 131)
        s.resize(131);  // the text member holds 132 characters with its NUL
    return s;
}

std::string SerialPortPath(const std::string& programDirectory, int portNumber)
{
    // Port 3 gives the key COM3 and the fallback /dev/ttyS2; numbers below 1 name no port.
    if (portNumber < 1)
        return std::string();
    char key[16];
    char fallback[32];
    std::snprintf(key, sizeof key, "COM%d", portNumber);
    std::snprintf(fallback, sizeof fallback, "/dev/ttyS%d", portNumber - 1);
    char value[260];
    const std::string ini = programDirectory + "\\Config\\ComPorts.ini";
    GetPrivateProfileString("PORTS", key, fallback, value, sizeof value, ini.c_str());
    // The map is outside input: only an absolute device path is opened.
    if (value[0] != '/')
        return std::string();
    return value;
}

speed_t BaudConstant(int baudRate)
{
    static const struct {
        int rate;
        speed_t speed;
    } table[] = {
        {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300},
        {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600},
        {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
#ifdef B460800
        {460800, B460800},
#endif
#ifdef B921600
        {921600, B921600},
#endif
    };
    // A rate not in the table, 14400 for example, gives B0. The two highest rates are listed only
    // where termios defines them.
    for (const auto& e : table)
        if (e.rate == baudRate)
            return e.speed;
    return B0;
}

bool MakeLineSettings(termios& t, const LineParameters& p)
{
    // Works on a copy, so t changes only once every check has passed.
    if (p.baudRate <= 0)
        return false;
    const speed_t speed = BaudConstant(p.baudRate);
    tcflag_t parity = 0;
    switch (p.parity) {
    case NOPARITY: break;
    case ODDPARITY: parity = PARENB | PARODD; break;
    case EVENPARITY: parity = PARENB; break;
#ifdef CMSPAR
    case MARKPARITY: parity = PARENB | CMSPAR | PARODD; break;
    case SPACEPARITY: parity = PARENB | CMSPAR; break;
#endif
    // Without CMSPAR, mark and space parity fall through to this refusal along with unknown codes.
    default: return false;
    }
    tcflag_t stop = 0;
    if (p.stopBits == TWOSTOPBITS)
        stop = CSTOPB;
    else if (p.stopBits != ONESTOPBIT)
        return false;  // one and a half stop bits do not go with 8 data bits

    termios n = t;
    if (speed != B0 && (cfsetispeed(&n, speed) != 0 || cfsetospeed(&n, speed) != 0))
        return false;
    // Binary: nothing translated, stripped or echoed, received parity not checked.
    n.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    n.c_oflag &= ~OPOST;
    n.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Framing and flow bits are cleared before they are set, so none of the previous settings
    // survive.
    n.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
#ifdef CMSPAR
    n.c_cflag &= ~CMSPAR;
#endif
    n.c_cflag |= CS8 | CREAD | CLOCAL | parity | stop;
    if (p.rtsCts)
        n.c_cflag |= CRTSCTS;
    if (p.xonXoff) {
        n.c_iflag |= IXON | IXOFF;
        // The usual XON and XOFF control characters.
        n.c_cc[VSTART] = 17;
        n.c_cc[VSTOP] = 19;
    }
    // Reads take what is queued and never wait.
    n.c_cc[VMIN] = 0;
    n.c_cc[VTIME] = 0;
    t = n;
    return true;
}

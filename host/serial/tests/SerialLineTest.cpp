// The port's dealings with the system that need no device: failure texts,
// the COM port map and the line settings.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "PtyPair.h"
#include "serial/Serial.h"

namespace {

// One expected failure text: the name and code passed to FailureText, the errno that
// SystemErrorFromErrno maps to a system error, and the whole resulting text.
struct FailureCase {
    const char* name;
    int code;
    int err;  // errno as the failing call left it
    const char* text;
};

// The texts have the form name, then the code as four digits in brackets, then either a name for
// the error or a space, a hash and a number. For example, "WaitCommEvent Error!", 99 and EINVAL
// give "WaitCommEvent Error![0099] #87". Several errno values may share one text, as ENOENT and
// ENXIO do, and as EBUSY and EACCES do.
TEST(SerialFailureText, NamesTheSystemError)
{
    const FailureCase cases[] = {
        {"OpenPort", 1, ENOENT, "OpenPort[0001]CREATE_ALWAYS"},
        {"OpenPort", 1, ENXIO, "OpenPort[0001]CREATE_ALWAYS"},
        {"OpenPort", 1, EMFILE, "OpenPort[0001]OPEN_ALWAYS"},
        {"OpenPort", 3, ENOMEM, "OpenPort[0003]NOT_ENOUGH_MEMORY"},
        {"WriteBlock", 1, ECANCELED, "WriteBlock[0001]OPERATION_ABORT"},
        {"WriteBlock", 1, EAGAIN, "WriteBlock[0001]IO_PENDING"},
        {"ReadBlock", 1, EFAULT, "ReadBlock[0001]INVALID_USER_BUFFER"},
        {"OpenPort", 1, EBUSY, "OpenPort[0001] #5"},
        {"OpenPort", 1, EACCES, "OpenPort[0001] #5"},
        {"OpenPort", 3, ENOTTY, "OpenPort[0003] #1"},
        {"ReadBlock", 1, EIO, "ReadBlock[0001] #1117"},
        {"WaitCommEvent Error!", 99, EINVAL, "WaitCommEvent Error![0099] #87"},
        {"WriteChar", 1, ENOSPC, "WriteChar[0001] #31"},
    };
    // strerror of the errno is streamed into each failure message, so a failing row shows which
    // errno it was.
    for (const FailureCase& c : cases)
        EXPECT_EQ(FailureText(c.name, c.code, SystemErrorFromErrno(c.err)), c.text) << std::strerror(c.err);
    // A system error passed in directly, without going through the errno mapping.
    EXPECT_EQ(FailureText("X", 7, ERROR_IO_INCOMPLETE), "X[0007]IO_INCOMPLETE");
}

TEST(SerialFailureText, FitsTheTextMember)
{
    const std::string longName(200, 'n');
    // The name is 200 characters long and the text keeps only its first 131. The bracketed code is
    // cut off along with the rest of the name.
    const std::string text = FailureText(longName.c_str(), 1, 2);
    EXPECT_EQ(text.size(), 131u);
    EXPECT_EQ(text, longName.substr(0, 131));
}

// Without a map, COMn becomes /dev/ttyS(n-1), so COM12 is /dev/ttyS11, and numbers below 1 give an
// empty path. A mapped key serves only its own number, and section and key match without regard to
// case. Both CRLF and LF line ends are read. A value must be a non-empty absolute path, which is
// taken as written even with .. in it.
TEST(SerialPortPath, MapsComNumbersThroughTheIniFile)
{
    TempProgramDir dir;
    struct Case {
        const char* what;
        const char* ini;  // content of Config/ComPorts.ini, null: no file
        int number;
        const char* path;
    } cases[] = {
        {"no map: COM1", nullptr, 1, "/dev/ttyS0"},
        {"no map: COM3", nullptr, 3, "/dev/ttyS2"},
        {"no map: COM12", nullptr, 12, "/dev/ttyS11"},
        {"COM0 names no port", nullptr, 0, ""},
        {"a negative number names no port", nullptr, -4, ""},
        {"mapped key", "[PORTS]\r\nCOM3=/dev/pts/9\r\n", 3, "/dev/pts/9"},
        {"other keys keep their default", "[PORTS]\r\nCOM3=/dev/pts/9\r\n", 2, "/dev/ttyS1"},
        {"names match without case", "[ports]\ncom2=/dev/ttyUSB0\n", 2, "/dev/ttyUSB0"},
        {"a relative value is refused", "[PORTS]\nCOM1=ttyUSB0\n", 1, ""},
        {"an empty value is refused", "[PORTS]\nCOM1=\n", 1, ""},
        {"a value that climbs up is still a path", "[PORTS]\nCOM1=/dev/../dev/ttyS4\n", 1, "/dev/../dev/ttyS4"},
    };
    // Each case starts with no ini file, so a file written for one case never answers for the
    // next; remove on a missing file just returns false.
    for (const Case& c : cases) {
        const std::string ini = dir.Path() + "/Config/ComPorts.ini";
        std::filesystem::remove(ini);
        if (c.ini != nullptr)
            std::ofstream(ini, std::ios::binary) << c.ini;
        EXPECT_EQ(SerialPortPath(dir.Path(), c.number), c.path) << c.what;
    }
}

TEST(SerialPortPath, FindsTheConfigFolderWithoutRegardToCase)
{
    TempProgramDir dir;
    // Both the folder and the file name differ in case from Config/ComPorts.ini, and the map is
    // still found.
    std::filesystem::rename(dir.Path() + "/Config", dir.Path() + "/config");
    std::ofstream(dir.Path() + "/config/comports.INI", std::ios::binary) << "[PORTS]\nCOM1=/dev/pts/3\n";
    EXPECT_EQ(SerialPortPath(dir.Path(), 1), "/dev/pts/3");
}

// A cooked terminal, the way a port may be left by whatever used it before.
termios CookedTerminal()
{
    // Each field set here is one that MakeLineSettings must either change or keep. It sets seven
    // bits with parity, canonical echoing input, CR translation, output processing, an interrupt
    // character, and VMIN 1 and VTIME 5, all at 2400 baud.
    termios t{};
    t.c_iflag = ICRNL | IXON | IXANY | ISTRIP | INPCK | BRKINT | IGNCR;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS7 | PARENB | CREAD | HUPCL | CRTSCTS;
    t.c_lflag = ICANON | ECHO | ECHOE | ISIG | IEXTEN;
    t.c_cc[VINTR] = 3;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 5;
    cfsetispeed(&t, B2400);
    cfsetospeed(&t, B2400);
    return t;
}

TEST(SerialLineSettings, RawEightBitLineWithTheGivenFramingAndFlow)
{
    struct Case {
        LineParameters p;
        speed_t speed;
        // The exact subset of the three parity flags the line must end with: mark parity sets all
        // three, and space parity sets PARENB with CMSPAR.
        tcflag_t parityBits;  // of PARENB | PARODD | CMSPAR
        bool twoStop;
    } cases[] = {
        {{19200, ONESTOPBIT, NOPARITY, false, false, false}, B19200, 0, false},
        {{9600, TWOSTOPBITS, ODDPARITY, false, false, false}, B9600, PARENB | PARODD, true},
        {{115200, ONESTOPBIT, EVENPARITY, false, true, false}, B115200, PARENB, false},
        {{1200, ONESTOPBIT, MARKPARITY, true, false, true}, B1200, PARENB | PARODD | CMSPAR, false},
        {{38400, TWOSTOPBITS, SPACEPARITY, true, true, true}, B38400, PARENB | CMSPAR, true},
        {{110, ONESTOPBIT, NOPARITY, false, false, true}, B110, 0, false},
    };
    for (const Case& c : cases) {
        // The trace names the parameters of the row, so a failing row can be told apart from the
        // others.
        SCOPED_TRACE(testing::Message() << "baud " << c.p.baudRate << " parity " << c.p.parity << " stop "
                                        << c.p.stopBits << " rts " << c.p.rtsCts << " xon " << c.p.xonXoff);
        termios t = CookedTerminal();
        ASSERT_TRUE(MakeLineSettings(t, c.p));
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        // Eight data bits, although the cooked terminal started at seven with parity.
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parityBits);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStop);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.p.rtsCts);
        // CLOCAL is set so the line ignores modem control lines; CREAD keeps the receiver on.
        EXPECT_NE(t.c_cflag & CLOCAL, 0u);
        EXPECT_NE(t.c_cflag & CREAD, 0u);
        EXPECT_EQ((t.c_iflag & IXON) != 0, c.p.xonXoff);
        EXPECT_EQ((t.c_iflag & IXOFF) != 0, c.p.xonXoff);
        if (c.p.xonXoff) {
            // 17 and 19 are the ASCII XON and XOFF codes.
            EXPECT_EQ(t.c_cc[VSTART], 17);
            EXPECT_EQ(t.c_cc[VSTOP], 19);
        }
        // Binary: received parity unchecked, nothing translated or echoed.
        EXPECT_EQ(t.c_iflag & (INPCK | ISTRIP | ICRNL | IGNCR | IXANY | BRKINT), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        // With VMIN and VTIME both 0, a read returns at once with whatever is waiting, even
        // nothing.
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_EQ(t.c_cc[VTIME], 0);
        // What the line settings do not touch stays as read.
        EXPECT_EQ(t.c_cc[VINTR], 3);
        EXPECT_NE(t.c_cflag & HUPCL, 0u);
        EXPECT_NE(t.c_oflag & ONLCR, 0u);
    }
}

TEST(SerialLineSettings, RefusesWhatTheLineCannotDo)
{
    // Zero and negative rates, one and a half or unknown stop bits, and parity codes outside the
    // known ones are all refused.
    const LineParameters cases[] = {
        {0, ONESTOPBIT, NOPARITY},
        {-9600, ONESTOPBIT, NOPARITY},
        {9600, ONE5STOPBITS, NOPARITY},
        {9600, 3, NOPARITY},
        {9600, ONESTOPBIT, 5},
        {9600, ONESTOPBIT, -1},
    };
    for (const LineParameters& p : cases) {
        termios t = CookedTerminal();
        // A byte-for-byte copy of the input, so the check below can see that a refusal wrote
        // nothing into any field.
        const termios before = t;
        EXPECT_FALSE(MakeLineSettings(t, p)) << p.baudRate << " " << p.stopBits << " " << p.parity;
        EXPECT_EQ(std::memcmp(&t, &before, sizeof t), 0) << "left untouched";
    }
}

TEST(SerialLineSettings, RatesThatTermiosDoesNotNameAreLeftToThePort)
{
    // The port sets these through the kernel's arbitrary-rate interface after the line settings.
    for (int rate : {14400, 56000, 128000, 256000, 12345}) {
        SCOPED_TRACE(rate);
        termios t = CookedTerminal();
        ASSERT_TRUE(MakeLineSettings(t, {rate, TWOSTOPBITS, EVENPARITY}));
        // The rate stays at the B2400 that CookedTerminal set, while the framing and raw mode are
        // still applied.
        EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
        EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB), static_cast<tcflag_t>(CS8 | PARENB | CSTOPB));
        EXPECT_EQ(t.c_lflag & ICANON, 0u);
    }
}

}  // namespace

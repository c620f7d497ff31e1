// The serial port on a pseudo-terminal: opening, the line, writing, the
// reader and its hand-over to the owner window, the ring, closing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "LineRates.h"
#include "PtyPair.h"
#include "GuiTestSupport.h"
#include "TimeFactor.h"
#include "serial/Serial.h"

namespace {

// The same value as OwnerWindow's default closedMessage, so the owner counts this notification as
// a closed message and not as unexpected.
constexpr UINT kClosedMessage = 1055;

std::string FileContent(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string, because the iterator range is then
    // empty.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool StartsWith(const std::vector<std::uint8_t>& whole, const std::vector<std::uint8_t>& part, std::size_t count)
{
    // True when the first count bytes of part equal the start of whole; a count larger than either
    // vector gives false rather than reading past its end.
    return count <= whole.size() && count <= part.size() && std::equal(part.begin(), part.begin() + count, whole.begin());
}

class SerialPortTest : public testing::Test {
protected:
    void SetUp() override
    {
        // An assertion in SetUp ends the test before the body when no pseudo-terminal could be
        // made. COM1 is then mapped to its slave end, which MakePort's index 0 opens.
        ASSERT_TRUE(pty.Ok());
        dir.MapPort(1, pty.SlavePath());
        PumpEvents(0);
    }

    std::unique_ptr<Cserial> MakePort(const SerialSettings& settings = MorvaneSerialSettings(), int portIndex = 0)
    {
        // Each port is wired to the fixture's owner window and left with no handshake at 19200
        // baud, 8 bits, one stop bit and no parity. Setting owner.port makes OwnerWindow::Proc
        // drain this port's ring; a later MakePort replaces it.
        auto port = std::make_unique<Cserial>(settings);
        port->SetProgramDirectory(dir.Path());
        port->SetNotify(owner.Hwnd(), UM_SERIAL_DATA, kClosedMessage);
        port->SetHandshake(0, 0, 0);
        port->SetLineParameters(portIndex, 19200, 8, ONESTOPBIT, NOPARITY);
        owner.port = port.get();
        return port;
    }

    static bool OpenAndStart(Cserial& port)
    {
        // A failed open returns 0. StartReader leaves the reader suspended until ResumeReader, as
        // ReaderWaitsForResumeAndStopsOnRequest shows, so both are needed before data reaches the
        // owner.
        if (port.OpenPort() == 0)
            return false;
        port.StartReader();
        port.ResumeReader();
        return true;
    }

    bool PumpUntilReceived(std::size_t count, int ms = 5000)
    {
        return PumpUntil([&] { return owner.received.size() >= count; }, ms);
    }

    // Waits, without running the event loop, until pred() holds; returns pred().
    template <class Pred>
    static bool WaitWithoutLoop(Pred pred, int ms)
    {
        const auto end = std::chrono::steady_clock::now() + test_time::Scaled(std::chrono::milliseconds(ms));
        // Polls every 2 ms without dispatching anything, so a queued hand-over stays queued while
        // the test waits.
        while (!pred()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Waits, without running the event loop, until a hand-over is queued.
    static bool WaitForQueuedCall(int ms)
    {
        // A pending event in the application here is the reader's queued hand-over of a block to
        // the owner.
        return WaitWithoutLoop([] { return wxTheApp->HasPendingEvents(); }, ms);
    }

    PtyPair pty;
    TempProgramDir dir;
    OwnerWindow owner;
};

// ---- opening ----

enum class Device { Missing, Relative, PlainFile, Folder, Pty, HeldPty };

// What ComPorts.ini maps COM1 to, the port index and line parameters to open with, and the error
// text the failed open must leave.
struct OpenFailureCase {
    const char* what;
    Device device;
    int portIndex;
    int baud;
    int stopBits;
    int parity;
    const char* text;
};

// Each row remaps COM1 before opening. Index -1 asks for COM0, which has no path and so fails like
// a missing device. A plain file opens but is no terminal, while a folder or a slave already held
// fails in the open itself. Bad line parameters fail later, in the SetCommState step. After any
// failure the reader refuses to start, and a write reports the port as unusable.
TEST_F(SerialPortTest, PortThatCannotBeOpenedStaysClosedWithItsReason)
{
    const OpenFailureCase cases[] = {
        {"no such device", Device::Missing, 0, 19200, ONESTOPBIT, NOPARITY, "OpenPort[0001]CREATE_ALWAYS"},
        {"a relative path in the map", Device::Relative, 0, 19200, ONESTOPBIT, NOPARITY, "OpenPort[0001]CREATE_ALWAYS"},
        {"COM0", Device::Pty, -1, 19200, ONESTOPBIT, NOPARITY, "OpenPort[0001]CREATE_ALWAYS"},
        {"a plain file is no port", Device::PlainFile, 0, 19200, ONESTOPBIT, NOPARITY, "OpenPort[0003] #1"},
        {"a folder", Device::Folder, 0, 19200, ONESTOPBIT, NOPARITY, "OpenPort[0001] #5"},
        {"a port another one holds", Device::HeldPty, 0, 19200, ONESTOPBIT, NOPARITY, "OpenPort[0001] #5"},
        {"no rate at all", Device::Pty, 0, 0, ONESTOPBIT, NOPARITY, "SetupConnection()->SetCommState()"},
        {"one and a half stop bits", Device::Pty, 0, 19200, ONE5STOPBITS, NOPARITY,
         "SetupConnection()->SetCommState()"},
        {"an unknown parity code", Device::Pty, 0, 19200, ONESTOPBIT, 9, "SetupConnection()->SetCommState()"},
    };
    const std::string plainFile = dir.Path() + "/plain.txt";
    std::ofstream(plainFile) << "not a port";
    for (const OpenFailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        switch (c.device) {
        case Device::Missing: dir.MapPort(1, dir.Path() + "/ttyNone"); break;
        case Device::Relative: dir.MapPort(1, "ttyS0"); break;
        case Device::PlainFile: dir.MapPort(1, plainFile); break;
        case Device::Folder: dir.MapPort(1, dir.Path()); break;
        case Device::Pty:
        case Device::HeldPty: dir.MapPort(1, pty.SlavePath()); break;
        }
        std::unique_ptr<Cserial> holder;
        if (c.device == Device::HeldPty) {
            // A second port holds the slave end open, so the port under test meets a device
            // already in use.
            holder = std::make_unique<Cserial>();
            holder->SetProgramDirectory(dir.Path());
            ASSERT_EQ(holder->OpenPort(), 1);
        }
        // Counted after the holder opened, so the difference measures only the failed port; the
        // inner block destroys that port before the count is taken again.
        const int descriptors = OpenDescriptorCount();
        {
            auto port = MakePort();
            port->SetLineParameters(c.portIndex, c.baud, 8, c.stopBits, c.parity);
            EXPECT_EQ(port->OpenPort(), 0);
            EXPECT_EQ(port->LastErrorText(), c.text);
            EXPECT_FALSE(port->IsOpen());
            port->StartReader();
            EXPECT_FALSE(port->IsReaderRunning());
            EXPECT_EQ(port->WriteBlock("x", 1), 0);
            EXPECT_EQ(port->LastErrorText(), "WriteBlock[0001] #6");
        }
        EXPECT_EQ(OpenDescriptorCount(), descriptors) << "the failed open keeps no descriptor";
    }
    // Trying the plain file as a port neither truncated nor wrote it.
    EXPECT_EQ(FileContent(plainFile), "not a port");
}

TEST_F(SerialPortTest, PortIndexOpensComOfTheNextNumber)
{
    dir.MapPort(1, dir.Path() + "/ttyNone1");
    dir.MapPort(2, dir.Path() + "/ttyNone2");
    dir.MapPort(3, pty.SlavePath());
    dir.MapPort(4, dir.Path() + "/ttyNone4");
    // Index i opens COM(i+1), so only index 2 reaches COM3 and the pseudo-terminal; the other
    // indexes land on missing devices.
    const struct {
        int index;
        int opens;
    } cases[] = {{2, 1}, {0, 0}, {1, 0}, {3, 0}};
    for (const auto& c : cases) {
        auto port = MakePort(MorvaneSerialSettings(), c.index);
        EXPECT_EQ(port->OpenPort(), c.opens) << "index " << c.index;
        if (c.opens) {
            // The bytes written arrive at the master, which proves that index 2 opened the
            // pseudo-terminal and not another mapped device.
            ASSERT_EQ(port->WriteBlock("COM3", 4), 1);
            const auto got = pty.Read(4, 1000);
            EXPECT_EQ(std::string(got.begin(), got.end()), "COM3");
        }
    }
}

TEST_F(SerialPortTest, OpeningAnOpenPortAgainReopensIt)
{
    auto port = MakePort();
    ASSERT_TRUE(OpenAndStart(*port));
    // Counted while the first opening and its reader are live; the reopen replaces the line
    // descriptor with a new one, so only the reader's descriptors are missing afterwards.
    const int descriptors = OpenDescriptorCount();
    EXPECT_EQ(port->OpenPort(), 1) << port->LastErrorText();
    EXPECT_TRUE(port->IsOpen());
    EXPECT_FALSE(port->IsReaderRunning()) << "the reader of the first opening is stopped";
    EXPECT_EQ(OpenDescriptorCount(), descriptors - 2) << "only the reader's wake-up pipe is gone";
}

// ---- the line ----

struct LineCase {
    // The byte size is passed to SetLineParameters; speed is the termios constant the terminal
    // must show for baud.
    int baud;
    int byteSize;
    int stopBits;
    int dtrDsr, rtsCts, xonXoff;
    speed_t speed;
};

// The settings are set and read through the master, and the test expects to see in them what the
// port applied to its slave end.
TEST_F(SerialPortTest, LineParametersReachTheTerminal)
{
    const LineCase cases[] = {
        {19200, 8, ONESTOPBIT, 0, 0, 0, B19200},
        {9600, 7, TWOSTOPBITS, 0, 1, 0, B9600},
        {115200, 8, ONESTOPBIT, 1, 0, 1, B115200},
        {2400, 8, TWOSTOPBITS, 1, 1, 1, B2400},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.baud << " baud, handshakes " << c.dtrDsr << c.rtsCts << c.xonXoff);
        // Leave the terminal cooked and with flow control, as a previous user might.
        termios before;
        ASSERT_EQ(tcgetattr(pty.Master(), &before), 0);
        before.c_lflag |= ICANON | ECHO | ISIG;
        before.c_iflag |= ICRNL | IXON | IXOFF;
        before.c_oflag |= OPOST;
        before.c_cflag |= CRTSCTS;
        ASSERT_EQ(tcsetattr(pty.Master(), TCSANOW, &before), 0);

        auto port = MakePort();
        port->SetHandshake(c.dtrDsr, c.rtsCts, c.xonXoff);
        // Each row starts from a terminal made cooked and with flow control, so every expectation
        // below shows that the port cleared or set the field itself.
        port->SetLineParameters(0, c.baud, c.byteSize, c.stopBits, NOPARITY);
        ASSERT_EQ(port->OpenPort(), 1) << port->LastErrorText();

        termios t;
        ASSERT_EQ(tcgetattr(pty.Master(), &t), 0);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8)) << "the line always gets 8 bits";
        // The row with byte size 7 still expects CS8 above, and each stop bit and handshake choice
        // shows up in its own flag.
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.stopBits == TWOSTOPBITS);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.rtsCts != 0);
        EXPECT_EQ((t.c_iflag & (IXON | IXOFF)) != 0, c.xonXoff != 0);
        if (c.xonXoff) {
            EXPECT_EQ(t.c_cc[VSTART], 17);
            EXPECT_EQ(t.c_cc[VSTOP], 19);
        }
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(t.c_iflag & ICRNL, 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_NE(t.c_cflag & CLOCAL, 0u);
    }
}

TEST_F(SerialPortTest, SetupConnectionNeedsAnOpenPort)
{
    auto port = MakePort();
    // Before any open there is no line to read settings from, and the call fails with its own
    // text.
    EXPECT_EQ(port->SetupConnection(), 0);
    EXPECT_EQ(port->LastErrorText(), "SetupConnection()->GetCommState");
    ASSERT_EQ(port->OpenPort(), 1);
    // New parameters reach an open line by calling SetupConnection again, without reopening: the
    // rate becomes B57600 and two stop bits set CSTOPB.
    port->SetLineParameters(0, 57600, 8, TWOSTOPBITS, NOPARITY);
    EXPECT_EQ(port->SetupConnection(), 1);
    termios t;
    ASSERT_EQ(tcgetattr(pty.Master(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B57600));
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
}

TEST_F(SerialPortTest, AnyRateReachesTheLine)
{
    // Rates of the settings that termios names and rates it does not.
    for (int rate : {14400, 56000, 128000, 256000, 12345, 19200, 115200, 300}) {
        SCOPED_TRACE(rate);
        auto port = MakePort();
        port->SetLineParameters(0, rate, 8, ONESTOPBIT, NOPARITY);
        ASSERT_EQ(port->OpenPort(), 1) << port->LastErrorText();
        LineRates rates;
        ASSERT_TRUE(ReadLineRates(pty.Master(), rates));
        // Input and output rates must both equal the asked rate.
        EXPECT_EQ(rates.output, static_cast<unsigned>(rate));
        EXPECT_EQ(rates.input, static_cast<unsigned>(rate));
        termios t;
        ASSERT_EQ(tcgetattr(pty.Master(), &t), 0);
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(t.c_lflag & ICANON, 0u);
        // Bytes go both ways at that rate.
        EXPECT_EQ(port->WriteBlock("rate", 4), 1);
        EXPECT_EQ(pty.Read(4, 1000), (std::vector<std::uint8_t>{'r', 'a', 't', 'e'}));
    }
}

// ---- writing ----

struct WriteCase {
    const char* what;
    // WriteChar is used for each byte when true; otherwise a single WriteBlock sends them all.
    bool oneAtATime;  // WriteChar for each byte, else one WriteBlock
    std::vector<std::uint8_t> bytes;
};

// The empty row checks that a zero-length block still returns 1, and that Read of zero bytes is
// empty. The control and high bytes must pass unchanged through the raw line. The one-byte read
// with a short quiet time shows that nothing extra was added, such as a CR before an LF.
TEST_F(SerialPortTest, WrittenBytesArriveAtTheOtherEnd)
{
    const WriteCase cases[] = {
        {"one byte", false, {0x41}},
        {"nothing", false, {}},
        {"bytes a terminal would act on", false, {0x00, 0x0D, 0x0A, 0x11, 0x13, 0x03, 0x1A, 0x7F, 0xFF, 0x80}},
        {"a 445-byte frame", false, Pattern(445, 1)},
        {"a frame one character at a time", true, Pattern(300, 2)},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto port = MakePort();
        ASSERT_TRUE(OpenAndStart(*port));
        if (c.oneAtATime) {
            for (std::uint8_t b : c.bytes)
                ASSERT_EQ(port->WriteChar(b), 1);
        } else {
            EXPECT_EQ(port->WriteBlock(c.bytes.data(), static_cast<int>(c.bytes.size())), 1);
        }
        EXPECT_EQ(pty.Read(c.bytes.size(), 500), c.bytes);
        EXPECT_TRUE(pty.Read(1, 30).empty()) << "nothing more";
        EXPECT_EQ(port->LastErrorText(), "");
    }
}

TEST_F(SerialPortTest, WriteThatDoesNotCompleteAtOnceGoesOnFromACopy)
{
    auto port = MakePort();
    ASSERT_TRUE(OpenAndStart(*port));
    // 256 KiB is more than the pseudo-terminal takes at once, so the write cannot finish before
    // WriteBlock returns.
    const std::vector<std::uint8_t> sent = Pattern(256 * 1024, 3);
    std::vector<std::uint8_t> buffer = sent;
    // An unfinished block returns 0 and records IO_PENDING, yet the bytes go on being written.
    EXPECT_EQ(port->WriteBlock(buffer.data(), static_cast<int>(buffer.size())), 0);
    EXPECT_EQ(port->LastErrorText(), "WriteBlock[0001]IO_PENDING");
    // Zeroing the caller's buffer would corrupt the line if the port still wrote from it; the
    // intact bytes read below show that it works from a copy.
    std::fill(buffer.begin(), buffer.end(), 0);  // the caller's buffer is free again
    EXPECT_EQ(port->WriteChar(0xAB), 1) << "a character left pending is no failure";
    // The queued character returns 1 and leaves the pending block's text as the last error.
    EXPECT_EQ(port->LastErrorText(), "WriteBlock[0001]IO_PENDING");

    std::vector<std::uint8_t> expected = sent;
    expected.push_back(0xAB);
    // Reading drains the kernel side, letting the pending block finish, and the character follows
    // it in order.
    EXPECT_EQ(pty.Read(expected.size(), 1000), expected);
    EXPECT_TRUE(pty.Read(1, 30).empty()) << "nothing more";
}

struct TimeoutCase {
    // The write time limits to use, how long to leave the line unread, and whether the whole block
    // must still arrive.
    const char* what;
    SerialSettings settings;
    int waitMs;
    bool allArrive;
};

TEST_F(SerialPortTest, WriteTimeOutDropsWhatIsStillUnsent)
{
    SerialSettings quick = MorvaneSerialSettings();
    // With no per-baud share, the limit is a flat 150 ms whatever the block size.
    quick.writeMultiplierPerBaud = 0;
    quick.writeConstantMs = 150;
    const TimeoutCase cases[] = {
        {"Morvane: no limit worth the name at 19200 baud", MorvaneSerialSettings(), 300, true},
        {"a 150 ms limit", quick, 300, false},
        {"Pelmora: one second", PelmoraSerialSettings(), 1150, false},
    };
    for (const TimeoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto port = MakePort(c.settings);
        ASSERT_TRUE(OpenAndStart(*port));
        const std::vector<std::uint8_t> sent = Pattern(256 * 1024, 4);
        ASSERT_EQ(port->WriteBlock(sent.data(), static_cast<int>(sent.size())), 0);
        // Nobody reads during the wait, so the pseudo-terminal fills and the pending write stalls;
        // any time limit runs out here.
        std::this_thread::sleep_for(std::chrono::milliseconds(c.waitMs));
        const std::vector<std::uint8_t> got = pty.Read(sent.size(), 150);
        if (c.allArrive) {
            EXPECT_EQ(got, sent);
        } else {
            // A timed-out write delivers a prefix of the block and drops the rest.
            EXPECT_LT(got.size(), sent.size());
            EXPECT_TRUE(StartsWith(sent, got, got.size()));
        }
        // The port goes on writing after a time-out.
        ASSERT_EQ(port->WriteBlock("next", 4), 1);
        // Asking for five bytes when four are expected shows that no leftover of the dropped block
        // follows them.
        const auto next = pty.Read(5, 300);
        EXPECT_EQ(std::string(next.begin(), next.end()), "next");
    }
}

TEST_F(SerialPortTest, CancelPendingDropsTheRestOfTheWrites)
{
    auto port = MakePort();
    // ERROR_INVALID_HANDLE is returned both before any open and after the close below.
    EXPECT_EQ(port->CancelPending(), ERROR_INVALID_HANDLE) << "never opened";
    ASSERT_TRUE(OpenAndStart(*port));
    const std::vector<std::uint8_t> sent = Pattern(256 * 1024, 5);
    ASSERT_EQ(port->WriteBlock(sent.data(), static_cast<int>(sent.size())), 0);
    // A second block behind an unfinished one is also reported as not complete.
    ASSERT_EQ(port->WriteBlock("more", 4), 0) << "queued behind the first";
    EXPECT_EQ(port->CancelPending(), 0u);
    // The result is not checked; only the bytes on the line matter.
    port->WriteBlock("END", 3);

    // Asking for more than could arrive shows that "more" never came: the line holds a prefix of
    // the first block and then "END".
    const std::vector<std::uint8_t> got = pty.Read(sent.size() + 8, 150);
    ASSERT_GE(got.size(), 3u);
    EXPECT_LT(got.size(), sent.size());
    EXPECT_TRUE(StartsWith(sent, got, got.size() - 3)) << "what went out is the start of the block";
    EXPECT_EQ(std::string(got.end() - 3, got.end()), "END");

    port->ClosePort();
    EXPECT_EQ(port->CancelPending(), ERROR_INVALID_HANDLE) << "closed";
}

struct TextWriteCase {
    // Which settings to build the port with, whether to open it, and what WriteString must return
    // and leave as the last error text.
    const char* what;
    SerialSettings settings;
    bool open;
    int result;
    const char* text;  // last error text afterwards
};

// A closed port returns 0 and leaves the text of its settings' own language, and nothing reaches
// the line; an open port sends all four bytes and clears the text.
TEST_F(SerialPortTest, TextWriteSendsByteByByteOrNamesTheClosedPort)
{
    const TextWriteCase cases[] = {
        {"Morvane, closed", MorvaneSerialSettings(), false, 0, "Connection Fail"},
        {"Pelmora, closed", PelmoraSerialSettings(), false, 0, "연결이 끊어졌읍니다"},
        {"open", MorvaneSerialSettings(), true, 1, ""},
    };
    for (const TextWriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto port = MakePort(c.settings);
        if (c.open) {
            ASSERT_TRUE(OpenAndStart(*port));
        }
        EXPECT_EQ(port->WriteString("ID?\r"), c.result);
        EXPECT_EQ(port->LastErrorText(), c.text);
        const auto got = pty.Read(4, 100);
        EXPECT_EQ(std::string(got.begin(), got.end()), c.open ? "ID?\r" : "");
        EXPECT_TRUE(pty.Read(1, 30).empty()) << "nothing more";
    }
}

TEST_F(SerialPortTest, ClosingLeavesWhatWasWrittenOnTheLine)
{
    auto port = MakePort();
    ASSERT_TRUE(OpenAndStart(*port));
    const std::vector<std::uint8_t> sent = Pattern(1000, 6);
    ASSERT_EQ(port->WriteBlock(sent.data(), static_cast<int>(sent.size())), 1);
    // ClosePort keeps bytes already written on the line: all 1000 are read after the close. A
    // second close of a closed port still returns 1.
    EXPECT_EQ(port->ClosePort(), 1);
    EXPECT_FALSE(port->IsOpen());
    EXPECT_FALSE(port->IsReaderRunning());
    EXPECT_EQ(port->ClosePort(), 1) << "closing a closed port";
    EXPECT_EQ(pty.Read(sent.size(), 500), sent);
}

// ---- receiving ----

TEST_F(SerialPortTest, BlocksReachTheOwnerInOrderOnItsThread)
{
    // Both settings, whose ring and block sizes differ, carry 300 KiB in order and on the owner's
    // thread.
    for (const SerialSettings& settings : {MorvaneSerialSettings(), PelmoraSerialSettings()}) {
        SCOPED_TRACE(settings.ringSize);
        owner.Reset();
        auto port = MakePort(settings);
        ASSERT_TRUE(OpenAndStart(*port));
        const std::vector<std::uint8_t> sent = Pattern(300 * 1024, 7);
        std::thread writer([&] {
            std::size_t done = 0;
            // Piece sizes vary between 1 and 7001: the step runs 1, 4, 13, 40, 121, 364, 1093,
            // 3280, then 9840 % 7001 + 1 = 2840, and so on.
            for (std::size_t step = 1; done < sent.size(); step = step * 3 % 7001 + 1) {
                const std::size_t n = std::min(step, sent.size() - done);
                pty.Write(sent.data() + done, n);
                done += n;
            }
        });
        const bool all = PumpUntilReceived(sent.size(), 20000);
        // The writer is joined before any assertion, because returning from the test with the
        // thread still joinable would end the process.
        writer.join();
        ASSERT_TRUE(all) << owner.received.size();
        EXPECT_EQ(owner.received, sent);
        // Exactly one blockSizes entry per data message, and each message found between 1 byte and
        // readBlockSize bytes in the ring.
        EXPECT_EQ(owner.dataMessages, static_cast<int>(owner.blockSizes.size()));
        EXPECT_GT(owner.dataMessages, 1);
        for (std::size_t n : owner.blockSizes) {
            EXPECT_GT(n, 0u);
            EXPECT_LE(n, settings.readBlockSize);
        }
        EXPECT_EQ(owner.closedMessages, 0);
        EXPECT_EQ(owner.unexpected, 0) << "data message on another thread or with parameters";
    }
}

TEST_F(SerialPortTest, ReaderWaitsForResumeAndStopsOnRequest)
{
    auto port = MakePort();
    // StartReader on a closed port starts nothing.
    port->StartReader();
    EXPECT_FALSE(port->IsReaderRunning()) << "no reader for a closed port";
    ASSERT_EQ(port->OpenPort(), 1);
    const int threads = ThreadCount();
    // Written before the reader starts; these bytes wait in the kernel until the reader is
    // resumed.
    ASSERT_TRUE(pty.Write("early", 5));
    port->StartReader();
    EXPECT_TRUE(port->IsReaderRunning());
    // The reader is one extra thread, and StopReader below removes it again while the port stays
    // open.
    EXPECT_EQ(ThreadCount(), threads + 1);
    PumpEvents(150);
    EXPECT_EQ(owner.dataMessages, 0) << "suspended until resumed";
    port->ResumeReader();
    ASSERT_TRUE(PumpUntilReceived(5));
    EXPECT_EQ(std::string(owner.received.begin(), owner.received.end()), "early");

    port->StopReader();
    EXPECT_FALSE(port->IsReaderRunning());
    EXPECT_EQ(ThreadCount(), threads);
    ASSERT_TRUE(pty.Write("late", 4));
    PumpEvents(150);
    EXPECT_EQ(owner.received.size(), 5u) << "nothing is read without the reader";
    EXPECT_TRUE(port->IsOpen());
}

TEST_F(SerialPortTest, ReaderWaitsWhileItsBlockIsOnItsWay)
{
    auto port = MakePort();
    ASSERT_TRUE(OpenAndStart(*port));
    PumpEvents(20);
    const std::vector<std::uint8_t> sent = Pattern(3000, 11);
    // The first 100 bytes are read and their hand-over is queued while nothing runs the event
    // loop.
    ASSERT_TRUE(pty.Write(sent.data(), 100));
    ASSERT_TRUE(WaitForQueuedCall(2000));
    // The rest arrives in pieces while the first block waits for the event loop.
    for (std::size_t at = 100; at < sent.size(); at += 100) {
        ASSERT_TRUE(pty.Write(sent.data() + at, 100));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(PumpUntilReceived(sent.size()));
    EXPECT_EQ(owner.received, sent);
    ASSERT_FALSE(owner.blockSizes.empty());
    EXPECT_EQ(owner.blockSizes[0], 100u);
    // While the first block waited, the reader kept reading the later pieces, so pumping delivers
    // them in at most two more messages.
    EXPECT_LE(owner.dataMessages, 3) << "the pieces were read one by one while the first block waited";
}

// A hand-over gives the owner what was held when its call was queued; what the reader read
// meanwhile waits for the event loop to come round, not for the same run of queued calls.
TEST_F(SerialPortTest, WhatArrivesDuringAHandOverWaitsForTheLoopToComeRound)
{
    auto port = MakePort();
    ASSERT_TRUE(OpenAndStart(*port));
    PumpEvents(20);
    bool laterHeld = false;
    // The handler runs during the first hand-over. It writes "later" and waits without running the
    // loop until the port holds those 5 bytes, which shows that the reader goes on reading
    // meanwhile.
    owner.onData = [&](OwnerWindow& o) {
        if (o.dataMessages == 1)
            laterHeld = pty.Write("later", 5) && WaitWithoutLoop([&] { return port->HeldBytes() == 5; }, 2000);
    };
    ASSERT_TRUE(pty.Write("first", 5));
    ASSERT_TRUE(WaitForQueuedCall(2000));
    // Runs every queued call once; the hand-over of "first" runs here.
    wxTheApp->ProcessPendingEvents();
    ASSERT_TRUE(laterHeld) << "the reader did not read on during the hand-over";
    EXPECT_EQ(std::string(owner.received.begin(), owner.received.end()), "first");
    EXPECT_EQ(port->HeldBytes(), 5u);
    // The 5 bytes read during the hand-over were not queued inside this same run of pending
    // events.
    EXPECT_FALSE(wxTheApp->HasPendingEvents()) << "the next hand-over was queued before the loop came round";
    ASSERT_TRUE(PumpUntilReceived(10));
    EXPECT_EQ(std::string(owner.received.begin(), owner.received.end()), "firstlater");
    EXPECT_EQ(port->HeldBytes(), 0u);
    owner.onData = nullptr;
}

// A line that streams faster than the window thread takes it in (as under the sanitizers): the
// thread's timer and its paint still get their turns, and what the port holds meanwhile stays
// within its bound, the rest left to the kernel and the line.
TEST_F(SerialPortTest, ALineFasterThanTheWindowLeavesItsTimerAndPaintTheirTurns)
{
    using Clock = std::chrono::steady_clock;
    for (const SerialSettings& settings : {MorvaneSerialSettings(), PelmoraSerialSettings()}) {
        SCOPED_TRACE(settings.ringSize);
        owner.Reset();
        // What the window's handlers count outlives this body if a wait below fails.
        struct Counts {
            int ticks = 0;
            int paints = 0;
        };
        // The counts live in a shared pointer held by the handlers, because the frame is only
        // destroyed later and its handlers may still run after an early return.
        auto counts = std::make_shared<Counts>();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "line", wxDefaultPosition, wxSize(240, 160));
        // Destroy runs on every exit from this body, including a failed ASSERT.
        struct Destroyer {
            wxFrame* frame;
            ~Destroyer() { frame->Destroy(); }
        } destroyer{frame};
        auto* panel = new wxPanel(frame);
        panel->Bind(wxEVT_PAINT, [panel, counts](wxPaintEvent&) {
            wxPaintDC dc(panel);
            ++counts->paints;
        });
        frame->Show();
        ASSERT_TRUE(PumpUntil([&] { return counts->paints > 0; }, 10000)) << "the window was never painted";
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [counts](wxTimerEvent&) { ++counts->ticks; });

        auto port = MakePort(settings);
        // A window thread that never gets its turn would never come back to fail the test:
        // past this the port is closed, which ends the hand-overs.
        const Clock::time_point guard = Clock::now() + std::chrono::seconds(20);
        std::size_t mostHeld = 0;
        owner.onData = [&](OwnerWindow& o) {
            // Clearing received keeps memory bounded under the stream, and the 1 ms sleep makes
            // the window thread slower than the line.
            o.received.clear();
            mostHeld = std::max(mostHeld, port->HeldBytes());
            // A window thread slower than the line.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (Clock::now() > guard)
                port->ClosePort();
        };
        // The streamer starts before the port opens and keeps retrying while the slave end is not
        // yet open.
        Streamer streamer(pty.Master());
        ASSERT_TRUE(OpenAndStart(*port));
        ASSERT_TRUE(PumpUntil([&] { return owner.dataMessages >= 3; }, 30000));
        const int ticks = counts->ticks;
        const int paints = counts->paints;
        const int messages = owner.dataMessages;
        timer.Start(10);
        panel->Refresh();
        const bool turns = PumpUntil(
            [&] { return counts->ticks >= ticks + 3 && counts->paints > paints && mostHeld > 0; }, 15000);
        timer.Stop();
        EXPECT_TRUE(port->IsOpen()) << "the window thread was held in the hand-overs until the guard";
        EXPECT_TRUE(turns) << "ticks " << counts->ticks - ticks << ", paints " << counts->paints - paints
                           << ", most held " << mostHeld;
        EXPECT_GT(owner.dataMessages, messages) << "the line went on meanwhile";
        EXPECT_GT(mostHeld, 0u) << "the window thread was never behind the line";
        // What the port holds while the window lags never exceeds kHeldBlocks blocks of
        // readBlockSize; the rest stays in the kernel.
        EXPECT_LE(mostHeld, Cserial::kHeldBlocks * settings.readBlockSize);
        // The port is closed before the streamer and the handlers' captures go out of scope at the
        // end of the body.
        port.reset();
        owner.onData = nullptr;
    }
}

// What the reader read reaches the owner with the time it read it, and can be taken at once,
// ahead of a queue of received bytes that does not come round; nothing comes twice.
TEST_F(SerialPortTest, ReceivedBytesKeepTheirTimesAndCanBeTakenAheadOfTheQueue)
{
    using Clock = std::chrono::steady_clock;
    struct Taker {
        Cserial* port = nullptr;
        std::vector<std::uint8_t> bytes;
        // One entry per byte received, the time its run was read.
        std::vector<Clock::time_point> times;  // of each byte
    } taker;
    // A bare handle whose captureless procedure takes the received bytes in runs of up to 64.
    // Every byte of a run gets the time GetRxBlock reports for it, and the loop ends when nothing
    // is left.
    HWND__ hwnd{[](HWND h, UINT msg, WPARAM, LPARAM) -> LRESULT {
                    auto* t = static_cast<Taker*>(h->owner);
                    std::uint8_t run[64];
                    Clock::time_point at;
                    for (int n = 0; msg == UM_SERIAL_DATA && (n = t->port->GetRxBlock(run, sizeof run, at)) > 0;) {
                        t->bytes.insert(t->bytes.end(), run, run + n);
                        t->times.insert(t->times.end(), static_cast<std::size_t>(n), at);
                    }
                    return 0;
                },
                &taker, nullptr};
    auto port = MakePort();
    port->SetNotify(&hwnd, UM_SERIAL_DATA, kClosedMessage);
    taker.port = port.get();
    ASSERT_TRUE(OpenAndStart(*port));
    PumpEvents(20);
    // Queued hand-overs cannot run from here on; the guard below resumes them on any exit from the
    // test.
    wxTheApp->SuspendProcessingOfPendingEvents();
    struct Resumed {
        ~Resumed() { wxTheApp->ResumeProcessingOfPendingEvents(); }
    } resumed;
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(pty.Write("first", 5));
    ASSERT_TRUE(WaitForQueuedCall(2000));
    // A gap on the line between the two writes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const Clock::time_point between = Clock::now();
    ASSERT_TRUE(pty.Write("second", 6));
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (taker.bytes.size() < 11 && Clock::now() < end) {
        // DeliverReceived hands the held bytes to the owner directly, ahead of the hand-over still
        // waiting in the suspended queue.
        port->DeliverReceived();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(std::string(taker.bytes.begin(), taker.bytes.end()), "firstsecond");
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_GE(taker.times[i], start) << i;
        // The five bytes of "first" carry a time before the gap, and the six bytes of "second" a
        // time after it.
        if (i < 5)
            EXPECT_LT(taker.times[i], between) << i;
        else
            EXPECT_GE(taker.times[i], between) << i;
    }
    EXPECT_TRUE(wxTheApp->HasPendingEvents()) << "the queued hand-over is still waiting";
    wxTheApp->ResumeProcessingOfPendingEvents();
    ASSERT_TRUE(PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 5000));
    // The queued hand-over, run at last, finds nothing new: no byte is delivered twice.
    EXPECT_EQ(taker.bytes.size(), 11u);
}

enum class AfterQueued { Close, Destroy, Reopen };

// A hand-over queued for an opening that then ends is dropped, whether the port was closed,
// destroyed or reopened. A reopened port delivers only data that arrived after the reopening.
TEST_F(SerialPortTest, BlocksQueuedForAnEndedOpeningAreDropped)
{
    const struct {
        const char* what;
        AfterQueued action;
    } cases[] = {{"closed", AfterQueued::Close}, {"destroyed", AfterQueued::Destroy}, {"reopened", AfterQueued::Reopen}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        owner.Reset();
        auto port = MakePort();
        ASSERT_TRUE(OpenAndStart(*port));
        PumpEvents(20);
        ASSERT_TRUE(pty.Write("stale", 5));
        ASSERT_TRUE(WaitForQueuedCall(2000));
        switch (c.action) {
        case AfterQueued::Close: port->ClosePort(); break;
        case AfterQueued::Destroy: port.reset(); break;
        case AfterQueued::Reopen: ASSERT_TRUE(OpenAndStart(*port)); break;
        }
        PumpEvents(100);
        EXPECT_EQ(owner.dataMessages, 0);
        EXPECT_TRUE(owner.received.empty());
        if (c.action == AfterQueued::Reopen) {
            ASSERT_TRUE(pty.Write("fresh", 5));
            ASSERT_TRUE(PumpUntilReceived(5));
            PumpEvents(50);
            EXPECT_EQ(std::string(owner.received.begin(), owner.received.end()), "fresh");
        }
    }
}

// The data handler acts once, guarded by acted, while a writer keeps the line busy. In the destroy
// case port becomes null, which is why the check below tests it first.
TEST_F(SerialPortTest, OwnerMayCloseThePortFromItsDataHandler)
{
    const struct {
        const char* what;
        AfterQueued action;
    } cases[] = {{"closes", AfterQueued::Close}, {"destroys", AfterQueued::Destroy}, {"reconnects", AfterQueued::Reopen}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        owner.Reset();
        std::unique_ptr<Cserial> port = MakePort();
        ASSERT_TRUE(OpenAndStart(*port));
        bool acted = false;
        owner.onData = [&](OwnerWindow& o) {
            if (acted)
                return;
            acted = true;
            switch (c.action) {
            case AfterQueued::Close: port->ClosePort(); break;
            case AfterQueued::Destroy: port.reset(); break;
            case AfterQueued::Reopen:
                port->ClosePort();
                OpenAndStart(*port);
                break;
            }
        };
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            const std::vector<std::uint8_t> chunk = Pattern(512, 8);
            // One try a round: nobody may read the line once the port is gone.
            while (!stop) {
                // A single write attempt per round: with the port gone, nothing drains the line,
                // and a blocking loop would never see stop.
                [[maybe_unused]] ssize_t n = ::write(pty.Master(), chunk.data(), chunk.size());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const bool done = PumpUntil([&] { return acted; }, 3000);
        // Taken once the handler has acted; closing or destroying must stop all later messages,
        // while a reconnect must keep them coming.
        const int messagesThen = owner.dataMessages;
        PumpEvents(200);
        stop = true;
        writer.join();
        ASSERT_TRUE(done);
        if (c.action == AfterQueued::Reopen) {
            EXPECT_TRUE(port->IsOpen());
            EXPECT_TRUE(port->IsReaderRunning());
            EXPECT_GT(owner.dataMessages, messagesThen) << "the new opening goes on receiving";
        } else {
            EXPECT_EQ(owner.dataMessages, messagesThen) << "nothing after the close";
            if (port) {
                EXPECT_FALSE(port->IsReaderRunning());
            }
        }
        EXPECT_EQ(owner.unexpected, 0);
    }
}

TEST_F(SerialPortTest, ReaderStopsWatchingALineThatHungUp)
{
    auto port = MakePort();
    ASSERT_TRUE(OpenAndStart(*port));
    // Closing the master ends the slave's line, which the reader now sees as hung up.
    pty.CloseMaster();
    timespec t0, t1;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
    PumpEvents(300);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
    // Process CPU time over a 300 ms pump must stay under 150 ms, so a reader busy-looping on the
    // dead line fails the test.
    const double cpuMs = (t1.tv_sec - t0.tv_sec) * 1e3 + (t1.tv_nsec - t0.tv_nsec) / 1e6;
    EXPECT_LT(cpuMs, 150.0) << "the reader spins on the dead line";
    // rfind with position 0 is a prefix test: the error text must begin with ReadBlock[0001].
    EXPECT_EQ(port->LastErrorText().rfind("ReadBlock[0001]", 0), 0u) << port->LastErrorText();
    // The reader thread stays up after the hang-up until ClosePort stops it.
    EXPECT_TRUE(port->IsReaderRunning());
    EXPECT_EQ(port->ClosePort(), 1);
    EXPECT_FALSE(port->IsReaderRunning());
}

// ---- the receive ring ----

TEST_F(SerialPortTest, RingWrapsAroundItsEnd)
{
    for (const SerialSettings& settings : {MorvaneSerialSettings(), PelmoraSerialSettings()}) {
        SCOPED_TRACE(settings.ringSize);
        Cserial port(settings);
        const std::size_t size = settings.ringSize;
        EXPECT_EQ(port.GetRxByte(), Cserial::RX_EMPTY);
        for (std::size_t round = 0; round < 5; ++round) {
            // 3/4 of the ring each round: every round after the first crosses the end.
            const std::vector<std::uint8_t> bytes = Pattern(size * 3 / 4, static_cast<unsigned>(round));
            for (std::uint8_t b : bytes)
                port.PutRxByte(b);
            for (std::size_t i = 0; i < bytes.size(); ++i)
                ASSERT_EQ(port.GetRxByte() & 0xFF, bytes[i]) << "round " << round << " byte " << i;
            EXPECT_EQ(port.GetRxByte(), Cserial::RX_EMPTY);
        }
    }
}

TEST_F(SerialPortTest, FullRingGivesUpItsOldestBytesButNeverReadsEmpty)
{
    const struct {
        SerialSettings settings;
        std::size_t extra;
    } cases[] = {
        {MorvaneSerialSettings(), 0},
        {MorvaneSerialSettings(), 1},
        {MorvaneSerialSettings(), 37},
        {PelmoraSerialSettings(), 0},
        {PelmoraSerialSettings(), 2048 + 5},
    };
    for (const auto& c : cases) {
        const std::size_t size = c.settings.ringSize;
        SCOPED_TRACE(testing::Message() << size << " + " << c.extra);
        Cserial port(c.settings);
        const std::vector<std::uint8_t> bytes = Pattern(size + c.extra, 9);
        for (std::uint8_t b : bytes)
            port.PutRxByte(b);
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ(port.GetRxByte() & 0xFF, bytes[c.extra + i]) << i;
        EXPECT_EQ(port.GetRxByte(), Cserial::RX_EMPTY);
    }
}

TEST_F(SerialPortTest, RingBytesComeOutWidenedWithTheirSign)
{
    const struct {
        std::uint8_t byte;
        int value;
    } cases[] = {{0x00, 0}, {0x41, 65}, {0x7F, 127}, {0x80, -128}, {0xF0, -16}, {0xFF, -1}};
    Cserial port;
    // Each byte comes back as a signed char widened to int, so 0x80 reads as -128 and 0xFF as -1.
    for (const auto& c : cases)
        port.PutRxByte(c.byte);
    for (const auto& c : cases)
        EXPECT_EQ(port.GetRxByte(), c.value) << int(c.byte);
    // An empty ring reads as 4096, outside the -128..127 range of any byte.
    EXPECT_EQ(port.GetRxByte(), 4096);
}

// ---- the members that nothing calls ----

TEST_F(SerialPortTest, ReceiveLogGetsEveryReceivedBlock)
{
    auto port = MakePort();
    const std::string first = dir.Path() + "/rx1.log";
    const std::string second = dir.Path() + "/rx2.log";
    const std::string nowhere = dir.Path() + "/no/such/folder/rx.log";
    // A log opened before the port is opened still receives the first opening's data.
    ASSERT_EQ(port->OpenLogFile(first), 1);
    ASSERT_TRUE(OpenAndStart(*port));
    const std::vector<std::uint8_t> a = Pattern(3000, 10);
    ASSERT_TRUE(pty.Write(a.data(), a.size()));
    ASSERT_TRUE(PumpUntilReceived(a.size()));

    // Switching to a second log closes the first, which keeps only what came before the switch.
    ASSERT_EQ(port->OpenLogFile(second), 1);
    ASSERT_TRUE(pty.Write("second", 6));
    ASSERT_TRUE(PumpUntilReceived(a.size() + 6));
    EXPECT_EQ(FileContent(first), std::string(a.begin(), a.end()));
    EXPECT_EQ(FileContent(second), "second");

    // A log path whose folder does not exist returns 0 and creates nothing; the earlier log is
    // still closed, so "third" is written nowhere.
    EXPECT_EQ(port->OpenLogFile(nowhere), 0);
    ASSERT_TRUE(pty.Write("third", 5));
    ASSERT_TRUE(PumpUntilReceived(a.size() + 11));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    EXPECT_EQ(FileContent(second), "second") << "the earlier log was closed";
}

TEST_F(SerialPortTest, ClosedPortNotificationReachesTheOwner)
{
    auto port = MakePort();
    // The notification has reached the owner by the time NotifyClosed returns, without pumping
    // events, and it sets the Disconnected text.
    port->NotifyClosed();
    EXPECT_EQ(owner.closedMessages, 1);
    EXPECT_EQ(owner.dataMessages, 0);
    EXPECT_EQ(port->LastErrorText(), "Disconnected");

    // A port without a notify target only sets the text, and the fixture's owner is not called
    // again.
    Cserial ownerless;
    ownerless.NotifyClosed();
    EXPECT_EQ(ownerless.LastErrorText(), "Disconnected");
    EXPECT_EQ(owner.closedMessages, 1);
}

}  // namespace

// The serial panel with pseudo-terminals in place of COM ports: opening and
// closing, the settings read at each opening, beeps, capture, local events,
// and frames to a simulated scale with its replies back in the plug-in.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include <wx/statbmp.h>

#include "common/FrameChecksum.h"
#include "LineRates.h"
#include "Panels.h"
#include "TimeFactor.h"
#include "PtyPair.h"
#include "HostFixture.h"
#include "platform/profile.h"
#include "scalesim/ScaleSim.h"
#include "serial/Serial.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the characters of s as bytes, one per char, with no terminator; B("AB") gives two bytes.
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// "W"/"R", kind, address, ",", length, ":", data, ":", checksum, CR.
Bytes Frame(char command, char kind, std::uint32_t address, const Bytes& data, std::uint16_t readLength = 0)
{
    // For 'W' the length field is the size of data; for 'R' it is readLength, and data is ignored.
    const std::uint16_t length = command == 'W' ? static_cast<std::uint16_t>(data.size()) : readLength;
    // The address goes out high byte first, then ',' and the 16-bit length, also high byte first;
    // address 0x10 becomes 00 00 00 10.
    Bytes f{static_cast<std::uint8_t>(command), static_cast<std::uint8_t>(kind),
            static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), ',',
            static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    // Only a write carries ':' and its data; a read goes straight from the length to the closing
    // ':'.
    if (command == 'W') {
        f.push_back(':');
        f.insert(f.end(), data.begin(), data.end());
    }
    f.push_back(':');
    // The checksum skips the command and kind (offset 2) and the ':' just pushed (size - 3); for a
    // write of "AB" the frame is 13 bytes at this point, and the sum covers the 10 bytes from the
    // address through B.
    f.push_back(FrameChecksum(f.data() + 2, f.size() - 3));
    // CR closes every frame, so a write is 13 bytes longer than its data and a read is always 12
    // bytes.
    f.push_back(13);
    return f;
}

Bytes FileBytes(const fs::path& path)
{
    // Reads the whole file in binary; a file that cannot be opened yields no bytes, which the
    // capture waits below count as not yet written.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two uppercase hex digits per byte, so a mismatch in a capture prints as readable text; {0x0D,
// 0xF0} gives "0DF0".
std::string Hex(const Bytes& b)
{
    std::string s;
    for (std::uint8_t v : b) {
        char h[4];
        std::snprintf(h, sizeof h, "%02X", v);
        s += h;
    }
    return s;
}

// Starts the host in serial mode, maps COM numbers onto pseudo-terminals, and reaches into the
// loaded test plug-in for the calls an editor makes.
class SerialPanelTest : public HostFixture {
protected:
    void SetUp() override
    {
        // TESTPLUGIN_AUTOSEND is cleared so the plug-in sends no frames of its own unless a test
        // sets it.
        HostFixture::SetUp();
        unsetenv("TESTPLUGIN_AUTOSEND");
        // Every beep the host asks for lands in m_beeps instead of sounding, so tests compare
        // frequency and duration pairs.
        SetBeepHook([this](const BeepCall& c) { m_beeps.push_back(c); });
    }
    void TearDown() override
    {
        HostFixture::TearDown();  // the port goes before the lines it talks to
        // The hook is cleared only after the fixture's teardown, so beeps made while the frame
        // closes still reach m_beeps; the simulator goes last.
        SetBeepHook(nullptr);
        m_sim.reset();
    }

    void MapPort(int number, const std::string& device)
    {
        // Writes COMn=device under [PORTS] in Config\ComPorts.ini; the panel looks the port up at
        // each opening, so a remap between presses takes effect at the next Connect.
        const std::string key = "COM" + std::to_string(number);
        WritePrivateProfileString("PORTS", key.c_str(), device.c_str(),
                                  (m_dir.string() + "\\Config\\ComPorts.ini").c_str());
    }
    // Serial mode with the test plug-in as Itemora; settings are read again at every opening.
    void Settings(const std::string& more)
    {
        // Each call rewrites the whole settings file, so anything from an earlier call that is not
        // in more is gone; Network Type=2 selects the serial panel.
        WriteSettings("[STARTUP]\nLASTID=1\n[COMMUNICATION]\nNetwork Type=2\n" + more);
    }
    void StartSerial(const std::string& more = "")
    {
        Settings(more);
        InstallPlugin("Itemora");
        ASSERT_NE(Start(), nullptr);
        ASSERT_NE(Panel(), nullptr);
        // RTLD_NOLOAD only returns the copy the running view has already loaded and never loads a
        // second one; a null handle means the view did not load the plug-in.
        void* lib = dlopen((m_dir / "Itemora.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(lib, nullptr);
        // The three test entry points stay callable after dlclose because the view still holds the
        // library.
        m_sendCommand = reinterpret_cast<decltype(m_sendCommand)>(dlsym(lib, "TestPlugin_SendCommand"));
        m_sendLocal = reinterpret_cast<decltype(m_sendLocal)>(dlsym(lib, "TestPlugin_SendLocal"));
        m_autoSent = reinterpret_cast<decltype(m_autoSent)>(dlsym(lib, "TestPlugin_AutoSent"));
        dlclose(lib);  // the view keeps its own reference
        ASSERT_TRUE(m_sendCommand != nullptr && m_sendLocal != nullptr && m_autoSent != nullptr);
    }
    CSerialPanel* Panel() const { return m_frame->SerialPanel(); }

    // The frame followed by its tag, handed over as an editor does.
    LRESULT Send(const Bytes& frame, std::uint32_t tag, int index = 0)
    {
        // The tag's four bytes sit right after the frame in host byte order, but only the frame's
        // length is passed, so the tag reaches the plug-in's buffer without being counted;
        // 0x12345678 later shows up as 305419896 in CodeWrite.
        Bytes tagged = frame;
        tagged.resize(frame.size() + 4);
        std::memcpy(tagged.data() + frame.size(), &tag, 4);
        return m_sendCommand(index, tagged.data(), static_cast<int>(frame.size()));
    }
    // A recorder of its own; the old one goes first, so that no box ever finds no hook.
    void FreshBoxes()
    {
        m_boxes.reset();
        m_boxes = std::make_unique<MessageBoxRecorder>();
    }
    void Press(int id)
    {
        // The click event goes straight to the button's own handler, which runs synchronously
        // before Press returns.
        wxWindow* button = Panel()->FindWindow(id);
        ASSERT_NE(button, nullptr);
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    bool WaitFor(std::initializer_list<const char*> names, size_t count, int ms = 3000)
    {
        // Replies arrive through the event loop, so this pumps events until at least count calls
        // with any of the names are logged, for up to ms.
        return PumpUntil([&] { return CallsOf(names).size() >= count; }, ms);
    }
    // (index, state) of every SetNetStatus the plug-in heard.
    std::vector<std::pair<int, int>> Statuses() const
    {
        std::vector<std::pair<int, int>> out;
        for (const std::string& c : CallsOf({"SetNetStatus"})) {
            int index = -1, state = -1;
            // Lines that do not parse as two integers are dropped; the text after the two numbers
            // is not used here.
            if (std::sscanf(c.c_str(), "SetNetStatus %d %d", &index, &state) == 2)
                out.emplace_back(index, state);
        }
        return out;
    }
    std::vector<std::string> BeepTexts() const
    {
        std::vector<std::string> out;
        // Each beep as "frequency/milliseconds"; a 1000 Hz beep of 200 ms becomes "1000/200".
        for (const BeepCall& b : m_beeps)
            out.push_back(std::to_string(b.frequency) + "/" + std::to_string(b.milliseconds));
        return out;
    }

    std::vector<BeepCall> m_beeps;
    std::unique_ptr<scalesim::ScaleSimulator> m_sim;
    // Set by StartSerial from the plug-in's exports; null until then.
    LRESULT (*m_sendCommand)(int, const void*, int) = nullptr;
    LRESULT (*m_sendLocal)(int, int) = nullptr;
    int (*m_autoSent)(int) = nullptr;
};

// kErrorBeep and kCloseBeep are the same text, so tests tell them apart only by their place in the
// list.
const std::string kOpenBeep = "1000/200";
const std::string kErrorBeep = "2000/100";
const std::string kCloseBeep = "2000/100";

TEST_F(SerialPanelTest, StartsClosedWithItsButtonsAndPicture)
{
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    MapPort(1, line.SlavePath());
    // Capture is on, so once connected the picture is the capture one rather than the plain open
    // one.
    StartSerial("[CAPTURE]\nCAPTURE_ON=1\nCAPTURE_FILE=shot.cap\n");
    // Not opened yet: the port the settings name, so the editors' list names it.
    EXPECT_EQ(Panel()->PortNumber(), 1);
    EXPECT_FALSE(Panel()->IsOpen());
    EXPECT_EQ(Panel()->ShownPicture(), IDB_PORT_CLOSED);
    EXPECT_EQ(Panel()->ConnectButton()->GetLabel(), "Connect");
    EXPECT_EQ(Panel()->DisconnectButton()->GetLabel(), "Disconnect");
    EXPECT_TRUE(Panel()->ConnectButton()->Sliced());
    EXPECT_TRUE(Panel()->DisconnectButton()->Sliced());
    EXPECT_TRUE(Panel()->ConnectButton()->CaptionFont().GetFontWeight() == FW_BOLD);
    // In serial mode the plug-in gets one entry, for a port not opened yet.
    EXPECT_EQ(CallsOf({"SetNetList"}),
              std::vector<std::string>{"SetNetList 1 1 0  addr=00000001 port=1 tag=0 kind=0 state=0"});
    // Starting makes no beep; only opening, closing or failing does.
    EXPECT_TRUE(m_beeps.empty());

    // Connect reads the settings now, and capture on makes IDB_PORT_CAPTURE the picture.
    Press(CSerialPanel::IDC_CONNECT);
    ASSERT_TRUE(Panel()->IsOpen());
    EXPECT_EQ(Panel()->ShownPicture(), IDB_PORT_CAPTURE);
    auto* picture = dynamic_cast<wxStaticBitmap*>(Panel()->FindWindow(CSerialPanel::IDC_PICTURE));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->GetBitmap().IsOk());
    // Lets the panel paint before the screenshots are taken.
    PumpEvents(50);
    EXPECT_FALSE(SaveScreenshot(m_frame, "serial_panel").empty());
    EXPECT_FALSE(SaveScreenshot(Panel(), "serial_panel_alone").empty());
}

TEST_F(SerialPanelTest, PicturesDifferFromEachOther)
{
    const int ids[] = {IDB_PORT_CLOSED, IDB_PORT_OPEN, IDB_PORT_CAPTURE};
    std::vector<wxImage> images;
    for (int id : ids) {
        const wxBitmap b = MakeSerialPicture(id);
        ASSERT_TRUE(b.IsOk()) << id;
        images.push_back(b.ConvertToImage());
    }
    // Each pair is compared once, over the first 22×22 pixels at three bytes each, since wxImage
    // keeps its data as RGB.
    for (size_t i = 0; i < images.size(); ++i)
        for (size_t k = i + 1; k < images.size(); ++k)
            EXPECT_NE(std::memcmp(images[i].GetData(), images[k].GetData(), 22 * 22 * 3), 0) << i << " " << k;
    // An id that is none of the three gives an invalid bitmap rather than some fallback picture.
    EXPECT_FALSE(MakeSerialPicture(146).IsOk());
}

TEST_F(SerialPanelTest, PortNumberFromTheSettingsAtEveryOpening)
{
    // Two lines, so a frame sent to the wrong port would show up on the other one.
    PtyPair com1, com3;
    ASSERT_TRUE(com1.Ok() && com3.Ok());
    MapPort(1, com1.SlavePath());
    MapPort(3, com3.SlavePath());
    // StartSerial names no port, so the first case runs with the default.
    StartSerial();
    // Zero and negative numbers fall back to port 1; a speed line leaves the port number as it is.
    const struct {
        const char* setting;  // the [COMMUNICATION] lines
        int number;
    } cases[] = {
        {"", 1},
        {"RS232C port=0\n", 1},
        {"RS232C port=-4\n", 1},
        {"RS232C port=3\n", 3},
        {"RS232C port=1\nRS232C speed=9600\n", 1},
        {"RS232C port=3\nRS232C speed=115200\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        // Written while the panel is closed; only the next Connect reads it.
        Settings(c.setting);
        ClearCalls();
        Press(CSerialPanel::IDC_CONNECT);
        ASSERT_TRUE(Panel()->IsOpen());
        EXPECT_EQ(Panel()->PortNumber(), c.number);
        // The entry the plug-in sees carries the port number as both its address and its port,
        // with state 1 for open and tag 0.
        const ScaleEntry e = Panel()->PortEntry();
        const std::uint32_t address = e.address;
        const unsigned port = e.port, state = e.state, tag = e.commandTag;
        EXPECT_EQ(address, static_cast<std::uint32_t>(c.number));
        EXPECT_EQ(port, static_cast<unsigned>(c.number));
        EXPECT_EQ(state, 1u);
        EXPECT_EQ(tag, 0u);
        char expected[128];
        std::snprintf(expected, sizeof expected, "SetNetStatus 0 1  addr=%08X port=%d tag=0 kind=0 state=1", c.number,
                      c.number);
        EXPECT_EQ(CallsOf({"SetNetStatus"}), std::vector<std::string>{expected});
        // The frame goes out on the line of that port, and on no other.
        const Bytes f = Frame('W', 'F', 0x10, B("AB"));
        Send(f, 7);
        PtyPair& used = c.number == 3 ? com3 : com1;
        PtyPair& other = c.number == 3 ? com1 : com3;
        EXPECT_EQ(used.Read(f.size(), 1000), f);
        // A 20 ms read that brings nothing shows the other line got no byte.
        EXPECT_TRUE(other.Read(1, 20).empty());
        Press(CSerialPanel::IDC_DISCONNECT);
        EXPECT_FALSE(Panel()->IsOpen());
        EXPECT_EQ(Panel()->PortNumber(), c.number);  // as read at the last opening
    }
}

TEST_F(SerialPanelTest, SpeedsThatTermiosDoesNotName)
{
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    MapPort(1, line.SlavePath());
    StartSerial();
    // Speeds that have no termios constant; the master side must still read back these exact rates
    // after the opening.
    for (int speed : {14400, 56000, 128000, 256000}) {
        SCOPED_TRACE(speed);
        Settings("RS232C speed=" + std::to_string(speed) + "\n");
        // Cleared for each speed, so each opening shows only its own open beep.
        m_beeps.clear();
        Press(CSerialPanel::IDC_CONNECT);
        ASSERT_TRUE(Panel()->IsOpen());
        EXPECT_EQ(BeepTexts(), std::vector<std::string>{kOpenBeep});
        LineRates rates;
        ASSERT_TRUE(ReadLineRates(line.Master(), rates));
        EXPECT_EQ(rates.output, static_cast<unsigned>(speed));
        EXPECT_EQ(rates.input, static_cast<unsigned>(speed));
        Press(CSerialPanel::IDC_DISCONNECT);
    }
}

TEST_F(SerialPanelTest, PortThatCannotBeOpened)
{
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    // A plain file to map as COM1 in the second case; the pid keeps its name apart from other
    // runs.
    const fs::path plainFile = fs::temp_directory_path() / ("notaport." + std::to_string(::getpid()));
    std::ofstream(plainFile) << "x";
    // The four ways an opening fails: a path that does not exist, a file that is not a terminal, a
    // line held open by another Cserial, and a speed of zero.
    const struct {
        const char* name;
        std::string device;  // what COM1 maps to
        std::string more;
        bool busy;
    } cases[] = {
        {"missing device", "/nonexistent/ttyX9", "", false},
        {"not a terminal", plainFile.string(), "", false},
        {"busy", line.SlavePath(), "", true},
        {"no speed at all", line.SlavePath(), "RS232C speed=0\n", false},
    };
    StartSerial();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapPort(1, c.device);
        Settings(c.more);
        // Lives for one pass only: the unique_ptr closes it when the loop body ends, so the line
        // is free again for the next case.
        std::unique_ptr<Cserial> holder;
        if (c.busy) {
            holder = std::make_unique<Cserial>();
            holder->SetProgramDirectory(m_dir.string());
            holder->SetLineParameters(0, 19200, 8, ONESTOPBIT, NOPARITY);
            // OpenPort returns 1 when it opens, and this holder keeps the line busy while the
            // panel tries.
            ASSERT_EQ(holder->OpenPort(), 1);
        }
        ClearCalls();
        m_beeps.clear();
        // A fresh recorder for each case, so Texts() lists only this case's boxes.
        FreshBoxes();

        // Connect: no box, the error beep, the closed picture.
        Press(CSerialPanel::IDC_CONNECT);
        EXPECT_FALSE(Panel()->IsOpen());
        EXPECT_EQ(Panel()->ShownPicture(), IDB_PORT_CLOSED);
        EXPECT_TRUE(m_boxes->Texts().empty());
        EXPECT_EQ(BeepTexts(), std::vector<std::string>{kErrorBeep});
        // A failed Connect still reports state 0 for index 0.
        EXPECT_EQ(Statuses(), (std::vector<std::pair<int, int>>{{0, 0}}));

        // A frame: one more try, then "Connection Fail"; the frame stays kept, unwritten.
        m_sendLocal(LOCAL_OPEN, 0);
        const Bytes f = Frame('W', 'F', 0x20, B("xyz"));
        Send(f, 0x01020304);
        EXPECT_FALSE(Panel()->IsOpen());
        EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"Connection Fail"});
        // Three error beeps in all, one each for Connect, LOCAL_OPEN and the frame's try, while
        // only one box was shown.
        EXPECT_EQ(BeepTexts(), (std::vector<std::string>{kErrorBeep, kErrorBeep, kErrorBeep}));
        // The frame stays in the send slot at full length even though none of it was written.
        ASSERT_EQ(Panel()->KeptLength(), static_cast<int>(f.size()));
        EXPECT_EQ(Bytes(Panel()->SendSlot(), Panel()->SendSlot() + f.size()), f);
        EXPECT_TRUE(line.Read(1, 30).empty());
    }
    fs::remove(plainFile);
}

TEST_F(SerialPanelTest, FrameOpensTheClosedPortFirst)
{
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    MapPort(1, line.SlavePath());
    StartSerial();
    ClearCalls();
    // f1 is 173 bytes: 160 of data plus the 13 that every write adds.
    const Bytes f1 = Frame('W', 'L', 0, Bytes(160, 0x33));
    // A read of 16 bytes carries no data, so f2 is 12 bytes.
    const Bytes f2 = Frame('R', 'F', 0x100, {}, 16);
    // The index that comes with a frame plays no part: there is one port.
    Send(f1, 11, 255);
    // A frame sent to a closed port opens it first, with no Connect pressed.
    EXPECT_TRUE(Panel()->IsOpen());
    EXPECT_EQ(line.Read(f1.size(), 1000), f1);
    Send(f2, 12, 4);
    EXPECT_EQ(line.Read(f2.size(), 1000), f2);
    // Only one open status: the second frame finds the port already open.
    EXPECT_EQ(Statuses(), (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(BeepTexts(), std::vector<std::string>{kOpenBeep});
    EXPECT_TRUE(m_boxes->Texts().empty());

    // A frame beyond the slot is refused whole: nothing of it goes out, the kept one stays.
    const Bytes big = Frame('W', 'F', 0, Bytes(CSerialPanel::MAX_FRAME, 1));
    Send(big, 13);
    EXPECT_TRUE(line.Read(1, 50).empty());
    // The slot still holds f2 at its own length.
    EXPECT_EQ(Panel()->KeptLength(), static_cast<int>(f2.size()));
    // The largest frame that fits goes out whole.
    const Bytes fits = Frame('W', 'F', 0, Bytes(CSerialPanel::MAX_FRAME - 13, 2));
    ASSERT_EQ(fits.size(), static_cast<size_t>(CSerialPanel::MAX_FRAME));
    Send(fits, 14);
    EXPECT_EQ(line.Read(fits.size(), 2000), fits);
}

TEST_F(SerialPanelTest, ConnectWhileOpenClosesAndOpensAgain)
{
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    MapPort(1, line.SlavePath());
    StartSerial();
    Press(CSerialPanel::IDC_CONNECT);
    ASSERT_TRUE(Panel()->IsOpen());
    // Cleared so that only the second Connect's close and reopening are counted.
    ClearCalls();
    m_beeps.clear();
    Press(CSerialPanel::IDC_CONNECT);
    ASSERT_TRUE(Panel()->IsOpen());
    // The close is reported before the new opening: state 0, then 1.
    EXPECT_EQ(Statuses(), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}}));
    EXPECT_EQ(BeepTexts(), (std::vector<std::string>{kCloseBeep, kOpenBeep}));
    EXPECT_NE(Panel()->Port(), nullptr);
    // The new opening works both ways.
    const Bytes f = Frame('W', 'F', 0x30, B("Q"));
    Send(f, 21);
    EXPECT_EQ(line.Read(f.size(), 1000), f);
    // Three bytes written from the scale's side; the parser turns them into the plug-in's
    // CodeSetResult.
    ASSERT_TRUE(line.Write("GF\r", 3));
    ASSERT_TRUE(WaitFor({"CodeSetResult"}, 1));
    EXPECT_EQ(CallsOf({"CodeSetResult"}), std::vector<std::string>{"CodeSetResult 0 71 70 71"});

    // Disconnect: state 0, the closed picture, the close beep; again does nothing.
    ClearCalls();
    m_beeps.clear();
    Press(CSerialPanel::IDC_DISCONNECT);
    EXPECT_FALSE(Panel()->IsOpen());
    EXPECT_EQ(Panel()->Port(), nullptr);
    EXPECT_EQ(Panel()->ShownPicture(), IDB_PORT_CLOSED);
    // A second Disconnect on a closed port adds no status and no beep, as the single entries below
    // show.
    Press(CSerialPanel::IDC_DISCONNECT);
    EXPECT_EQ(Statuses(), (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(BeepTexts(), std::vector<std::string>{kCloseBeep});
}

TEST_F(SerialPanelTest, LocalEvents)
{
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    MapPort(1, line.SlavePath());
    StartSerial();
    // The window handle is taken now, for the cancel messages at the end.
    const HWND panel = Panel()->GetSafeHwnd();

    // LOCAL_OPEN opens the port as Connect does.
    ClearCalls();
    // LOCAL_OPEN returns 0 and opens the port with its open status.
    EXPECT_EQ(m_sendLocal(LOCAL_OPEN, 0), 0);
    ASSERT_TRUE(Panel()->IsOpen());
    EXPECT_EQ(Statuses(), (std::vector<std::pair<int, int>>{{0, 1}}));

    // LOCAL_DONE reports (255, 1) whatever index comes with it; LOCAL_RELOAD only shows the
    // restart notice; LOCAL_DELETE passes Delete on to the plug-in; 3 and 0 change nothing that is
    // seen.
    const struct {
        int code;
        int index;
        std::vector<std::pair<int, int>> statuses;
        std::vector<std::string> boxes;
        std::vector<std::string> calls;  // Delete among the plug-in's calls
    } cases[] = {
        {LOCAL_DONE, 0, {{255, 1}}, {}, {}},
        {LOCAL_DONE, 255, {{255, 1}}, {}, {}},
        {LOCAL_DONE, 7, {{255, 1}}, {}, {}},
        {LOCAL_RELOAD, 0, {}, {"These changes applied after restart Program"}, {}},
        {LOCAL_DELETE, 255, {}, {}, {"Delete"}},
        {3, 0, {}, {}, {}},
        {0, 0, {}, {}, {}},
    };
    for (const auto& c : cases) {
        // One number per case, the code times 1000 plus the index, so LOCAL_DONE's three indexes
        // stay apart in the trace.
        SCOPED_TRACE(c.code * 1000 + c.index);
        ClearCalls();
        FreshBoxes();
        m_beeps.clear();
        // Every code returns 0.
        EXPECT_EQ(m_sendLocal(c.code, c.index), 0);
        EXPECT_EQ(Statuses(), c.statuses);
        EXPECT_EQ(m_boxes->Texts(), c.boxes);
        EXPECT_EQ(CallsOf({"Delete"}), c.calls);
        // Whatever the code, the port stays open and takes the next frame at once.
        EXPECT_TRUE(Panel()->IsOpen());
        const Bytes f = Frame('W', 'F', 0x40, B("z"));
        Send(f, 1);
        EXPECT_EQ(line.Read(f.size(), 1000), f);
        // The port was already open, so neither the event nor the frame beeps.
        EXPECT_TRUE(m_beeps.empty());
    }

    // A cancelled transfer: nothing pending to cancel, so 0, open or closed.
    EXPECT_EQ(SendMessage(panel, UM_CANCEL_EVENT, 0, 0), 0);
    Press(CSerialPanel::IDC_DISCONNECT);
    EXPECT_EQ(SendMessage(panel, UM_CANCEL_EVENT, 0, 0), 0);
}

TEST_F(SerialPanelTest, ClosedMessageFreesThePortAndTellsThePlugin)
{
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    MapPort(1, line.SlavePath());
    // Capture is on, so the closed picture below differs from the capture picture shown while
    // open.
    StartSerial("[CAPTURE]\nCAPTURE_ON=1\n");
    Press(CSerialPanel::IDC_CONNECT);
    ASSERT_TRUE(Panel()->IsOpen());
    ClearCalls();
    m_beeps.clear();
    // UM_SERIAL_CLOSED closes the port and reports state 0, without the close beep that Disconnect
    // makes.
    EXPECT_EQ(SendMessage(Panel()->GetSafeHwnd(), UM_SERIAL_CLOSED, 0, 0), 0);
    EXPECT_FALSE(Panel()->IsOpen());
    EXPECT_EQ(Panel()->Port(), nullptr);
    EXPECT_EQ(Panel()->ShownPicture(), IDB_PORT_CLOSED);
    EXPECT_EQ(Statuses(), (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_TRUE(m_beeps.empty());
    // The line is free for anyone.
    Cserial other;
    // A new Cserial, set up as the busy holder was in PortThatCannotBeOpened, opens the same line,
    // so the panel kept no hold on it.
    other.SetProgramDirectory(m_dir.string());
    other.SetLineParameters(0, 19200, 8, ONESTOPBIT, NOPARITY);
    EXPECT_EQ(other.OpenPort(), 1);
}

TEST_F(SerialPanelTest, CaptureKeepsEveryReceivedByte)
{
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    MapPort(1, line.SlavePath());
    StartSerial();
    const fs::path capture = m_dir / "serial.cap";
    // A bare name is found in the program directory, a full path is used as it is, no name gives
    // capture.cap there, a path into a missing folder leaves capture off with the open picture,
    // and CAPTURE_ON=0 turns it off; CAPTURE_ON=5 counts as on.
    const struct {
        const char* name;
        std::string settings;
        fs::path file;  // empty: no capture file
        int picture;
    } cases[] = {
        {"bare name in the program directory", "[CAPTURE]\nCAPTURE_ON=1\nCAPTURE_FILE=serial.cap\n", capture,
         IDB_PORT_CAPTURE},
        {"full path", "[CAPTURE]\nCAPTURE_ON=5\nCAPTURE_FILE=" + (m_dir / "Data" / "s.cap").string() + "\n",
         m_dir / "Data" / "s.cap", IDB_PORT_CAPTURE},
        {"default name", "[CAPTURE]\nCAPTURE_ON=1\n", m_dir / "capture.cap", IDB_PORT_CAPTURE},
        {"file cannot be created", "[CAPTURE]\nCAPTURE_ON=1\nCAPTURE_FILE=" + (m_dir / "no" / "x.cap").string() + "\n",
         {}, IDB_PORT_OPEN},
        {"capture off", "[CAPTURE]\nCAPTURE_ON=0\nCAPTURE_FILE=off.cap\n", {}, IDB_PORT_OPEN},
    };
    // Noise, an accepted reply, a damaged data reply and every byte value: all of it is captured.
    Bytes received = B("xx\x01GF\r");
    // A well-formed write whose checksum byte, the one just before CR, is flipped with 0x55 so it
    // no longer matches.
    Bytes damaged = Frame('W', 'F', 0, B("ok"));
    damaged[damaged.size() - 2] ^= 0x55;
    received.insert(received.end(), damaged.begin(), damaged.end());
    // All 256 byte values, zero included, so the file must keep every value unchanged.
    for (int v = 0; v < 256; ++v)
        received.push_back(static_cast<std::uint8_t>(v));
    const Bytes request = Frame('W', 'F', 0x30, B("q"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings(c.settings);
        ClearCalls();
        Press(CSerialPanel::IDC_CONNECT);
        ASSERT_TRUE(Panel()->IsOpen());
        EXPECT_EQ(Panel()->ShownPicture(), c.picture);
        // CaptureOn is zero exactly in the cases that have no file.
        EXPECT_EQ(Panel()->CaptureOn() != 0, !c.file.empty());
        Send(request, 1);
        // The request must reach the line before the reply is written, so the reply answers this
        // request.
        ASSERT_EQ(line.Read(request.size(), 3000), request);
        ASSERT_TRUE(line.Write(received.data(), received.size()));
        // "GF" CR answers the request; the rest (a damaged reply, "N" "O" among the byte
        // values) comes after the answer and reaches nobody.
        ASSERT_TRUE(WaitFor({"CodeSetResult"}, 1));
        if (!c.file.empty()) {
            // A new opening starts the file afresh.
            ASSERT_TRUE(PumpUntil([&] { return FileBytes(c.file).size() >= received.size(); }, 3000));
            EXPECT_EQ(Hex(FileBytes(c.file)), Hex(received));
        }
        // No case ever makes off.cap, not even the one that names it with capture off.
        EXPECT_FALSE(fs::exists(m_dir / "off.cap"));
        // Only the one answer reaches the plug-in; the damaged frame after it gives no CodeWrite.
        EXPECT_EQ(CallsOf({"CodeSetResult", "CodeWrite"}), (std::vector<std::string>{"CodeSetResult 0 71 70 71"}));
        Press(CSerialPanel::IDC_DISCONNECT);
    }
}

TEST_F(SerialPanelTest, BeepsOnlyWhenTheirSettingIsExactlyOne)
{
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    StartSerial();
    // Only "1" or missing keys beep; "0", "2", "-1" and plain text all silence them.
    const struct {
        const char* value;  // of all three keys; nullptr: keys missing
        bool beeps;
    } cases[] = {{nullptr, true}, {"1", true}, {"0", false}, {"2", false}, {"-1", false}, {"x", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "missing");
        std::string dialog = "[DIALOG]\n";
        if (c.value != nullptr)
            for (const char* key : {"DLG_SERIAL_BEEP_OK", "DLG_SERIAL_BEEP_ER", "DLG_SERIAL_BEEP_UN"})
                dialog += std::string(key) + "=" + c.value + "\n";
        Settings(dialog);
        m_beeps.clear();
        // Remapped on every pass, since the pass before left COM1 on a missing device.
        MapPort(1, line.SlavePath());
        Press(CSerialPanel::IDC_CONNECT);  // opens
        Press(CSerialPanel::IDC_DISCONNECT);  // closes
        MapPort(1, "/nonexistent/ttyX9");
        Press(CSerialPanel::IDC_CONNECT);  // fails
        EXPECT_EQ(BeepTexts(), c.beeps ? (std::vector<std::string>{kOpenBeep, kCloseBeep, kErrorBeep})
                                       : std::vector<std::string>{});
        // Each beep is a tone of its own, not the system sound.
        for (const BeepCall& b : m_beeps)
            EXPECT_FALSE(b.system);
    }
    // Each key governs its own beep.
    Settings("[DIALOG]\nDLG_SERIAL_BEEP_OK=0\nDLG_SERIAL_BEEP_ER=1\nDLG_SERIAL_BEEP_UN=0\n");
    // With only ER at 1, the open and close beeps go and the failed Connect's error beep stays.
    m_beeps.clear();
    MapPort(1, line.SlavePath());
    Press(CSerialPanel::IDC_CONNECT);
    Press(CSerialPanel::IDC_DISCONNECT);
    MapPort(1, "/nonexistent/ttyX9");
    Press(CSerialPanel::IDC_CONNECT);
    EXPECT_EQ(BeepTexts(), std::vector<std::string>{kErrorBeep});
}

TEST_F(SerialPanelTest, BackgroundColourFromTheSettings)
{
    // A missing key gives 128,128,128; the table expects 10 from " 1a0 ", 20 from "+20" and 128
    // for "x"; 300 is held to 255, -5 to 0, and a missing third part takes 128.
    const struct {
        const char* line;  // nullptr: key missing
        wxColour colour;
    } cases[] = {
        {nullptr, wxColour(128, 128, 128)},
        {"200,100,50", wxColour(200, 100, 50)},
        {" 1a0 , +20,x", wxColour(10, 20, 128)},
        {"300,-5", wxColour(255, 0, 128)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line != nullptr ? c.line : "missing");
        Settings(c.line != nullptr ? std::string("[DIALOG]\nDLG_SERIAL_BKCOLOR=") + c.line + "\n" : "");
        // A new frame for each case, since the colour is read when the panel is made; Stop ends it
        // before the next case.
        ASSERT_NE(Start(), nullptr);
        EXPECT_EQ(Panel()->BackgroundColor(), c.colour);
        EXPECT_EQ(Panel()->GetBackgroundColour(), c.colour);
        Stop();
    }
}

// The test plug-in's frames reach a simulated scale over a pseudo-terminal, its
// replies come back through the serial parser as CodeSetResult and CodeWrite.
class SerialScaleTest : public SerialPanelTest {
protected:
    void StartWithScale(const std::string& more = "")
    {
        // One simulated scale on a pseudo-terminal mapped as COM2, and the settings point the
        // panel at port 2.
        m_sim = std::make_unique<scalesim::ScaleSimulator>();
        // AddScale gives the new scale's index, 0 for the first.
        ASSERT_EQ(m_sim->AddScale(), 0);
        const std::string path = m_sim->AttachPty(0);
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(m_sim->Start());
        MapPort(2, path);
        StartSerial("RS232C port=2\n" + more);
        m_autoSent(-1);
        // Calls made while starting are dropped, so replies begin at index 0.
        ClearCalls();
    }
    std::string Reply(size_t n) const
    {
        const auto calls = CallsOf({"CodeSetResult", "CodeWrite"});
        return n < calls.size() ? calls[n] : "<none>";
    }
};

TEST_F(SerialScaleTest, FramesAndReplies)
{
    // A damaged reply is asked again a retry period later: short here, for the waits below.
    StartWithScale("[TIME]\nTIME_RETRY=200\n");
    // Holds 0 and 13, so the data carries a NUL and a CR byte inside the frame.
    const Bytes data{'A', 'B', 0, 13, 0xF0};
    // 0x12345678 is 305419896, so a read reply carries the tag of the frame it answers; 0xF0 read
    // as a signed byte is -16 in the rejection.
    const struct {
        const char* name;
        Bytes frame;
        scalesim::FaultPlan fault;
        std::string reply;  // "" : nothing reaches the plug-in
    } cases[] = {
        {"write accepted", Frame('W', 'F', 0x2000, data), {}, "CodeSetResult 0 71 70 71"},
        {"read answered with the kept tag", Frame('R', 'F', 0x2000, {}, 5), {},
         "CodeWrite 0 87 0 305419896 5 4142000DF0"},
        {"rejection with its code signed", Frame('W', 'F', 0x2000, data), {scalesim::Fault::Reject, 0xF0, 1},
         "CodeSetResult 0 78 -16 78"},
        {"PLU record stored", Frame('W', 'L', 0, Bytes(160, 0x41)), {}, "CodeSetResult 0 71 76 71"},
        // The scale has answered, damaged: the panel asks once more, a retry period later, and
        // the answer gets through.
        {"damaged data reply asked again", Frame('R', 'F', 0x2000, {}, 5), {scalesim::Fault::Damage, 0, 1},
         "CodeWrite 0 87 0 305419896 5 4142000DF0"},
        {"silent scale", Frame('W', 'F', 0x2000, data), {scalesim::Fault::Silent, 0, 1}, ""},
        // One request, one reply: the second copy answers nothing.
        {"duplicated acceptance", Frame('W', 'F', 0x2000, data), {scalesim::Fault::Duplicate, 0, 1},
         "CodeSetResult 0 71 70 71"},
    };
    const Bytes probe = Frame('W', 'F', 0x3000, B("p"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearCalls();
        m_sim->ClearFrames(0);
        m_sim->SetFault(0, c.fault);
        Send(c.frame, 0x12345678);
        // Waits on the scale's side, scaled by the test time factor.
        ASSERT_TRUE(m_sim->WaitForFrames(0, 1, test_time::Scaled(std::chrono::seconds(3))));
        EXPECT_EQ(m_sim->Frames(0)[0].bytes, c.frame);  // the tag never goes out
        if (c.reply.empty()) {
            // For the silent scale, 100 ms of events bring no reply.
            PumpEvents(100);
            EXPECT_TRUE(CallsOf({"CodeSetResult", "CodeWrite"}).empty());
        } else {
            ASSERT_TRUE(WaitFor({"CodeSetResult", "CodeWrite"}, 1));
            EXPECT_EQ(Reply(0), c.reply);
            // A damaged reply makes the panel send the frame a second time; every other case sends
            // it once.
            EXPECT_EQ(m_sim->Frames(0).size(), c.fault.fault == scalesim::Fault::Damage ? 2u : 1u);
            // A further request is answered once, and nothing else arrived before its answer.
            Send(probe, 9);
            ASSERT_TRUE(WaitFor({"CodeSetResult", "CodeWrite"}, 2));
            EXPECT_EQ(Reply(1), "CodeSetResult 0 71 70 71");
        }
    }
    // The scale's memory at 0x2000 holds the data the accepted writes put there.
    EXPECT_EQ(m_sim->ReadMemory(0, 0x2000, data.size()), data);
    const auto plu = m_sim->PluRecord(0, 0);
    ASSERT_TRUE(plu.has_value());
    EXPECT_EQ(*plu, Bytes(160, 0x41));
    // No capture setting, so the plain open picture.
    EXPECT_EQ(Panel()->ShownPicture(), IDB_PORT_OPEN);
}

TEST_F(SerialScaleTest, NextFrameSentFromInsideTheAcknowledgement)
{
    // Like an editor: each acknowledgement sends the next frame, then LOCAL_DONE.
    constexpr int kFrames = 40;
    // The plug-in sends each next frame from inside the acknowledgement, until 40 have gone.
    setenv("TESTPLUGIN_AUTOSEND", std::to_string(kFrames).c_str(), 1);
    StartWithScale("[CAPTURE]\nCAPTURE_ON=1\nCAPTURE_FILE=run.cap\n");
    // The test's own frame, all zeros at 0x100000, starts the chain; the plug-in's frames follow
    // it.
    Send(Frame('W', 'F', 0x100000, Bytes(16, 0)), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_autoSent(0) >= kFrames; }, 10000));
    ASSERT_TRUE(PumpUntil([&] {
        const auto s = Statuses();
        return !s.empty() && s.back() == std::make_pair(255, 1);
    }, 3000));
    const auto frames = m_sim->Frames(0);
    ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
    // Frame n writes bytes n to n+15 at 0x100000 + n*16, so n=2 writes 2 to 17 at 0x100020; frame
    // 0 is the test's zero frame, so the check starts at 1.
    for (int n = 1; n < kFrames; ++n) {
        Bytes expected(16);
        for (int i = 0; i < 16; ++i)
            expected[static_cast<size_t>(i)] = static_cast<std::uint8_t>(n + i);
        EXPECT_EQ(m_sim->ReadMemory(0, 0x100000u + static_cast<std::uint32_t>(n) * 16u, 16), expected) << n;
    }
    EXPECT_EQ(CallsOf({"CodeSetResult"}).size(), static_cast<size_t>(kFrames));
    // Every acknowledgement is in the capture file, in order.
    Bytes acks;
    // 40 acknowledgements of three bytes each, 120 bytes in all, with nothing else between them.
    for (int n = 0; n < kFrames; ++n)
        acks.insert(acks.end(), {'G', 'F', 13});
    EXPECT_EQ(FileBytes(m_dir / "run.cap"), acks);
    EXPECT_TRUE(Panel()->IsOpen());
    unsetenv("TESTPLUGIN_AUTOSEND");
}

}  // namespace

#include "SerialPanel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <wx/dcmemory.h>
#include <wx/statbmp.h>

#include "HostSettings.h"
#include "Pictures.h"
#include "Resources.h"
#include "common/ResString.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "serial/Serial.h"

namespace {

constexpr int kPictureSize = 22;
// Each button is as tall as its strip's pictures: a shorter one would cut the frame's
// unstretched top and bottom borders into each other across the caption.
constexpr int kButtonHeight = 22;
constexpr int kPanelHeight = 2 * kButtonHeight;

// DLG_SERIAL_BKCOLOR: "r,g,b", each field 128 when missing; only digits and signs count.
wxColour ParseColour(const char* text)
{
    int fields[3] = {128, 128, 128};
    const char* p = text;
    for (int i = 0; i < 3 && p != nullptr && *p != '\0'; ++i) {
        std::string digits;
        for (; *p != '\0' && *p != ','; ++p)
            if ((*p >= '0' && *p <= '9') || *p == '+' || *p == '-')
                digits += *p;
        if (!digits.empty())
            fields[i] = std::clamp(std::atoi(digits.c_str()), 0, 255);
        if (*p == ',')
            ++p;
    }
    return wxColour(static_cast<unsigned char>(fields[0]), static_cast<unsigned char>(fields[1]),
                    static_cast<unsigned char>(fields[2]));
}

}  // namespace

wxBitmap MakeSerialPicture(int id)
{
    if (id != IDB_PORT_CLOSED && id != IDB_PORT_OPEN && id != IDB_PORT_CAPTURE)
        return wxBitmap();
    const bool open = id != IDB_PORT_CLOSED;
    wxBitmap picture(kPictureSize, kPictureSize, 24);
    wxMemoryDC dc(picture);
    BeginKeyedPicture(dc);
    // A nine-pin connector, blue while the port is open, grey while it is closed.
    const wxPoint shell[] = {{1, 4}, {20, 4}, {17, 15}, {4, 15}};
    dc.SetPen(wxPen(wxColour(40, 40, 60)));
    dc.SetBrush(wxBrush(open ? wxColour(70, 110, 190) : wxColour(150, 150, 150)));
    dc.DrawPolygon(4, shell);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    for (int i = 0; i < 5; ++i)
        dc.DrawRectangle(4 + i * 3, 7, 2, 2);
    for (int i = 0; i < 4; ++i)
        dc.DrawRectangle(6 + i * 3, 11, 2, 2);
    // The lamp below: red closed, green open.
    dc.SetBrush(wxBrush(open ? wxColour(0, 190, 0) : wxColour(210, 0, 0)));
    dc.DrawRectangle(4, 18, 14, 3);
    if (id == IDB_PORT_CAPTURE) {
        // Recording: a red dot over the corner.
        dc.SetPen(wxPen(wxColour(255, 255, 255)));
        dc.SetBrush(wxBrush(wxColour(230, 0, 0)));
        dc.DrawCircle(17, 4, 4);
    }
    dc.SelectObject(wxNullBitmap);
    picture.SetMask(new wxMask(picture, PictureMask()));
    return picture;
}

CSerialPanel::CSerialPanel(wxWindow* parent)
    : CCommPanelBase(parent, IDD_SERIAL_PANEL, wxSize(120, kPanelHeight)),
      m_resendTimer(this, TIMER_RESEND),
      m_holdTimer([this] { OnHoldTimer(); })
{
    // The network panel's retry period, with its bounds.
    m_retryPeriod = ReadIniInt(m_settingsTail.c_str(), "TIME", "TIME_RETRY", 5000);
    if (m_retryPeriod <= 0 || m_retryPeriod > 60000)
        m_retryPeriod = 5000;
    // A serial line has no check timer: silence is left to the editor's watchdog.
    m_pacer.SetPeriods(std::chrono::milliseconds(m_retryPeriod), std::chrono::milliseconds(m_retryPeriod),
                       kLinkWriteGap);
    char colour[64];
    GetPrivateProfileString("DIALOG", "DLG_SERIAL_BKCOLOR", "128,128,128", colour, sizeof colour,
                            (std::string(ProgramDirectory()) + m_settingsTail).c_str());
    m_bkBrush = wxBrush(ParseColour(colour));
    SetBackgroundColour(m_bkBrush.GetColour());

    m_boldFont.SetBold(true);
    // The slot is 120 pixels wide: the picture at the left, the two buttons stacked beside it.
    m_picture = new wxStaticBitmap(this, IDC_PICTURE, MakeSerialPicture(IDB_PORT_CLOSED),
                                   wxPoint(1, (kPanelHeight - kPictureSize) / 2), wxSize(kPictureSize, kPictureSize));
    m_connect = new CImageButton(this, IDC_CONNECT, wxString(), wxPoint(25, 0), wxSize(95, kButtonHeight));
    m_disconnect =
        new CImageButton(this, IDC_DISCONNECT, wxString(), wxPoint(25, kButtonHeight), wxSize(95, kButtonHeight));
    for (CImageButton* b : {m_connect, m_disconnect}) {
        b->SetBitmaps(kConnectButtonStrip, 5, 11, 11, 20, 20);
        b->SetTextColor(wxColour(0, 0, 0x50));
        b->SetFont(m_boldFont);
    }
    m_connect->SetLabel(wxString::FromUTF8(LoadResString(IDS_CONNECT)));
    m_disconnect->SetLabel(wxString::FromUTF8(LoadResString(IDS_DISCONNECT)));

    Bind(wxEVT_BUTTON, &CSerialPanel::OnButton, this);
    Bind(wxEVT_TIMER, &CSerialPanel::OnTimer, this, TIMER_RESEND);
    ShowPicture();
}

CSerialPanel::~CSerialPanel()
{
    // In-process runs end the panel before the process: no reader may outlive it.
    m_resendTimer.Stop();
    m_holdTimer.Stop();
    m_port.reset();
    CloseCaptureFile();
}

void CSerialPanel::OnButton(wxCommandEvent& event)
{
    if (event.GetId() == IDC_CONNECT)
        Connect();
    else if (event.GetId() == IDC_DISCONNECT)
        Disconnect();
}

void CSerialPanel::Connect()
{
    ClosePort();
    OpenPort();
}

void CSerialPanel::Disconnect()
{
    ClosePort();
    ShowPicture();
}

int CSerialPanel::ConfiguredPort() const
{
    const int number = ReadIniInt(m_settingsTail.c_str(), "COMMUNICATION", "RS232C port", 1);
    return number <= 0 ? 1 : number;
}

void CSerialPanel::OpenPort()
{
    const char* tail = m_settingsTail.c_str();
    m_captureOn = ReadIniInt(tail, "CAPTURE", "CAPTURE_ON", 0);
    const int speed = ReadIniInt(tail, "COMMUNICATION", "RS232C speed", 19200);
    const int number = ConfiguredPort();
    m_portNumber = number;

    auto port = std::make_unique<Cserial>(MorvaneSerialSettings());
    port->SetProgramDirectory(ProgramDirectory());
    port->SetNotify(GetSafeHwnd(), UM_SERIAL_DATA, UM_SERIAL_CLOSED);
    port->SetHandshake(0, 0, 0);
    port->SetLineParameters(number - 1, speed, 8, ONESTOPBIT, NOPARITY);

    std::memset(&m_portEntry, 0, sizeof m_portEntry);
    m_portEntry.address = static_cast<std::uint32_t>(number);
    m_portEntry.port = static_cast<std::uint16_t>(number);
    m_open = 0;
    m_parser.Reset();

    if (port->OpenPort() == 0) {
        SerialBeep("DLG_SERIAL_BEEP_ER", 2000, 100);
    } else {
        m_port = std::move(port);
        ++m_openings;
        m_port->StartReader();
        m_port->ResumeReader();
        m_open = 1;
        SerialBeep("DLG_SERIAL_BEEP_OK", 1000, 200);
        if (m_captureOn != 0)
            OpenCaptureFile();
    }
    m_portEntry.state = m_open != 0 ? SCALE_CONNECTED : SCALE_CLOSED;
    ReportPort(0);
    ShowPicture();
}

void CSerialPanel::ClosePort()
{
    if (m_open == 0)
        return;
    CloseCaptureFile();
    // Closed before it is reported, so that whatever the plug-in does on hearing
    // it finds the port free. ClosePort waits until the reader has ended.
    m_port.reset();
    m_open = 0;
    m_portEntry.state = SCALE_CLOSED;
    ReportPort(0);
    SerialBeep("DLG_SERIAL_BEEP_UN", 2000, 100);
}

void CSerialPanel::OpenCaptureFile()
{
    CloseCaptureFile();
    m_capture = OpenCapture(m_settingsTail);
    if (m_capture == nullptr)
        m_captureOn = 0;
}

void CSerialPanel::CloseCaptureFile()
{
    if (m_capture != nullptr)
        std::fclose(m_capture);
    m_capture = nullptr;
}

void CSerialPanel::SerialBeep(const char* key, unsigned frequency, unsigned milliseconds)
{
    if (ReadIniInt(m_settingsTail.c_str(), "DIALOG", key, 1) == 1)
        Beep(frequency, milliseconds);
}

void CSerialPanel::ShowPicture()
{
    int id = IDB_PORT_CLOSED;
    if (m_open != 0)
        id = m_captureOn != 0 ? IDB_PORT_CAPTURE : IDB_PORT_OPEN;
    if (id == m_shownPicture && m_picture->GetBitmap().IsOk())
        return;
    m_shownPicture = id;
    m_picture->SetBitmap(MakeSerialPicture(id));
    m_picture->Refresh();
}

void CSerialPanel::ReportPort(int index)
{
    if (CommPanelHost* host = Host())
        host->forwardNetStatus(index, m_portEntry);
}

bool CSerialPanel::KeepFrame(const void* frame, int length, int index)
{
    // A frame that does not fit the slot with its tag is refused, not cut.
    if (frame == nullptr || length < 0 || length > MAX_FRAME)
        return false;
    std::memmove(m_sendSlot, frame, static_cast<size_t>(length) + 4);
    std::memcpy(&m_keptTag, m_sendSlot + length, 4);
    m_keptLength = length;
    m_keptIndex = index;
    return true;
}

void CSerialPanel::ForwardCodeSetResult(int scale, char letter, int code, int status)
{
    ResultToView(scale, letter, code, status);
}

void CSerialPanel::ForwardCodeWrite(int scale, char letter, int value, int tag, const void* data, int length)
{
    DataToView(scale, letter, value, tag, data, length);
}

int CSerialPanel::CommandTag(int) { return static_cast<int>(m_keptTag); }

LRESULT CSerialPanel::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case UM_COMMAND_EVENT: return OnCommandEvent(wParam, lParam);
    case UM_LOCAL_EVENT: return OnLocalEvent(wParam, lParam);
    case UM_CANCEL_EVENT: return OnCancelEvent();
    case UM_SERIAL_DATA: return OnSerialData();
    case UM_SERIAL_CLOSED: return OnSerialClosed();
    default: return 0;
    }
}

LRESULT CSerialPanel::OnCommandEvent(WPARAM wParam, LPARAM lParam)
{
    const int length = CommandLength(wParam);
    const int index = static_cast<std::int16_t>(CommandScaleIndex(wParam));
    if (!KeepFrame(reinterpret_cast<const void*>(lParam), length, index))
        return 0;
    // There is one port: the index plays no part in sending.
    if (m_open == 0) {
        OpenPort();
        if (m_open == 0) {
            AfxMessageBox(LoadResString(IDS_CONNECTION_FAIL), MB_OK);
            return 0;
        }
    }
    WriteKeptFrame();
    return 0;
}

void CSerialPanel::WriteKeptFrame()
{
    const auto now = ResendPacer::Clock::now();
    const auto due = m_pacer.NotBefore(m_sendSlot, m_keptLength);
    if (now < due) {
        m_held = true;
        m_holdTimer.StartAt(due);
        return;
    }
    m_held = false;
    m_holdTimer.Stop();
    m_outstanding = 1;
    m_port->WriteBlock(m_sendSlot, m_keptLength);
    m_gate.Sent(m_sendSlot, m_keptLength);
    m_pacer.Sent(m_sendSlot, m_keptLength, now);
    m_parser.Reset();
}

void CSerialPanel::OnHoldTimer()
{
    if (!m_held)
        return;
    m_held = false;
    if (m_open != 0 && m_port != nullptr)
        WriteKeptFrame();
}

bool CSerialPanel::CreditReply(int, const ReplyInfo& reply)
{
    switch (m_gate.Judge(reply)) {
    case RequestGate::Verdict::Stale: return false;
    case RequestGate::Verdict::Unusable:
        // The scale answered, but with nothing the request can take: as a damaged answer.
        ReplyDamaged(0);
        return false;
    case RequestGate::Verdict::Credited: break;
    }
    // A refusal leaves the request where it was: asked again, it waits by the backoff.
    if (reply.letter == 'N')
        m_pacer.Failed(ResendPacer::Clock::now());
    else
        m_pacer.Answered();
    return true;
}

void CSerialPanel::ReportDamaged()
{
    if (CommPanelHost* host = Host()) {
        ScaleEntry damaged = m_portEntry;
        damaged.state = SCALE_REPLY_DAMAGED;
        host->forwardNetStatus(0, damaged);
    }
}

void CSerialPanel::ReplyDamaged(int)
{
    // One line, one request at a time: the damaged answer was the only one coming, so asking
    // again cannot bring two answers to one request.
    if (m_gate.Outstanding() && m_open != 0 && m_port != nullptr) {
        m_pacer.Failed(ResendPacer::Clock::now());
        ReportDamaged();
        WriteKeptFrame();
    }
}

LRESULT CSerialPanel::OnLocalEvent(WPARAM wParam, LPARAM)
{
    CommPanelHost* host = Host();
    switch (static_cast<int>(wParam)) {
    case LOCAL_OPEN:
        if (host != nullptr && host->readCommType() != 0)
            Connect();
        break;
    case LOCAL_RELOAD:
        if (host != nullptr)
            host->showRestartNotice();
        break;
    case LOCAL_DONE:
        m_resendTimer.Stop();
        m_holdTimer.Stop();
        m_held = false;
        m_gate.Forget();
        m_pacer.Forget();
        ReportPort(SCALE_ALL);
        break;
    case LOCAL_DELETE:
        if (host != nullptr)
            host->deleteOnScales();
        break;
    case LOCAL_UNUSABLE:
        // The editor asks again from here on; the copy it sends waits as after a damaged answer.
        m_pacer.Failed(ResendPacer::Clock::now());
        ReportDamaged();
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CSerialPanel::OnCancelEvent()
{
    if (m_open == 0 || m_port == nullptr)
        return 0;
    return static_cast<LRESULT>(m_port->CancelPending());
}

LRESULT CSerialPanel::OnSerialData()
{
    // The plug-in may reopen or close the port from inside a parser callback:
    // the bytes of an opening that has ended are not read any further.
    const unsigned opening = m_openings;
    const unsigned sent = m_gate.Generation();
    while (m_open != 0 && m_port != nullptr && m_openings == opening) {
        const int value = m_port->GetRxByte();
        if (value == Cserial::RX_EMPTY)
            break;
        const auto b = static_cast<std::uint8_t>(value & 0xFF);
        if (m_captureOn != 0 && m_capture != nullptr)
            std::fputc(b, m_capture);
        // Bytes taken in before a frame that went out meanwhile cannot answer it.
        if (m_gate.Generation() == sent)
            ParseSerialReplyByte(m_parser, *this, 0, b);
    }
    if (m_capture != nullptr)
        std::fflush(m_capture);
    return 0;
}

LRESULT CSerialPanel::OnSerialClosed()
{
    if (m_open == 0)
        return 0;
    CloseCaptureFile();
    m_port.reset();
    m_open = 0;
    // The plug-in would otherwise go on seeing the port open.
    m_portEntry.state = SCALE_CLOSED;
    ReportPort(0);
    ShowPicture();
    return 0;
}

void CSerialPanel::OnTimer(wxTimerEvent&)
{
    if (m_outstanding != 0 && m_open != 0 && m_port != nullptr)
        m_port->WriteBlock(m_sendSlot, m_keptLength);
}

// The serial panel: one scale on one COM port. Frames from the plug-in go out
// on the port, every received byte goes through the serial reply parser, and
// the port's state shows as a picture beside Connect and Disconnect.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <wx/brush.h>
#include <wx/timer.h>

#include "CommPanel.h"
#include "ImageButton.h"
#include "LogFont.h"
#include "parser/ReplyParser.h"
#include "platform/timer.h"

class Cserial;
class wxStaticBitmap;

// The panel's pictures, drawn here: port closed, open, open and capturing.
enum : int {
    IDB_PORT_CLOSED = 144,
    IDB_PORT_OPEN = 145,
    IDB_PORT_CAPTURE = 148,
};
wxBitmap MakeSerialPicture(int id);

class CSerialPanel : public CCommPanelBase, public ReplySink {
public:
    static constexpr int IDC_PICTURE = 1070;
    static constexpr int IDC_CONNECT = 1024;
    static constexpr int IDC_DISCONNECT = 1025;
    static constexpr int TIMER_RESEND = 1245;
    static constexpr int SLOT_SIZE = 1024;
    static constexpr int MAX_FRAME = SLOT_SIZE - 4;  // the tag follows the frame in its slot

    explicit CSerialPanel(wxWindow* parent);
    ~CSerialPanel() override;

    // The COM port number of the last opening, 0 before the first.
    // The port opened last, or the one the settings name while none has been opened: the
    // editors' list names the port before it opens.
    int PortNumber() const { return m_portNumber != 0 ? m_portNumber : ConfiguredPort(); }
    int ConfiguredPort() const;

    // What the buttons do.
    void Connect();
    void Disconnect();

    // ReplySink: the parser's results go on to the plug-in, when they answer the request.
    bool CreditReply(int scale, const ReplyInfo& reply) override;
    // The scale answered, damaged: the kept frame goes out once more.
    void ReplyDamaged(int scale) override;
    void ForwardCodeSetResult(int scale, char letter, int code, int status) override;
    void ForwardCodeWrite(int scale, char letter, int value, int tag, const void* data, int length) override;
    int CommandTag(int scale) override;

    // What tests and the frame may look at.
    bool IsOpen() const { return m_open != 0; }
    int CaptureOn() const { return m_captureOn; }
    int ShownPicture() const { return m_shownPicture; }
    const ScaleEntry& PortEntry() const { return m_portEntry; }
    int KeptLength() const { return m_keptLength; }
    // The kept frame waits for the retry period before it goes again.
    bool Held() const { return m_held; }
    int RetryPeriod() const { return m_retryPeriod; }
    const std::uint8_t* SendSlot() const { return m_sendSlot; }
    const Cserial* Port() const { return m_port.get(); }
    wxColour BackgroundColor() const { return m_bkBrush.GetColour(); }
    CImageButton* ConnectButton() const { return m_connect; }
    CImageButton* DisconnectButton() const { return m_disconnect; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OpenPort();
    void ClosePort();
    void ShowPicture();
    void ReportPort(int index);
    void OpenCaptureFile();
    void CloseCaptureFile();
    void SerialBeep(const char* key, unsigned frequency, unsigned milliseconds);
    // Keeps the frame and its tag; false when it does not fit the slot.
    bool KeepFrame(const void* frame, int length, int index);
    // Writes the kept frame: the scale now owes a reply to it, and to nothing before it. The
    // same request again after a refusal or a damaged answer waits for the retry period.
    void WriteKeptFrame();
    void OnHoldTimer();
    // Tells the editor that the scale's answer came damaged or could not be used.
    void ReportDamaged();

    LRESULT OnCommandEvent(WPARAM wParam, LPARAM lParam);
    LRESULT OnLocalEvent(WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelEvent();
    LRESULT OnSerialData();
    LRESULT OnSerialClosed();
    void OnTimer(wxTimerEvent&);
    void OnButton(wxCommandEvent& event);

    std::unique_ptr<Cserial> m_port;
    std::FILE* m_capture = nullptr;
    ScaleEntry m_portEntry{};
    ReplyParserState m_parser;
    RequestGate m_gate;
    ResendPacer m_pacer;
    bool m_held = false;
    int m_retryPeriod = 5000;
    std::uint8_t m_sendSlot[SLOT_SIZE] = {};
    int m_open = 0;
    int m_captureOn = 0;
    int m_portNumber = 0;
    int m_keptLength = 0;
    int m_keptIndex = 0;
    int m_outstanding = 0;
    std::uint32_t m_keptTag = 0;
    // Counts openings, so that a handler can tell that its port was replaced under it.
    unsigned m_openings = 0;
    int m_shownPicture = IDB_PORT_CLOSED;
    std::string m_settingsTail = "\\Config\\Morvane.ini";

    wxBrush m_bkBrush;
    CLogFont m_boldFont{"Arial"};
    wxStaticBitmap* m_picture = nullptr;
    CImageButton* m_connect = nullptr;
    CImageButton* m_disconnect = nullptr;
    wxTimer m_resendTimer;
    CPreciseTimer m_holdTimer;
};

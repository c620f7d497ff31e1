// The network panel: the scale list, one TCP link a scale, the send slots,
// the retry and check timers, the capture files and the status words.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <wx/font.h>
#include <wx/timer.h>

#include "ColorStatic.h"
#include "CommPanel.h"
#include "ImageButton.h"
#include "LogFont.h"
#include "net/AsyncTcpClient.h"
#include "parser/ReplyParser.h"
#include "platform/timer.h"

class CNetPanel : public CCommPanelBase, public NetReplySink {
public:
    static constexpr int MAX_LINKS = 100;
    static constexpr int SLOT_SIZE = 1024;
    static constexpr int MAX_FRAME = SLOT_SIZE - 4;  // the tag follows the frame in its slot
    static constexpr int RECEIVE_BLOCK = 1024;
    static constexpr int TIMER_RETRY = 1174;
    static constexpr int TIMER_CHECK = 1245;

    explicit CNetPanel(wxWindow* parent);
    ~CNetPanel() override;

    // The scale list that the view reads for SetNetList.
    void LoadScaleList();
    void ReloadScaleList();
    int ScaleCount() const { return static_cast<int>(m_scales.size()); }
    const ScaleEntry& Scale(int i) const { return m_scales[static_cast<size_t>(i)]; }
    ScaleEntry& Scale(int i) { return m_scales[static_cast<size_t>(i)]; }
    // The frame's Download command starts with fresh tags.
    void ClearCommandTags();
    // State 0 for the scales listed, 10 for all others; each reported. By address, each
    // address marks one entry, the first of that address not yet marked; by index, exactly
    // the entries named.
    void MarkSelectedScales(const std::uint32_t addresses[], int count);
    void MarkSelectedScaleIndices(const int indices[], int count);

    void SendToScales(int index, const void* frame, int length);
    void SendToScale(int index, const void* frame, int length, int first);
    void WriteToScale(int index, const void* frame, int length);
    // The scale answered its kept frame damaged: the frame goes again on the link it has,
    // once the retry period allows. Nothing happens when the scale owes no reply.
    void ResendSlot(int scale) override;
    void ShowNetStatus(const char* text);

    // NetReplySink: the parser's results go on to the plug-in, when they answer the request.
    bool CreditReply(int scale, const ReplyInfo& reply) override;
    // The editor could not use the scale's last answer: its next copy of the request waits.
    void AnswerUnusable(int scale);
    void ForwardCodeSetResult(int scale, char letter, int code, int status) override;
    void ForwardCodeWrite(int scale, char letter, int value, int tag, const void* data, int length) override;
    int CommandTag(int scale) override;

    // What tests and the frame may look at.
    wxString StatusText() const;
    int RetryPeriod() const { return m_retryPeriod; }
    int CheckPeriod() const { return m_checkPeriod; }
    bool RetryTimerRunning() const { return m_retryTimer.IsRunning(); }
    bool CheckTimerRunning() const { return m_checkTimer.IsRunning(); }
    int CaptureOn() const { return m_captureOn; }
    bool SocketsStarted() const { return m_socketsStarted != 0; }
    const CAsyncTCPClient* Link(int i) const { return InLinks(i) ? m_links[i] : nullptr; }
    int SendLength(int i) const { return InLinks(i) ? m_sendLengths[i] : 0; }
    const std::uint8_t* SendSlot(int i) const { return InLinks(i) ? m_sendSlots[i] : nullptr; }
    int IdleTicks(int i) const { return InLinks(i) ? m_idleTicks[i] : 0; }
    // The scale's kept frame waits for the retry period before it goes again.
    bool Held(int i) const { return InLinks(i) && m_held[i]; }
    CColorStatic* StatusLabel() const { return m_status; }
    CImageButton* NetButton() const { return m_netButton; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    using Clock = std::chrono::steady_clock;

    static bool InLinks(int i) { return i >= 0 && i < MAX_LINKS; }
    bool StartSockets();
    std::vector<ScaleEntry> ReadScaleList() const;
    void OpenCaptureFiles();
    void ReportScale(int index);
    // Tells the plug-in why the scale gave nothing (SCALE_REPLY_DAMAGED, SCALE_LINK_LOST).
    void ReportCause(int index, std::uint8_t cause);
    // Closes and deletes the scale's link, and forgets what waited for it.
    void DeleteLink(int index);
    // A new link to the scale; with box, a connect that fails at once is shown.
    void ConnectScale(int index, bool box);

    LRESULT OnCommandEvent(WPARAM wParam, LPARAM lParam);
    LRESULT OnLocalEvent(WPARAM wParam, LPARAM lParam);
    LRESULT OnSocketReceive(WPARAM wParam, LPARAM lParam);
    LRESULT OnSocketClose(WPARAM wParam, LPARAM lParam);
    LRESULT OnSocketConnect(WPARAM wParam, LPARAM lParam);
    LRESULT OnSocketSend(WPARAM wParam, LPARAM lParam);
    void OnTimer(wxTimerEvent& event);
    void OnRetryTimer();
    void OnCheckTimer();
    void OnPaceTimer();
    void OnHoldTimer();
    // The scale said nothing to its kept frame: asked again over a fresh link, so that an
    // answer to the first copy cannot come after the second; no sooner than the retry period.
    bool ResendAfterSilence(int scale);
    void Hold(int index, Clock::time_point until);
    void ArmHoldTimer();
    // The scale has no link, nor a connect under way for less than a retry period.
    bool NeedsLink(int index, Clock::time_point now) const;
    // Writes at once, or keeps the frame until the scale's link may take it.
    void WriteNow(int index, const std::uint8_t* frame, int length);
    // The kept frame on the scale's link as it is (a new link has just been made).
    void SendKeptFrame(int index);
    void StopScale(int index);
    void ArmPaceTimer();
    void ShowSidFull();
    // "SID number was full" when the list names more scales than there are links.
    void SayLinksFull();
    void OnMainShown(wxShowEvent& event);
    int LinkedCount() const { return std::min(ScaleCount(), static_cast<int>(MAX_LINKS)); }
    // False for an index without a link slot; one beyond the slots also shows "SID number was full".
    bool LinkIndexUsable(int index);

    int m_captureOn = 0;
    std::vector<ScaleEntry> m_scales;
    std::string m_scaleListTail = "\\Config\\Morvane_ip.ini";
    CAsyncTCPClient* m_links[MAX_LINKS] = {};
    // Links dropped while their handlers may still be on the stack.
    std::vector<std::unique_ptr<CAsyncTCPClient>> m_retiredLinks;
    int m_socketsStarted = 0;
    std::string m_settingsTail = "\\Config\\Morvane.ini";
    std::FILE* m_captureReceive = nullptr;
    std::FILE* m_captureSend = nullptr;
    int m_retryPeriod = 5000;
    int m_checkPeriod = 1500;
    std::uint8_t m_sendSlots[MAX_LINKS][SLOT_SIZE] = {};
    int m_idleTicks[MAX_LINKS] = {};
    int m_sendLengths[MAX_LINKS] = {};
    std::unique_ptr<ReplyParserState[]> m_parsers;
    RequestGate m_gates[MAX_LINKS];
    // A kept frame that no link has carried yet: a new link sends it even though nothing is owed.
    bool m_keptUnsent[MAX_LINKS] = {};
    Clock::time_point m_timeStamps[MAX_LINKS] = {};

    // A link takes a write at most once a millisecond; later frames wait, in order.
    Clock::time_point m_notBefore[MAX_LINKS] = {};
    std::deque<std::vector<std::uint8_t>> m_waiting[MAX_LINKS];
    // The same request to a scale again waits for the retry period; the kept frame is what waits.
    ResendPacer m_pacers[MAX_LINKS];
    bool m_held[MAX_LINKS] = {};
    // When each link's connect began: one still under way is not replaced before a period.
    Clock::time_point m_connectStarted[MAX_LINKS] = {};
    Clock::time_point m_heldUntil[MAX_LINKS] = {};

    CColorStatic* m_status = nullptr;
    CImageButton* m_netButton = nullptr;
    CLogFont m_boldFont{"Arial"};
    wxTimer m_retryTimer;
    wxTimer m_checkTimer;
    // Armed for the very moment waiting frames may go: a timer that rounds to whole
    // milliseconds would add up to a gap's length to every frame.
    CPreciseTimer m_paceTimer;
    Clock::time_point m_paceAt{};
    CPreciseTimer m_holdTimer;
};

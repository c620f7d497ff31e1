#include "NetPanel.h"

#include <algorithm>
#include <cstring>

#include "HostSettings.h"
#include "Pictures.h"
#include "Resources.h"
#include "common/ResString.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/ui.h"

// ---------------------------------------------------------------- CNetPanel

namespace {

constexpr auto WRITE_GAP = kLinkWriteGap;
// How much later than its own time a frame may go to join others, and how close to the
// armed time another may be and still be taken by that wake-up.
constexpr auto PACE_GROUP = std::chrono::microseconds(200);
constexpr auto PACE_SLACK = std::chrono::microseconds(20);
constexpr auto REPLY_STALL = std::chrono::seconds(10);
// Frames waiting for one link; a plug-in that sends faster than this gets them written at once.
constexpr std::size_t MAX_WAITING = 256;

std::string Numbered(const char* format, int n)
{
    char text[32];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

}  // namespace

CNetPanel::CNetPanel(wxWindow* parent)
    : CCommPanelBase(parent, IDD_NET_PANEL, wxSize(120, 26)),
      m_parsers(new ReplyParserState[MAX_LINKS]),
      m_retryTimer(this, TIMER_RETRY),
      m_checkTimer(this, TIMER_CHECK),
      m_paceTimer([this] { OnPaceTimer(); }),
      m_holdTimer([this] { OnHoldTimer(); })
{
    SetBackgroundColour(wxColour(200, 200, 200));
    m_boldFont.SetBold(true);

    m_netButton = new CImageButton(this, 1011, "NET", wxPoint(80, 0), wxSize(45, 26));
    m_netButton->SetBitmaps(kNetButtonStrip, 5, 11, 12, 40, 6);
    m_netButton->SetTextColor(wxColour(0, 0, 0x50));
    m_netButton->SetFont(m_boldFont);
    m_netButton->SetLabel("NET");

    m_status = new CColorStatic(this, 1015, wxString(), wxPoint(1, 1), wxSize(79, 24));
    m_status->SetFont(m_boldFont);
    m_status->SetTextColor(wxColour(255, 0, 0));
    m_status->SetBkColor(wxColour(200, 200, 200));

    m_captureOn = ::ReadIniInt(m_settingsTail.c_str(), "CAPTURE", "CAPTURE_ON", 0);
    m_retryPeriod = ::ReadIniInt(m_settingsTail.c_str(), "TIME", "TIME_RETRY", 5000);
    m_checkPeriod = ::ReadIniInt(m_settingsTail.c_str(), "TIME", "TIME_CHECK", 0);
    if (m_retryPeriod <= 0 || m_retryPeriod > 60000)
        m_retryPeriod = 5000;
    if (m_checkPeriod <= 0 || m_checkPeriod > 60000)
        m_checkPeriod = 1500;
    if (m_captureOn != 0)
        OpenCaptureFiles();
    for (ResendPacer& p : m_pacers)
        p.SetPeriods(std::chrono::milliseconds(m_retryPeriod), std::chrono::milliseconds(m_checkPeriod), WRITE_GAP);

    LoadScaleList();
    StartSockets();
    Bind(wxEVT_TIMER, &CNetPanel::OnTimer, this);
}

CNetPanel::~CNetPanel()
{
    // The process usually ends with the panel; in-process runs must not leave
    // links that report to a window that is gone.
    m_retryTimer.Stop();
    m_checkTimer.Stop();
    m_paceTimer.Stop();
    m_holdTimer.Stop();
    for (int i = 0; i < MAX_LINKS; ++i)
        DeleteLink(i);
    if (m_captureReceive != nullptr)
        std::fclose(m_captureReceive);
    if (m_captureSend != nullptr)
        std::fclose(m_captureSend);
}

bool CNetPanel::StartSockets()
{
    // The system's sockets need no start-up here; the layer below always grants them.
    m_socketsStarted = 1;
    return true;
}

void CNetPanel::OpenCaptureFiles()
{
    m_captureReceive = OpenCapture(m_settingsTail);
    if (m_captureReceive == nullptr) {
        m_captureOn = 0;
        return;
    }
    m_captureSend = OpenCapture(m_settingsTail, ".send.txt");
}

std::vector<ScaleEntry> CNetPanel::ReadScaleList() const
{
    return ReadScaleListFile(std::string(ProgramDirectory()) + m_scaleListTail);
}

void CNetPanel::LoadScaleList()
{
    m_scales = ReadScaleList();
    SayLinksFull();
}

void CNetPanel::SayLinksFull()
{
    // The list may name up to 200 scales, the links reach the first 100: said once, when the
    // list is read, not once for every scale beyond them in every transfer.
    if (ScaleCount() <= MAX_LINKS)
        return;
    // The list is read before the main window shows: a box then would stand alone, before
    // the window it belongs over.
    wxWindow* main = wxGetTopLevelParent(this);
    if (main != nullptr && !main->IsShown()) {
        main->Bind(wxEVT_SHOW, &CNetPanel::OnMainShown, this);
        return;
    }
    ShowSidFull();
}

void CNetPanel::OnMainShown(wxShowEvent& event)
{
    event.Skip();
    if (!event.IsShown())
        return;
    if (wxWindow* main = wxGetTopLevelParent(this))
        main->Unbind(wxEVT_SHOW, &CNetPanel::OnMainShown, this);
    // From the loop, once the window is up: its Show has not drawn it yet.
    CallAfter([this] { ShowSidFull(); });
}

void CNetPanel::ReloadScaleList()
{
    std::vector<ScaleEntry> fresh = ReadScaleList();
    for (ScaleEntry& e : fresh)
        for (const ScaleEntry& old : m_scales)
            if (old.address == e.address) {
                e.state = old.state;
                break;
            }
    for (int i = 0; i < ScaleCount(); ++i) {
        const ScaleEntry& old = m_scales[static_cast<size_t>(i)];
        const bool kept = std::any_of(fresh.begin(), fresh.end(),
                                      [&](const ScaleEntry& e) { return e.address == old.address; });
        if (!kept && old.state != SCALE_CLOSED)
            DeleteLink(i);
    }
    m_scales = std::move(fresh);
    SayLinksFull();
}

void CNetPanel::ClearCommandTags()
{
    for (ScaleEntry& e : m_scales)
        e.commandTag = 0;
}

void CNetPanel::MarkSelectedScales(const std::uint32_t addresses[], int count)
{
    for (ScaleEntry& e : m_scales)
        e.state = SCALE_NOT_SELECTED;
    // Several scales may share an address (other ports): an address stands for one of them,
    // the first in list order not yet taken, never for all of them at once.
    // Entries beyond the links are never selected.
    for (int k = 0; k < count && addresses != nullptr; ++k) {
        for (int i = 0; i < LinkedCount(); ++i) {
            ScaleEntry& e = m_scales[static_cast<std::size_t>(i)];
            if (e.address == addresses[k] && e.state == SCALE_NOT_SELECTED) {
                e.state = SCALE_CLOSED;
                break;
            }
        }
    }
    for (int i = 0; i < ScaleCount(); ++i)
        ReportScale(i);
}

void CNetPanel::MarkSelectedScaleIndices(const int indices[], int count)
{
    for (ScaleEntry& e : m_scales)
        e.state = SCALE_NOT_SELECTED;
    for (int k = 0; k < count && indices != nullptr; ++k)
        if (indices[k] >= 0 && indices[k] < LinkedCount())
            m_scales[static_cast<std::size_t>(indices[k])].state = SCALE_CLOSED;
    for (int i = 0; i < ScaleCount(); ++i)
        ReportScale(i);
}

void CNetPanel::ReportScale(int index)
{
    if (index < 0 || index >= ScaleCount())
        return;
    if (CommPanelHost* host = Host())
        host->forwardNetStatus(index, m_scales[static_cast<size_t>(index)]);
}

void CNetPanel::ReportCause(int index, std::uint8_t cause)
{
    // The plug-in is told, so that it can name why the scale gave nothing; the state kept for
    // the scale stays as it was.
    if (index < 0 || index >= ScaleCount())
        return;
    if (CommPanelHost* host = Host()) {
        ScaleEntry entry = m_scales[static_cast<size_t>(index)];
        entry.state = cause;
        host->forwardNetStatus(index, entry);
    }
}

void CNetPanel::ShowNetStatus(const char* text)
{
    m_status->SetLabel(wxString::FromUTF8(text));
    // Painted with the next frame: painting at once would draw the whole main window, and a
    // transfer to many scales shows a word for each of them.
    m_status->Refresh();
}

wxString CNetPanel::StatusText() const { return m_status->GetLabel(); }

void CNetPanel::ShowSidFull() { AfxMessageBox(LoadResString(IDS_SID_FULL), MB_OK); }

bool CNetPanel::LinkIndexUsable(int index)
{
    if (index >= MAX_LINKS) {
        ShowSidFull();
        return false;
    }
    return index >= 0;
}

void CNetPanel::DeleteLink(int index)
{
    if (!InLinks(index))
        return;
    m_waiting[index].clear();
    CAsyncTCPClient* link = m_links[index];
    if (link == nullptr)
        return;
    m_links[index] = nullptr;
    // It may be inside its own event right now, and handlers up the stack compare it with the
    // link that follows: it goes once they have returned, silent until then.
    link->SetNotification(nullptr, index, UM_SOCK_RECEIVE, UM_SOCK_SEND, UM_SOCK_CONNECT, UM_SOCK_CLOSE);
    link->Close();
    m_retiredLinks.emplace_back(link);
    if (m_retiredLinks.size() == 1)
        CallAfter([this] { m_retiredLinks.clear(); });
}

void CNetPanel::ConnectScale(int index, bool box)
{
    if (!InLinks(index) || index >= ScaleCount())
        return;
    DeleteLink(index);
    ScaleEntry& e = m_scales[static_cast<size_t>(index)];
    e.state = SCALE_CLOSED;
    // Silence counted on an earlier link would resend on the first check of this one.
    m_idleTicks[index] = 0;
    auto* link = new CAsyncTCPClient;
    link->Create();
    link->SetNotification(GetSafeHwnd(), index, UM_SOCK_RECEIVE, UM_SOCK_SEND, UM_SOCK_CONNECT, UM_SOCK_CLOSE);
    m_links[index] = link;
    m_connectStarted[index] = Clock::now();
    const std::string host(e.addressText, strnlen(e.addressText, sizeof e.addressText));
    int error = 0;
    if (!link->Connect(host.c_str(), e.port, &error) && box)
        AfxMessageBox(Numbered(LoadResString(IDS_CONNECT_ERROR).c_str(), error), MB_OK);
}

void CNetPanel::SendToScales(int index, const void* frame, int length)
{
    if (m_socketsStarted == 0 && !StartSockets())
        return;
    // Refused before anything is reset: a transfer cannot start on a frame the slots cannot keep.
    if (frame == nullptr || length < 0 || length > MAX_FRAME)
        return;
    if (index >= MAX_LINKS) {
        // Entries beyond the links take no part: they were named once when the list was read.
        for (int i = 0; i < LinkedCount(); ++i) {
            m_parsers[static_cast<size_t>(i)].Reset();
            m_gates[i].Forget();
            m_pacers[i].Forget();
            m_held[i] = false;
            ScaleEntry& e = m_scales[static_cast<size_t>(i)];
            if (e.state < SCALE_NOT_SELECTED)
                e.state = SCALE_CLOSED;
            SendToScale(i, frame, length, 1);
        }
        ShowNetStatus("FIRST");
        m_retryTimer.Start(m_retryPeriod);
        if (m_checkPeriod > 0)
            m_checkTimer.Start(m_checkPeriod);
    } else if (index >= 0 && index < ScaleCount()) {
        SendToScale(index, frame, length, 0);
    }
}

void CNetPanel::SendToScale(int index, const void* frame, int length, int first)
{
    if (!LinkIndexUsable(index) || index >= ScaleCount())
        return;
    ScaleEntry& e = m_scales[static_cast<size_t>(index)];
    if (first == 0 && e.state >= SCALE_STOPPED)
        return;
    // A frame that does not fit the slot with its tag cannot be kept or sent again: it is refused.
    if (frame == nullptr || length < 0 || length > MAX_FRAME)
        return;
    std::uint8_t* slot = m_sendSlots[index];
    std::memmove(slot, frame, static_cast<size_t>(length) + 4);
    std::uint32_t tag = 0;
    std::memcpy(&tag, slot + length, 4);
    e.commandTag = tag;
    m_sendLengths[index] = length;
    m_keptUnsent[index] = true;

    switch (e.state) {
    case SCALE_CLOSED:
    case 6:
        ConnectScale(index, true);
        m_retryTimer.Start(m_retryPeriod);
        break;
    case SCALE_CONNECTED:
    case SCALE_COMMAND_SENT:
        if (first != 0)
            ConnectScale(index, true);
        else
            WriteToScale(index, slot, length);
        break;
    case SCALE_REPLY_ARRIVING:
        WriteToScale(index, slot, length);
        break;
    default:
        break;  // kept until the state lets it go
    }
}

void CNetPanel::WriteToScale(int index, const void* frame, int length)
{
    if (!InLinks(index) || frame == nullptr || length <= 0 || length > MAX_FRAME || m_links[index] == nullptr)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(frame);
    // The same request again, after a refusal, a damaged answer or silence: it waits.
    const Clock::time_point due = m_pacers[index].NotBefore(bytes, length);
    if (Clock::now() < due) {
        Hold(index, due);
        return;
    }
    m_held[index] = false;
    auto& waiting = m_waiting[index];
    if (waiting.empty() && Clock::now() >= m_notBefore[index]) {
        WriteNow(index, bytes, length);
        return;
    }
    if (waiting.size() >= MAX_WAITING) {
        for (const auto& f : waiting)
            WriteNow(index, f.data(), static_cast<int>(f.size()));
        waiting.clear();
        WriteNow(index, bytes, length);
        return;
    }
    waiting.emplace_back(bytes, bytes + length);
    ArmPaceTimer();
}

void CNetPanel::WriteNow(int index, const std::uint8_t* frame, int length)
{
    CAsyncTCPClient* link = m_links[index];
    if (link == nullptr)
        return;
    link->Send(frame, length);
    // From now on the scale owes a reply to this frame, and to no earlier one: a reply begun
    // before it is stale, and silence is counted from here.
    m_gates[index].Sent(frame, length);
    m_pacers[index].Sent(frame, length, Clock::now());
    m_keptUnsent[index] = false;
    m_parsers[static_cast<size_t>(index)].Reset();
    m_idleTicks[index] = 0;
    if (index < ScaleCount() && m_scales[static_cast<size_t>(index)].state < SCALE_STOPPED)
        m_scales[static_cast<size_t>(index)].state = SCALE_COMMAND_SENT;
    if (m_captureOn != 0 && m_captureSend != nullptr) {
        std::fwrite(frame, 1, static_cast<size_t>(length), m_captureSend);
        std::fflush(m_captureSend);
    }
    m_notBefore[index] = Clock::now() + WRITE_GAP;
}

void CNetPanel::ArmPaceTimer()
{
    Clock::time_point first = Clock::time_point::max();
    for (int i = 0; i < MAX_LINKS; ++i)
        if (!m_waiting[i].empty())
            first = std::min(first, m_notBefore[i]);
    if (first == Clock::time_point::max()) {
        m_paceTimer.Stop();
        return;
    }
    // Frames that may go within a moment of each other go together: one wake-up for the
    // scales of a transfer instead of one for each, which on a busy machine costs most.
    // Late frames go at once.
    Clock::time_point at = first;
    if (first > Clock::now())
        for (int i = 0; i < MAX_LINKS; ++i)
            if (!m_waiting[i].empty() && m_notBefore[i] <= first + PACE_GROUP)
                at = std::max(at, m_notBefore[i]);
    if (m_paceTimer.IsRunning() && at >= m_paceAt && at - m_paceAt < PACE_SLACK)
        return;
    m_paceAt = at;
    m_paceTimer.StartAt(at);
}

void CNetPanel::OnPaceTimer()
{
    const Clock::time_point now = Clock::now();
    for (int i = 0; i < MAX_LINKS; ++i) {
        auto& waiting = m_waiting[i];
        if (!waiting.empty() && now >= m_notBefore[i]) {
            const std::vector<std::uint8_t> f = std::move(waiting.front());
            waiting.pop_front();
            WriteNow(i, f.data(), static_cast<int>(f.size()));
        }
    }
    ArmPaceTimer();
}

void CNetPanel::Hold(int index, Clock::time_point until)
{
    m_waiting[index].clear();
    m_held[index] = true;
    m_heldUntil[index] = until;
    ArmHoldTimer();
}

void CNetPanel::ArmHoldTimer()
{
    Clock::time_point first = Clock::time_point::max();
    for (int i = 0; i < MAX_LINKS; ++i)
        if (m_held[i])
            first = std::min(first, m_heldUntil[i]);
    if (first == Clock::time_point::max())
        m_holdTimer.Stop();
    else
        m_holdTimer.StartAt(first);
}

void CNetPanel::OnHoldTimer()
{
    const Clock::time_point now = Clock::now();
    for (int i = 0; i < MAX_LINKS; ++i) {
        if (!m_held[i] || now < m_heldUntil[i])
            continue;
        m_held[i] = false;
        // The state decides again: written on the link, or kept until a new link takes it.
        SendKeptFrame(i);
    }
    ArmHoldTimer();
}

void CNetPanel::SendKeptFrame(int scale)
{
    if (!InLinks(scale) || scale >= ScaleCount())
        return;
    std::uint8_t copy[SLOT_SIZE];
    const int length = m_sendLengths[scale];
    std::memcpy(copy, m_sendSlots[scale], static_cast<size_t>(length) + 4);
    SendToScale(scale, copy, length, 0);
}

void CNetPanel::ResendSlot(int scale)
{
    if (!InLinks(scale) || scale >= ScaleCount() || !m_gates[scale].Outstanding())
        return;
    if (m_scales[static_cast<size_t>(scale)].state >= SCALE_STOPPED)
        return;
    // The damaged answer was the scale's answer to that copy: no other is coming, so the
    // link it has may carry the next copy. Dropping the link for it would reconnect the
    // scale once a reply.
    m_pacers[scale].Failed(Clock::now());
    m_parsers[static_cast<size_t>(scale)].Reset();
    ReportCause(scale, SCALE_REPLY_DAMAGED);
    SendKeptFrame(scale);
}

bool CNetPanel::ResendAfterSilence(int scale)
{
    if (!InLinks(scale) || scale >= ScaleCount() || !m_gates[scale].Outstanding())
        return false;
    if (m_scales[static_cast<size_t>(scale)].state >= SCALE_STOPPED || m_held[scale])
        return false;
    if (Clock::now() < m_pacers[scale].SilenceEnds())
        return false;
    // An answer already in that the loop has not handed over yet is no silence: a busy
    // machine must not cost the scale its link.
    if (m_links[scale] != nullptr && m_links[scale]->HasUnread())
        return false;
    // On the same link the scale might still answer the first copy, and the second answer
    // would be taken for the reply to the next frame. A new link leaves the first behind.
    m_parsers[static_cast<size_t>(scale)].Reset();
    ConnectScale(scale, false);
    ReportScale(scale);
    return true;
}

bool CNetPanel::CreditReply(int scale, const ReplyInfo& reply)
{
    if (!InLinks(scale) || scale >= ScaleCount())
        return false;
    switch (m_gates[scale].Judge(reply)) {
    case RequestGate::Verdict::Stale: return false;
    case RequestGate::Verdict::Unusable:
        // The scale answered, but with nothing the request can take: as a damaged answer.
        ResendSlot(scale);
        return false;
    case RequestGate::Verdict::Credited: break;
    }
    // A refusal leaves the request where it was: asked again, it waits by the backoff.
    if (reply.letter == 'N')
        m_pacers[scale].Failed(Clock::now());
    else
        m_pacers[scale].Answered();
    return true;
}

void CNetPanel::AnswerUnusable(int scale)
{
    if (!InLinks(scale) || scale >= ScaleCount() || m_scales[static_cast<size_t>(scale)].state >= SCALE_STOPPED)
        return;
    // The editor asks again from here on; the copy it sends waits like one after a damaged answer.
    m_pacers[scale].Failed(Clock::now());
    ReportCause(scale, SCALE_REPLY_DAMAGED);
}

void CNetPanel::ForwardCodeSetResult(int scale, char letter, int code, int status)
{
    ResultToView(scale, letter, code, status);
}

void CNetPanel::ForwardCodeWrite(int scale, char letter, int value, int tag, const void* data, int length)
{
    DataToView(scale, letter, value, tag, data, length);
}

int CNetPanel::CommandTag(int scale)
{
    if (scale < 0 || scale >= ScaleCount())
        return 0;
    return static_cast<int>(m_scales[static_cast<size_t>(scale)].commandTag);
}

LRESULT CNetPanel::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case UM_COMMAND_EVENT: return OnCommandEvent(wParam, lParam);
    case UM_LOCAL_EVENT: return OnLocalEvent(wParam, lParam);
    case UM_SOCK_RECEIVE: return OnSocketReceive(wParam, lParam);
    case UM_SOCK_CLOSE: return OnSocketClose(wParam, lParam);
    case UM_SOCK_CONNECT: return OnSocketConnect(wParam, lParam);
    case UM_SOCK_SEND: return OnSocketSend(wParam, lParam);
    default: return 0;  // UM_CANCEL_EVENT among them
    }
}

LRESULT CNetPanel::OnCommandEvent(WPARAM wParam, LPARAM lParam)
{
    const int index = CommandScaleIndex(wParam);
    const int length = CommandLength(wParam);
    SendToScales(index, reinterpret_cast<const void*>(lParam), length);
    if (InLinks(index))
        m_timeStamps[index] = Clock::now();
    return 0;
}

LRESULT CNetPanel::OnLocalEvent(WPARAM wParam, LPARAM lParam)
{
    const int code = static_cast<int>(wParam);
    const int index = static_cast<int>(lParam);
    CommPanelHost* host = Host();
    switch (code) {
    case LOCAL_OPEN:
        if (host != nullptr)
            host->showRestartNotice();
        break;
    case LOCAL_RELOAD:
        if (host != nullptr && host->readCommType() != 0)
            ReloadScaleList();
        else if (host != nullptr)
            host->showRestartNotice();
        break;
    case LOCAL_DONE:
        if (index == SCALE_ALL) {
            for (int i = 0; i < ScaleCount(); ++i) {
                StopScale(i);
                ReportScale(i);
            }
            ShowNetStatus("ACLS");
            m_retryTimer.Stop();
            m_checkTimer.Stop();
        } else if (index >= 0 && index < ScaleCount()) {
            StopScale(index);
            bool running = false;
            for (int i = 0; i < ScaleCount(); ++i) {
                ReportScale(i);
                // Entries beyond the link table never run, so they keep no timer alive.
                if (InLinks(i) && i < ScaleCount() && m_scales[static_cast<size_t>(i)].state < SCALE_STOPPED)
                    running = true;
            }
            if (!running) {
                m_retryTimer.Stop();
                m_checkTimer.Stop();
                ShowNetStatus("aCLS");
            }
        }
        break;
    case LOCAL_DELETE:
        if (host != nullptr)
            host->deleteOnScales();
        break;
    case LOCAL_UNUSABLE:
        AnswerUnusable(index);
        break;
    default:
        break;
    }
    return 0;
}

void CNetPanel::StopScale(int index)
{
    m_scales[static_cast<size_t>(index)].state = SCALE_STOPPED;
    if (!InLinks(index))
        return;
    m_gates[index].Forget();
    m_pacers[index].Forget();
    m_held[index] = false;
    if (m_links[index] != nullptr) {
        m_waiting[index].clear();
        m_links[index]->Close();
    }
}

LRESULT CNetPanel::OnSocketReceive(WPARAM, LPARAM lParam)
{
    const int index = static_cast<int>(lParam);
    if (!LinkIndexUsable(index) || m_links[index] == nullptr)
        return 0;
    m_timeStamps[index] = Clock::now();
    m_idleTicks[index] = 0;
    std::uint8_t block[RECEIVE_BLOCK];
    const int n = m_links[index]->Receive(block, sizeof block);
    if (n <= 0)
        return 0;
    if (m_captureOn != 0 && m_captureReceive != nullptr) {
        std::fwrite(block, 1, static_cast<size_t>(n), m_captureReceive);
        std::fflush(m_captureReceive);
    }
    const CAsyncTCPClient* link = m_links[index];
    for (int k = 0; k < n; ++k) {
        // The plug-in may reload the list from inside a callback: the index is checked each time.
        if (index >= ScaleCount())
            break;
        const unsigned sent = m_gates[index].Generation();
        if (ParseReplyByte(m_parsers[static_cast<size_t>(index)], *this, index, block[k]) != REPLY_CONTINUE)
            break;
        // Every byte of this block came before a frame sent meanwhile, or from a link that is gone:
        // none of it can answer what is owed now.
        if (index >= ScaleCount() || m_gates[index].Generation() != sent || m_links[index] != link)
            break;
        ScaleEntry& e = m_scales[static_cast<size_t>(index)];
        if (e.state < SCALE_STOPPED)
            e.state = SCALE_REPLY_ARRIVING;
        ReportScale(index);
    }
    return 0;
}

LRESULT CNetPanel::OnSocketClose(WPARAM, LPARAM lParam)
{
    const int index = static_cast<int>(lParam);
    if (!LinkIndexUsable(index))
        return 0;
    if (index < ScaleCount()) {
        ScaleEntry& e = m_scales[static_cast<size_t>(index)];
        if (e.state < SCALE_STOPPED && InLinks(index) && m_gates[index].Outstanding())
            ReportCause(index, SCALE_LINK_LOST);
        if (e.state < SCALE_STOPPED)
            e.state = SCALE_CLOSED;
        ReportScale(index);
    }
    DeleteLink(index);
    ShowNetStatus(Numbered("CLS[%02d]", index + 1).c_str());
    return 0;
}

LRESULT CNetPanel::OnSocketConnect(WPARAM wParam, LPARAM lParam)
{
    const int index = static_cast<int>(lParam);
    if (!LinkIndexUsable(index) || index >= ScaleCount())
        return 0;
    if (wParam != 0) {
        if (m_scales[static_cast<size_t>(index)].state < SCALE_STOPPED)
            m_scales[static_cast<size_t>(index)].state = SCALE_CONNECT_ERROR;
        ShowNetStatus(Numbered("ERR[%02d]", index + 1).c_str());
    } else if (m_scales[static_cast<size_t>(index)].state < SCALE_STOPPED) {
        m_scales[static_cast<size_t>(index)].state = SCALE_CONNECTED;
        ReportScale(index);
        ShowNetStatus(Numbered("OPN[%02d]", index + 1).c_str());
        m_retryTimer.Start(m_retryPeriod);
        if (m_keptUnsent[index] || m_gates[index].Outstanding())
            SendKeptFrame(index);
        return 0;
    }
    ReportScale(index);
    return 0;
}

LRESULT CNetPanel::OnSocketSend(WPARAM wParam, LPARAM lParam)
{
    const int index = static_cast<int>(lParam);
    if (!LinkIndexUsable(index) || index >= ScaleCount())
        return 0;
    ReportScale(index);
    m_timeStamps[index] = Clock::now();
    ScaleEntry& e = m_scales[static_cast<size_t>(index)];
    if (e.state < SCALE_STOPPED)
        e.state = wParam == 0 ? SCALE_COMMAND_SENT : SCALE_CONNECT_ERROR;
    return 0;
}

void CNetPanel::OnTimer(wxTimerEvent& event)
{
    switch (event.GetId()) {
    case TIMER_RETRY: OnRetryTimer(); break;
    case TIMER_CHECK: OnCheckTimer(); break;
    default: break;
    }
}

void CNetPanel::OnRetryTimer()
{
    const Clock::time_point now = Clock::now();
    const int linked = std::min(ScaleCount(), static_cast<int>(MAX_LINKS));
    for (int i = 0; i < linked; ++i) {
        ScaleEntry& e = m_scales[static_cast<size_t>(i)];
        if (e.state == SCALE_REPLY_ARRIVING && now - m_timeStamps[i] > REPLY_STALL)
            e.state = SCALE_CLOSED;
    }
    int lastResent = -1;
    bool marked = false;
    for (int i = 0; i < std::min(ScaleCount(), static_cast<int>(MAX_LINKS)); ++i) {
        const std::uint8_t state = m_scales[static_cast<size_t>(i)].state;
        if (state == SCALE_CONNECTED) {
            if (m_idleTicks[i] >= 1 && ResendAfterSilence(i))
                lastResent = i;
            ++m_idleTicks[i];
        } else if (NeedsLink(i, now)) {
            marked = true;
        }
    }
    if (lastResent >= 0)
        ShowNetStatus(Numbered("FST[%02d]", lastResent + 1).c_str());
    if (!marked)
        return;
    int lastReconnected = -1;
    for (int i = 0; i < std::min(ScaleCount(), static_cast<int>(MAX_LINKS)); ++i) {
        if (!NeedsLink(i, now))
            continue;
        // A connect still under way after a whole period never came through: the editor is told
        // as of a connect that failed.
        if (m_links[i] != nullptr && m_scales[static_cast<size_t>(i)].state == SCALE_CLOSED)
            ReportCause(i, SCALE_CONNECT_ERROR);
        m_parsers[static_cast<size_t>(i)].Reset();
        ConnectScale(i, false);  // closes the old link and sets state 0 first
        lastReconnected = i;
    }
    if (lastResent < 0 && lastReconnected >= 0) {
        m_retryTimer.Start(m_retryPeriod);
        ShowNetStatus(Numbered("ROP[%02d]", lastReconnected + 1).c_str());
    }
}

bool CNetPanel::NeedsLink(int index, Clock::time_point now) const
{
    const std::uint8_t state = m_scales[static_cast<size_t>(index)].state;
    if (state == SCALE_CONNECT_ERROR)
        return true;
    if (state != SCALE_CLOSED)
        return false;
    // A connect just begun has not failed yet: replacing it would open one link a tick.
    return m_links[index] == nullptr || now - m_connectStarted[index] >= std::chrono::milliseconds(m_retryPeriod);
}

void CNetPanel::OnCheckTimer()
{
    int lastResent = -1;
    for (int i = 0; i < std::min(ScaleCount(), static_cast<int>(MAX_LINKS)); ++i) {
        // A reply that came damaged or stopped half way is no answer either: the scale that
        // still owes one is asked again, whether bytes came or not.
        const std::uint8_t state = m_scales[static_cast<size_t>(i)].state;
        const bool owed = state == SCALE_REPLY_ARRIVING && m_gates[i].Outstanding();
        if (state != SCALE_COMMAND_SENT && !owed)
            continue;
        if (m_idleTicks[i] >= 1 && ResendAfterSilence(i))
            lastResent = i;
        ++m_idleTicks[i];
    }
    if (lastResent >= 0)
        ShowNetStatus(Numbered("RTY[%02d]", lastResent + 1).c_str());
}

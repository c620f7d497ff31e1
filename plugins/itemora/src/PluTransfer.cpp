// PLU download and upload: one queue of rows per scale, each scale's next record sent from
// inside the host's reply callback, all of it inside the progress dialog.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/listctrl.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "ItemoraIds.h"
#include "ItemoraStrings.h"
#include "PluListDlg.h"
#include "PluTransfer.h"
#include "common/packet/ScalePacket.h"
#include "common/progress/StallCauses.h"
#include "common/progress/TransferProgressDlg.h"
#include "common/scaleview/ScaleListCtrl.h"
#include "common/scaleview/ScaleTransferRun.h"
#include "platform/textconv.h"
#include "platform/ui.h"

using namespace itemora;

namespace {

CProgressDlgHolder g_progress(&g_progressShowing);

constexpr int kRecordSize = static_cast<int>(sizeof(PluRecord));
constexpr int kRejectNoRecord = 7;
constexpr int kCancelWaitMs = 500;
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

std::string Formatted(unsigned id, const char* text, int number)
{
    char line[256];
    std::snprintf(line, sizeof line, ItemoraText(id).c_str(), text, number);
    return line;
}

std::string Formatted(unsigned id, int number)
{
    char line[256];
    std::snprintf(line, sizeof line, ItemoraText(id).c_str(), number);
    return line;
}

}  // namespace

int g_progressShowing = 0;

CTransferProgressDlg& ProgressDlg()
{
    return g_progress.Get();
}

void DestroyProgressDlg()
{
    g_progress.Destroy();
}

bool ModelessProgress()
{
    return ModelessProgressWanted("ITEMORA_MODELESS_PROGRESS");
}

int CPluListDlg::RunProgress(const std::string& text, int mode)
{
    const wxWeakRef<CPluListDlg> self(this);
    ScaleTransferRun run;
    run.text = text;
    run.mode = mode;
    run.tick = m_retryTick;
    run.modeless = ModelessProgress();
    run.stopHost = [self] {
        if (self)
            self->NotifyHost(SCALE_ALL);
    };
    run.unfinished = [self] { return self ? self->UnfinishedScales() : std::vector<int>(); };
    run.stallText = [self] { return self ? self->StallText() : std::string(); };
    return RunScaleTransfer(ProgressDlg(), *m_scaleList, run);
}

std::vector<int> CPluListDlg::UnfinishedScales() const
{
    std::vector<int> scales;
    if (m_transferState == TRANSFER_UPLOADING && m_uploadScale >= 0)
        scales.push_back(m_uploadScale);
    if (m_transferState == TRANSFER_DOWNLOADING)
        for (std::size_t s = 0; s < m_scaleRunning.size(); ++s)
            if (m_scaleRunning[s])
                scales.push_back(static_cast<int>(s));
    return scales;
}

std::string CPluListDlg::StallText() const
{
    if (m_transferState != TRANSFER_DOWNLOADING || !m_scaleList->IsShown())
        return std::string();
    const CStallCauses::Texts texts{ItemoraText(IDS_DOWNLOAD_REFUSED), ItemoraText(IDS_DOWNLOAD_DAMAGED),
                                    ItemoraText(IDS_DOWNLOAD_UNREACHABLE), ItemoraText(IDS_DOWNLOAD_NO_ANSWER),
                                    ItemoraText(IDS_DOWNLOAD_CLOSED)};
    return m_causes.Text(UnfinishedScales(), [this](int scale) { return ScaleName(scale); }, texts);
}

std::string CPluListDlg::ScaleAddressText(int scale) const
{
    return scale < kScaleSlots ? m_scaleList->AddressText(scale) : "0";
}

void CPluListDlg::StartDownload()
{
    m_transferState = TRANSFER_DOWNLOADING;
    m_done = 0;
    m_total = 0;
    m_lowestScale = 0;
    m_rowFrames.clear();  // the rows may have changed since the last download
    for (auto& queue : m_queues)
        queue.clear();
    m_scaleRunning.fill(false);
    m_awaitingReply.fill(false);
    m_errorCounts.fill(0);
    m_causes.Clear();
    DropPendingProgress();
    m_progressShown = {};

    const int scales = std::min(m_scaleList->GetItemCount(), kScaleSlots);
    int checked = 0;
    std::vector<int> unchecked;
    for (int i = scales - 1; i >= 0; --i) {
        if (m_scaleList->IsItemChecked(i)) {
            m_lowestScale = i;
            ++checked;
        } else {
            unchecked.push_back(i);
        }
    }
    if (checked == 0)
        return;
    for (int row = 0; row < static_cast<int>(m_rows.size()); ++row)
        if (IsRowChecked(row))
            for (int s = 0; s < scales; ++s)
                m_queues[static_cast<std::size_t>(s)].push_back(row);
    if (m_queues[static_cast<std::size_t>(m_lowestScale)].empty())
        return;
    for (int s : unchecked)
        m_queues[static_cast<std::size_t>(s)].clear();
    for (int s = 0; s < scales; ++s)
        m_scaleRunning[static_cast<std::size_t>(s)] = m_scaleList->IsItemChecked(s);
    m_total = static_cast<int>(m_queues[static_cast<std::size_t>(m_lowestScale)].size()) * checked;

    SendNextRecord(SCALE_ALL, TRANSFER_DOWNLOADING, 0);
    const wxWeakRef<CPluListDlg> self(this);
    const int code = RunProgress(ItemoraText(IDS_PREPARING_DOWNLOAD), 0);
    if (!self)
        return;
    DropPendingProgress();
    std::vector<RowFrame>().swap(m_rowFrames);
    if (code == CTransferProgressDlg::END_STOPPED) {
        m_transferState = TRANSFER_CANCELLED;
        wxMilliSleep(kCancelWaitMs);
        SendMessage(m_panel, m_commandMessage + 2, 0, 0);
    }
    NotifyHost(SCALE_ALL);
}

int CPluListDlg::SendNextRecord(int scale, int high, int low)
{
    const bool all = scale >= kScaleSlots;
    if (scale < 0)
        return 0;
    std::deque<int>& queue = m_queues[static_cast<std::size_t>(all ? m_lowestScale : scale)];
    if (!queue.empty()) {
        const int row = queue.front();
        queue.pop_front();
        ++m_done;
        if (all)
            m_currentRows.fill(row);
        else
            m_currentRows[static_cast<std::size_t>(scale)] = row;
        if (m_transferState == TRANSFER_DOWNLOADING) {
            if (all)
                m_awaitingReply = m_scaleRunning;
            else
                m_awaitingReply[static_cast<std::size_t>(scale)] = true;
            SendRecord(row, scale, low, high, true);
            return 1;
        }
        if (m_transferState == TRANSFER_DOWNLOAD_DONE) {
            EndSteps(IDS_DOWNLOAD_COMPLETE);
            return 1;
        }
        return 0;
    }
    NotifyHost(scale);
    if (!all) {
        m_scaleRunning[static_cast<std::size_t>(scale)] = false;
        ShowWaitedOn();
    }
    // Every queue empty is not enough: a scale may still owe the reply to its last record,
    // and LOCAL_DONE for all would close its link before the record is stored.
    const auto empty = [](const std::deque<int>& q) { return q.empty(); };
    const auto running = [](bool r) { return r; };
    if (m_transferState == TRANSFER_DOWNLOADING && std::all_of(m_queues.begin(), m_queues.end(), empty) &&
        std::none_of(m_scaleRunning.begin(), m_scaleRunning.end(), running)) {
        m_transferState = TRANSFER_DOWNLOAD_DONE;
        EndSteps(IDS_DOWNLOAD_COMPLETE);
        return 1;
    }
    return 0;
}

void CPluListDlg::SendRecord(int row, int scale, int low, int high, bool progress)
{
    // A row goes to every checked scale alike: its frame is built once for them all.
    if (row >= 0 && static_cast<std::size_t>(row) >= m_rowFrames.size() && static_cast<std::size_t>(row) < m_rows.size())
        m_rowFrames.resize(m_rows.size());
    RowFrame built;
    RowFrame& kept =
        row >= 0 && static_cast<std::size_t>(row) < m_rowFrames.size() ? m_rowFrames[static_cast<std::size_t>(row)] : built;
    if (kept.bytes.empty()) {
        const PluRow empty{};
        const PluRow& source = row >= 0 && static_cast<std::size_t>(row) < m_rows.size()
                                   ? m_rows[static_cast<std::size_t>(row)]
                                   : empty;
        const PluRecord record = RowToRecord(source, m_decimals);
        std::uint8_t frame[WritePacketBufferSize(kRecordSize)] = {};
        const int length = BuildWritePacket(PACKET_KIND_PLU, 0, &record, kRecordSize, frame, sizeof frame);
        if (length < 0)
            return;
        kept.bytes.assign(frame, frame + length);
        kept.pluNo = record.pluNo;
    }
    const int length = static_cast<int>(kept.bytes.size());
    const std::int32_t pluNo = kept.pluNo;
    std::uint8_t frame[WritePacketBufferSize(kRecordSize)] = {};  // a serial send writes no tag, yet the panel keeps these bytes
    std::memcpy(frame, kept.bytes.data(), kept.bytes.size());
    const bool listed = m_scaleList->IsShown();
    if (listed)
        SendPacketToScale(m_panel, m_commandMessage, length, frame, sizeof frame, scale, low, high);
    else
        SendPacket(m_panel, m_commandMessage, length, frame, sizeof frame);
    if (m_total != 0 && progress)
        ShowDownloadProgress(listed ? scale : -1, pluNo, static_cast<int>(static_cast<long long>(m_done) * 1000 / m_total));
}

std::string CPluListDlg::DownloadText(int scale, int pluNo) const
{
    if (scale < 0)
        return Formatted(IDS_DOWNLOADING, pluNo);
    return Formatted(IDS_DOWNLOADING_TO, ScaleAddressText(scale).c_str(), pluNo);
}

void CPluListDlg::ShowDownloadProgress(int scale, int pluNo, int position)
{
    // Its text is written only when it is shown: most records go by between two showings.
    const auto now = std::chrono::steady_clock::now();
    if (now - m_progressShown >= kProgressInterval) {
        DropPendingProgress();
        m_progressShown = now;
        ProgressDlg().SetProgress(DownloadText(scale, pluNo), position);
        return;
    }
    m_pendingScale = scale;
    m_pendingPluNo = pluNo;
    m_pendingPosition = position;
    m_progressPending = true;
    if (!m_progressTimer.IsRunning())
        m_progressTimer.StartAt(m_progressShown + kProgressInterval);
}

void CPluListDlg::ShowWaitedOn()
{
    // A scale has finished: the text names one the download still waits on, not the one done.
    if (m_transferState != TRANSFER_DOWNLOADING || m_total == 0 || !m_scaleList->IsShown())
        return;
    for (int s = 0; s < kScaleSlots; ++s) {
        const auto i = static_cast<std::size_t>(s);
        if (!m_scaleRunning[i])
            continue;
        const int row = m_currentRows[i];
        const std::int32_t pluNo = row >= 0 && static_cast<std::size_t>(row) < m_rowFrames.size()
                                       ? m_rowFrames[static_cast<std::size_t>(row)].pluNo
                                       : 0;
        ShowDownloadProgress(s, pluNo, static_cast<int>(static_cast<long long>(m_done) * 1000 / m_total));
        return;
    }
}

void CPluListDlg::ShowPendingProgress()
{
    if (!m_progressPending)
        return;
    m_progressPending = false;
    m_progressShown = std::chrono::steady_clock::now();
    ProgressDlg().SetProgress(DownloadText(m_pendingScale, m_pendingPluNo), m_pendingPosition);
}

void CPluListDlg::DropPendingProgress()
{
    m_progressTimer.Stop();
    m_progressPending = false;
}

void CPluListDlg::EndSteps(unsigned finishText)
{
    DropPendingProgress();  // an older record's text must not follow the final one
    if (g_progressShowing != 0)
        ProgressDlg().SetProgress(ItemoraText(IDS_DOWNLOAD_COMPLETE), 1000);
    ProgressDlg().Finish(ItemoraText(finishText), 0, 1);
    NotifyHost(SCALE_ALL);
}

void CPluListDlg::OnScaleAck(int scale, int letter, int code, int status)
{
    if (m_transferState == TRANSFER_CANCELLED || scale < 0 || scale >= kScaleSlots)
        return;
    const auto s = static_cast<std::size_t>(scale);
    const bool stored = code == 'L' && status == 'G';
    switch (m_transferState) {
    case TRANSFER_DOWNLOADING:
        // Only the reply that a scale of this download owes counts: a late or repeated one
        // from a scale that is done (or never took part) must not send it anything.
        if (!m_scaleRunning[s] || !m_awaitingReply[s])
            return;
        m_awaitingReply[s] = false;
        if (stored) {
            m_causes.Answered(scale);
            SendNextRecord(scale, TRANSFER_DOWNLOADING, letter);
            return;
        }
        // Code 7 here means the scale's PLU memory is full; it is resent like any rejection:
        // the same row, tagged with the code, as if put back at the head of its queue. A
        // refusal moves nothing on, so the resend is no progress for the dialog's watchdog,
        // which ends a scale that refuses every time.
        ++m_errorCounts[s];
        m_causes.Refused(scale, code);
        m_awaitingReply[s] = true;
        SendRecord(m_currentRows[s], scale, code, TRANSFER_DOWNLOADING, false);
        return;
    case TRANSFER_DOWNLOAD_DONE:
        EndSteps(IDS_DONE);
        return;
    case TRANSFER_UPLOADING:
        // An upload is driven by data replies; only its one scale is heard, and only once for
        // each request.
        if (scale != m_uploadScale || stored || !m_uploadAwaiting)
            return;
        m_uploadAwaiting = false;
        if (code != kRejectNoRecord) {
            ++m_errorCounts[s];
            m_causes.Refused(scale, code);
            AskAgain(scale, letter);
            return;
        }
        m_causes.Answered(scale);
        RequestNextRecord(scale, letter);
        return;
    default:
        return;
    }
}

void CPluListDlg::OnScaleData(int scale, int letter, int value, int tag, const void* data, int length)
{
    // A download asks for no data: such a reply is a late one and must not start a broadcast.
    if (m_transferState != TRANSFER_UPLOADING || scale != m_uploadScale || !m_uploadAwaiting)
        return;
    m_uploadAwaiting = false;
    if (data == nullptr || length != kRecordSize) {
        // Not the record asked for (the host lets none such through; kept for safety): the host
        // is told, so that asking again waits by its backoff like any failed answer.
        m_causes.Status(scale, SCALE_REPLY_DAMAGED, true);
        SendMessage(m_panel, m_localMessage, static_cast<WPARAM>(LOCAL_UNUSABLE), scale);
        AskAgain(scale, letter);
        return;
    }
    // Two neighbouring records may be equal: each reply answers its own request (the host
    // credits a reply only to the request it answers), so each is taken.
    PluRecord record;
    std::memcpy(&record, data, sizeof record);
    AppendRow(RecordToRow(record));
    m_changed = true;
    m_causes.Answered(scale);
    RequestNextRecord(scale, letter);
}

void CPluListDlg::StartUpload()
{
    if (CountCheckedScales() != 1) {
        AfxMessageBox(ItemoraText(IDS_ONE_SCALE_ONLY), MB_OK);
        return;
    }
    // The upload empties the list before its first request: unsaved rows are offered first,
    // and Cancel sends nothing.
    if (!MayReplaceRows())
        return;
    m_uploadScale = -1;
    for (int i = 0; i < m_scaleList->GetItemCount() && m_uploadScale < 0; ++i)
        if (m_scaleList->IsItemChecked(i))
            m_uploadScale = i;
    // Rows given up for the scale's are a change as much as the rows that come.
    ListKept kept{std::move(m_rows), std::move(m_checked), m_path, m_changed, m_newFile, m_excel};
    if (!kept.rows.empty())
        m_changed = true;
    ClearRows();
    // At most one row for each request: room for all of them at once, not moved as it grows.
    m_rows.reserve(kUploadRequests);
    m_transferState = TRANSFER_UPLOADING;
    m_requestCount = 0;
    m_nextIndex = 0;
    m_uploadAwaiting = false;
    m_causes.Clear();
    m_errorCounts.fill(0);

    RequestNextRecord(SCALE_ALL, 0);
    const wxWeakRef<CPluListDlg> self(this);
    const int code = RunProgress(ItemoraText(IDS_PREPARING_UPLOAD), 1);
    if (!self)
        return;
    // The watchdog ends a transfer that has not moved on for its whole count of ticks; the
    // user's button ends it sooner. Replies that come while its box is open do not undo that.
    const bool stalled = code == CTransferProgressDlg::END_STOPPED && ProgressDlg().TimedOut();
    if (code == CTransferProgressDlg::END_STOPPED) {
        m_transferState = TRANSFER_CANCELLED;
        wxMilliSleep(kCancelWaitMs);
    }
    // Sorted before counting: sorting keeps one row of each PLU number.
    if (!m_rows.empty())
        SortRowsByPluNumber();
    const std::string ending = UploadEndText(stalled);
    // An upload that brought nothing leaves the list, its file and its flag as they were:
    // an empty list saved over the file would cost the user every row.
    if (m_rows.empty())
        GiveBack(kept);
    ShowCount();
    NotifyHost(SCALE_ALL);
    if (!ending.empty())
        AfxMessageBox(ending, MB_OK | MB_ICONEXCLAMATION);
}

std::string CPluListDlg::ScaleName(int scale) const
{
    return m_scaleList->ScaleName(scale);
}

std::string CPluListDlg::ScaleNames(const std::vector<int>& scales) const
{
    std::string names;
    for (int scale : scales)
        names += (names.empty() ? "" : ", ") + ScaleName(scale);
    return names;
}

std::string CPluListDlg::UploadEndText(bool stalled) const
{
    const int read = static_cast<int>(m_rows.size());
    if (m_transferState == TRANSFER_UPLOAD_DONE)
        return read == 0 ? ItemoraText(IDS_UPLOAD_NO_PLU) : std::string();
    // The user's stop of a scale that gave no cause is the user's own ending.
    int code = 0;
    const CStallCauses::Named named = m_causes.NameOf(m_uploadScale, &code);
    if (named == CStallCauses::Named::Silent && !stalled)
        return std::string();
    unsigned id = read == 0 ? IDS_UPLOAD_NO_ANSWER : IDS_UPLOAD_CUT_NO_ANSWER;
    switch (named) {
    case CStallCauses::Named::Refused: id = read == 0 ? IDS_UPLOAD_REFUSED : IDS_UPLOAD_CUT_REFUSED; break;
    case CStallCauses::Named::Damaged: id = read == 0 ? IDS_UPLOAD_DAMAGED : IDS_UPLOAD_CUT_DAMAGED; break;
    case CStallCauses::Named::Unreachable: id = read == 0 ? IDS_UPLOAD_UNREACHABLE : IDS_UPLOAD_CUT_UNREACHABLE; break;
    case CStallCauses::Named::Closed: id = read == 0 ? IDS_UPLOAD_CLOSED : IDS_UPLOAD_CUT_CLOSED; break;
    case CStallCauses::Named::Silent: break;
    }
    const std::string scale = ScaleName(m_uploadScale);
    char text[512] = {};
    if (named == CStallCauses::Named::Refused)
        std::snprintf(text, sizeof text, ItemoraText(id).c_str(), scale.c_str(), code, read);
    else
        std::snprintf(text, sizeof text, ItemoraText(id).c_str(), scale.c_str(), read);
    return text;
}

int CPluListDlg::RequestNextRecord(int scale, int letter)
{
    if (m_requestCount >= kUploadRequests) {
        m_transferState = TRANSFER_UPLOAD_DONE;
        ProgressDlg().SetProgress(ItemoraText(IDS_UPLOAD_COMPLETE), 1000);
        ProgressDlg().Finish(ItemoraText(IDS_DONE), 0, 1);
        NotifyHost(SCALE_ALL);
        return -1;
    }
    RequestRecord(m_nextIndex, scale, letter);
    ++m_requestCount;
    m_transferState = TRANSFER_UPLOADING;
    ProgressDlg().SetProgress(Formatted(IDS_UPLOADING, m_nextIndex), m_requestCount * 1000 / kUploadRequests);
    return m_nextIndex++;
}

void CPluListDlg::AskAgain(int scale, int letter)
{
    RequestRecord(m_nextIndex - 1, scale, letter);
}

void CPluListDlg::RequestRecord(int index, int scale, int letter)
{
    std::uint8_t frame[READ_PACKET_SIZE + COMMAND_TAG_SIZE] = {};
    const int length =
        BuildReadPacket(PACKET_KIND_PLU, static_cast<std::uint32_t>(index), kRecordSize, frame, sizeof frame);
    if (length < 0)
        return;
    m_uploadAwaiting = true;
    if (m_scaleList->IsShown())
        SendPacketToScale(m_panel, m_commandMessage, length, frame, sizeof frame, scale, letter, index);
    else
        SendPacket(m_panel, m_commandMessage, length, frame, sizeof frame);
}

void CPluListDlg::OnSerialTransferEnd()
{
    // The host's end of a transfer that has failed (the plug-in stopped it) is no success.
    if (g_progressShowing == 0 || ProgressDlg().FailDeclared())
        return;
    Beep(1200, 200);
    ProgressDlg().Finish(ItemoraText(IDS_TRANSFER_DONE), 0, 1);
}

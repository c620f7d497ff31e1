// Key table download and upload: one frame of the whole table for every checked scale, one
// read request for the scale to upload from, all of it inside the progress dialog.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <wx/weakref.h>

#include "KeyTransfer.h"
#include "PadrixIds.h"
#include "PadrixStrings.h"
#include "PresetKeyDlg.h"
#include "common/packet/ScalePacket.h"
#include "common/progress/TransferProgressDlg.h"
#include "common/scaleview/ScaleListCtrl.h"
#include "common/scaleview/ScaleTransferRun.h"
#include "platform/ui.h"

using namespace padrix;

namespace {
CProgressDlgHolder g_progress(&g_progressShowing);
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
    return ModelessProgressWanted("PADRIX_MODELESS_PROGRESS");
}

int CPresetKeyDlg::RunProgress()
{
    const wxWeakRef<CPresetKeyDlg> self(this);
    ScaleTransferRun run;
    // The status starts at 1, as the bar does.
    run.text = "1";
    run.mode = 1;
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

bool CPresetKeyDlg::Awaits(int scale) const
{
    if (m_transferMode == TRANSFER_UPLOADING)
        return scale == m_uploadScale && m_uploadAwaiting;
    return m_downloading && scale >= 0 && scale < kScaleSlots && m_pending[static_cast<std::size_t>(scale)];
}

std::string CPresetKeyDlg::StallText() const
{
    const CStallCauses::Texts texts{PadrixText(IDS_SCALE_REFUSED), PadrixText(IDS_SCALES_DAMAGED),
                                    PadrixText(IDS_SCALES_UNREACHABLE), PadrixText(IDS_SCALES_NO_ANSWER),
                                    PadrixText(IDS_SCALES_CLOSED)};
    return m_causes.Text(UnfinishedScales(), [this](int scale) { return m_scaleList->ScaleName(scale); }, texts);
}

std::vector<int> CPresetKeyDlg::UnfinishedScales() const
{
    std::vector<int> scales;
    if (m_transferMode == TRANSFER_UPLOADING && m_uploadScale >= 0)
        scales.push_back(m_uploadScale);
    for (std::size_t s = 0; s < m_pending.size(); ++s)
        if (m_pending[s])
            scales.push_back(static_cast<int>(s));
    return scales;
}

void CPresetKeyDlg::StartDownload()
{
    m_causes.Clear();
    m_pending.fill(false);
    m_targetCount = 0;
    m_uploadAwaiting = false;
    m_transferMode = TRANSFER_IDLE;
    const int rows = std::min(m_scaleList->GetItemCount(), kScaleSlots);
    for (int i = 0; i < rows; ++i)
        if (m_scaleList->IsItemChecked(i)) {
            m_pending[static_cast<std::size_t>(i)] = true;
            ++m_targetCount;
        }
    if (m_targetCount == 0)
        return;
    m_downloading = true;
    SendKeyTable(SCALE_ALL, 1);
    const wxWeakRef<CPresetKeyDlg> self(this);
    // Closing the dialog stops nothing at the scales: what they still acknowledge is what
    // they stored. Only the links are closed, below.
    RunProgress();
    if (!self)
        return;
    m_downloading = false;
    NotifyHost(SCALE_ALL);
}

int CPresetKeyDlg::SendKeyTable(int scale, int high)
{
    std::uint8_t frame[kKeyTableWriteSize + COMMAND_TAG_SIZE] = {};
    const int length = BuildKeyTableWrite(m_keys, frame, sizeof frame);
    if (length < 0)
        return 1;
    ++m_sentFrames;
    if (m_scaleList->IsShown())
        SendPacketToScale(m_panel, m_commandMessage, length, frame, sizeof frame, scale, 0, high);
    else
        SendPacket(m_panel, m_commandMessage, length, frame, sizeof frame);
    return 1;
}

int CPresetKeyDlg::RequestKeyTable()
{
    std::uint8_t frame[kKeyTableReadSize + COMMAND_TAG_SIZE] = {};
    const int length = BuildKeyTableRead(frame, sizeof frame);
    if (length < 0)
        return 1;
    m_uploadAwaiting = true;
    ++m_sentFrames;
    if (m_scaleList->IsShown())
        SendPacketToScale(m_panel, m_commandMessage, length, frame, sizeof frame, SCALE_ALL, 0, 0);
    else
        SendPacket(m_panel, m_commandMessage, length, frame, sizeof frame);
    return 1;
}

void CPresetKeyDlg::OnScaleAck(int scale, int letter, int code, int status)
{
    if (scale < 0 || scale >= kScaleSlots)
        return;
    const auto s = static_cast<std::size_t>(scale);
    if (m_transferMode == TRANSFER_UPLOADING) {
        // Only a rejection of the one outstanding request asks again; nothing here writes.
        if (scale == m_uploadScale && m_uploadAwaiting && letter == 'N') {
            m_uploadAwaiting = false;
            m_causes.Refused(scale, code);
            RequestKeyTable();
        }
        return;
    }
    // Replies outside a running download (late ones, or after an upload) are not ours.
    if (!m_downloading)
        return;
    const bool stored = code == 'F' && status == 'G';
    if (!m_pending[s]) {
        // A repeated or stray acknowledgement counts nothing; the scale's link may go.
        if (stored)
            NotifyHost(scale);
        return;
    }
    if (!stored) {
        // Rejected, or a reply that is no acknowledgement: the table goes to that scale again.
        if (letter == 'N')
            m_causes.Refused(scale, code);
        SendKeyTable(scale, 1);
        return;
    }
    m_pending[s] = false;
    m_causes.Answered(scale);
    const int remaining = PendingCount();
    const int position =
        static_cast<int>(static_cast<long long>(m_targetCount - remaining) * CTransferProgressDlg::RANGE_MAX /
                         m_targetCount);
    ProgressDlg().SetProgress(PadrixText(IDS_DOWNLOADING), position);
    if (remaining == 0) {
        ProgressDlg().Finish(PadrixText(IDS_DOWNLOAD_COMPLETE), 0, 1);
        NotifyHost(SCALE_ALL);
    } else {
        NotifyHost(scale);
    }
}

void CPresetKeyDlg::StartUpload()
{
    if (CountCheckedScales() != 1) {
        AfxMessageBox(PadrixText(IDS_ONE_SCALE_ONLY), MB_OK);
        return;
    }
    m_downloading = false;
    m_causes.Clear();
    m_pending.fill(false);
    m_uploadScale = m_scaleList->CheckedIndices().front();
    m_transferMode = TRANSFER_UPLOADING;
    RequestKeyTable();
    const wxWeakRef<CPresetKeyDlg> self(this);
    RunProgress();
    if (!self)
        return;
    m_transferMode = TRANSFER_UPLOADED;
    m_uploadAwaiting = false;
    NotifyHost(SCALE_ALL);
}

void CPresetKeyDlg::OnScaleData(int scale, int letter, int value, int tag, const void* data, int length)
{
    // Only the reply to the read request of a running upload is the table.
    if (letter != 'W' || m_transferMode != TRANSFER_UPLOADING || scale != m_uploadScale || !m_uploadAwaiting)
        return;
    m_uploadAwaiting = false;
    KeyTable keys = m_keys;
    if (!TakeKeyTableReply(data, length, keys)) {
        // Some other block (the host lets none such through; kept for safety): the host is
        // told, so that the table is asked for again by its backoff like any failed answer.
        m_causes.Status(scale, SCALE_REPLY_DAMAGED, true);
        SendMessage(m_panel, m_localMessage, static_cast<WPARAM>(LOCAL_UNUSABLE), scale);
        RequestKeyTable();
        return;
    }
    m_causes.Answered(scale);
    m_keys = keys;
    if (g_progressShowing != 0)
        ProgressDlg().Finish(PadrixText(IDS_UPLOAD_COMPLETE), 0, 1);
    NotifyHost(SCALE_ALL);
    ShowKeys();
}

void CPresetKeyDlg::OnSerialTransferEnd()
{
    if (g_progressShowing != 0)
        Beep(1200, 200);
}

// Parameter download and upload: each scale's next block sent from inside the host's reply
// callback, all of it inside the progress dialog. The model decides which replies count.
#include <cstdlib>
#include <cstring>
#include <memory>

#include <wx/window.h>
#include <wx/weakref.h>

#include "ParameterDlg.h"
#include "TunavoIds.h"
#include "TunavoProgress.h"
#include "TunavoStrings.h"
#include "common/packet/ScalePacket.h"
#include "common/progress/TransferProgressDlg.h"
#include "common/scaleview/ScaleListCtrl.h"
#include "common/scaleview/ScaleTransferRun.h"
#include "platform/ui.h"

using namespace tunavo;

namespace {

CProgressDlgHolder g_progress(&g_progressShowing);
// The dialog's wording and range; its texts live here for as long as the library.
std::string g_commError;

}  // namespace

int g_progressShowing = 0;

CTransferProgressDlg& ProgressDlg()
{
    return g_progress.Get([] {
        g_commError = TunavoText(IDS_COMM_ERROR);
        CTransferProgressDlg::Look look;
        look.dialogId = IDD_TUNAVO_PROGRESS;
        look.rangeMax = 100;
        look.fontFace = kDialogFontFace;
        look.statusLabel = "Status";
        look.doneButton = "Finish";
        look.cancelButton = "Cancel";
        look.commError = g_commError.c_str();
        // Its format would be string 134, which the table does not hold: the line stays empty.
        look.waitFormat = "";
        return look;
    });
}

void DestroyProgressDlg()
{
    g_progress.Destroy();
}

bool ModelessProgress()
{
    return ModelessProgressWanted("TUNAVO_MODELESS_PROGRESS");
}

int CParameterDlg::RunProgress()
{
    const wxWeakRef<CParameterDlg> self(this);
    ScaleTransferRun run;
    // The dialog opens at position 1 of 1 to 100, its status showing the number 1.
    run.text = "1";
    run.mode = 1;
    run.tick = m_retryTick;
    run.modeless = ModelessProgress();
    run.stopHost = [self] {
        if (self)
            self->NotifyHost(SCALE_ALL);
    };
    run.unfinished = [self] { return self ? self->m_transfer.Unfinished() : std::vector<int>(); };
    run.stallText = [self] { return self ? self->StallText() : std::string(); };
    return RunScaleTransfer(ProgressDlg(), *m_scaleList, run);
}

std::string CParameterDlg::StallText() const
{
    const CStallCauses::Texts texts{TunavoText(IDS_SCALE_REFUSED), TunavoText(IDS_SCALES_DAMAGED),
                                    TunavoText(IDS_SCALES_UNREACHABLE), TunavoText(IDS_SCALES_NO_ANSWER),
                                    TunavoText(IDS_SCALES_CLOSED)};
    return m_causes.Text(m_transfer.Unfinished(), [this](int scale) { return m_scaleList->ScaleName(scale); },
                         texts);
}

void CParameterDlg::ShowProgress(unsigned text, int block)
{
    if (block < 0 || block >= kBlockCount)
        return;
    // Ten scales storing the same block say nothing new to the dialog; each new text would
    // cost it a layout and a repaint. Each has still moved the transfer on.
    if (g_progressShowing != 0 && text == m_shownText && block == m_shownBlock) {
        ProgressDlg().NoteProgress();
        return;
    }
    m_shownText = text;
    m_shownBlock = block;
    ProgressDlg().SetProgress(TunavoText(text), kBlocks[block].progress);
}

void CParameterDlg::EndTransfer(unsigned text)
{
    ProgressDlg().Finish(TunavoText(text), 0, 1);
    NotifyHost(SCALE_ALL);
}

void CParameterDlg::StartDownload()
{
    if (!LinesFit())
        return;
    // Taken down while the first block is on its way: its widgets held up that block.
    auto items = std::make_unique<CDownloadItemDlg>(this);
    if (items->ShowModal() != wxID_OK)
        return;
    const unsigned mask = items->GetMask();
    int rows[MAX_CHECKED_SCALES] = {};
    const int checked = GetCheckedScaleIndices(rows, MAX_CHECKED_SCALES);
    const std::vector<int> scales(rows, rows + checked);
    m_causes.Clear();
    const int first = m_transfer.StartDownload(mask, scales);
    if (first < 0)
        return;
    // The progress dialog is modal: the controls cannot change until the download is over.
    m_image = BuildParameterImage(CollectSettings());
    m_shownBlock = -1;
    SendBlock(SCALE_ALL, first);
    items.reset();
    ShowProgress(IDS_DOWNLOADING, first);

    const wxWeakRef<CParameterDlg> self(this);
    const int code = RunProgress();
    if (!self)
        return;
    if (code == CTransferProgressDlg::END_STOPPED) {
        m_transfer.Stop();
        NotifyHost(SCALE_ALL);
    }
}

void CParameterDlg::StartUpload()
{
    if (CountCheckedScales() != 1) {
        AfxMessageBox(TunavoText(IDS_ONE_SCALE_ONLY), MB_OK);
        return;
    }
    int scale = 0;
    GetCheckedScaleIndices(&scale, 1);
    // Blocks that never come keep what the editor showed.
    m_uploaded = CollectSettings();
    m_causes.Clear();
    const int first = m_transfer.StartUpload(scale);
    m_shownBlock = -1;
    RequestBlock(SCALE_ALL, first);
    ShowProgress(IDS_UPLOADING, first);

    const wxWeakRef<CParameterDlg> self(this);
    const int code = RunProgress();
    if (!self)
        return;
    if (code == CTransferProgressDlg::END_STOPPED) {
        m_transfer.Stop();
        NotifyHost(SCALE_ALL);
    }
}

void CParameterDlg::SendBlock(int scale, int block)
{
    std::vector<std::uint8_t> frame = BlockWriteFrame(m_image, block);
    if (frame.empty())
        return;
    if (ScaleListShown())
        SendPacketToScale(m_panel, m_commandMessage, FrameLength(frame), frame.data(), frame.size(), scale, 0, 0);
    else
        SendPacket(m_panel, m_commandMessage, FrameLength(frame), frame.data(), frame.size());
}

void CParameterDlg::RequestBlock(int scale, int block)
{
    std::vector<std::uint8_t> frame = BlockReadFrame(block);
    if (frame.empty())
        return;
    if (ScaleListShown())
        SendPacketToScale(m_panel, m_commandMessage, FrameLength(frame), frame.data(), frame.size(), scale, 0, 0);
    else
        SendPacket(m_panel, m_commandMessage, FrameLength(frame), frame.data(), frame.size());
}

void CParameterDlg::OnScaleAck(int scale, int letter, int code, int status)
{
    // Value replies ("w") carry a number where a status would be.
    if (letter != 'G' && letter != 'N')
        return;
    const ParameterTransfer::Mode mode = m_transfer.CurrentMode();
    const TransferStep step = m_transfer.OnAck(scale, code, status);
    if (!step.credited)
        return;
    if (letter == 'N')
        m_causes.Refused(scale, code);
    else
        m_causes.Answered(scale);
    // A refusal and the resend it causes are no progress: a scale that refuses every time is
    // ended by the dialog's watchdog. A scale storing its last block is progress, with nothing
    // new to show.
    if (step.moved && step.block < 0)
        ProgressDlg().NoteProgress();
    if (step.block >= 0) {
        const bool upload = mode == ParameterTransfer::Mode::Uploading;
        if (upload)
            RequestBlock(scale, step.block);
        else
            SendBlock(scale, step.block);
        if (step.moved)
            ShowProgress(upload ? IDS_UPLOADING : IDS_DOWNLOADING, step.block);
    }
    if (step.scaleDone)
        NotifyHost(scale);
    if (step.allDone)
        EndTransfer(IDS_DOWNLOAD_COMPLETE);
}

void CParameterDlg::OnScaleData(int scale, int letter, int value, int tag, const void* data, int length)
{
    if (letter != 'W')
        return;
    const unsigned before = m_transfer.UploadMask();
    const TransferStep step = m_transfer.OnData(scale, data, length, m_uploaded);
    if (!step.credited)
        return;
    if (step.moved) {
        m_causes.Answered(scale);
    } else {
        // A block that does not fit (the host lets none such through; kept for safety): the
        // host is told, so that it is asked for again by its backoff like any failed answer.
        m_causes.Status(scale, SCALE_REPLY_DAMAGED, true);
        SendMessage(m_panel, m_localMessage, static_cast<WPARAM>(LOCAL_UNUSABLE), scale);
    }
    if (m_transfer.UploadMask() != before)
        ShowSettings(m_uploaded);
    if (step.block >= 0) {
        RequestBlock(scale, step.block);
        if (step.moved)
            ShowProgress(IDS_UPLOADING, step.block);
    }
    if (step.allDone)
        EndTransfer(IDS_UPLOAD_COMPLETE);
}

void CParameterDlg::OnSerialTransferEnd()
{
    if (g_progressShowing != 0)
        Beep(1200, 200);
}

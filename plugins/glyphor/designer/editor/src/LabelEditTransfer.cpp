#include "LabelEditDlg.h"

#include <cstring>

#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "LabelEditShared.h"
#include "common/ColumnFit.h"
#include "common/IpHelpers.h"
#include "common/scaleview/ScaleListCtrl.h"
#include "common/scaleview/ScaleTransferRun.h"
#include "common/scaleview/StateIcons.h"
#include "platform/ui.h"

using namespace labeledit;

// ---- scale list panel ----

void CLabelEditDlg::BuildNetList(int mode, int count, const ScaleEntry* entries)
{
    // The transfer's mode is what the host says, whatever the panel shows.
    m_netMode = mode;
    m_stateTimer.Stop();
    m_keptStates.clear();
    m_failedScales = CFailedScales();
    delete m_scaleListPanel;
    m_scaleListPanel = new CLabelListDlg(this);
    wxListCtrl* list = m_scaleListPanel->List();
    list->ClearAll();
    list->AssignImageList(CreateStateIcons(), wxIMAGE_LIST_SMALL);
    list->InsertColumn(0, "A", wxLIST_FORMAT_LEFT, 20);
    list->InsertColumn(1, Ui(IDS_SCALE_COLUMN), wxLIST_FORMAT_LEFT, 110);
    list->InsertColumn(2, Ui(IDS_STATE_COLUMN), wxLIST_FORMAT_CENTRE, 25);
    if (mode == 1) {
        const ScaleEntry entry = count > 0 ? entries[0] : ScaleEntry{};
        const long row = list->InsertItem(0, wxString());
        list->SetItem(row, 1, wxString::Format("COM:%d", entry.port));
        list->SetItem(row, 2, wxString::Format("%d", entry.state));
        list->CheckItem(row, true);
        list->Disable();
        list->Hide();
    } else if (mode == 2) {
        for (int i = 0; i < count; ++i) {
            const ScaleEntry& e = entries[i];
            const long row = list->InsertItem(i, wxString());
            list->SetItem(row, 1, FromCp949(std::string(e.addressText, strnlen(e.addressText, sizeof e.addressText))));
            // A scale beyond the host's links is listed as out of reach, like one of the C kind.
            if (e.kindFlag != 0 || i >= MAX_LINKED_SCALES) {
                list->SetItem(row, 2, "--");
            } else {
                list->SetItemColumnImage(row, 2, SCALE_CLOSED);
                list->CheckItem(row, true);
            }
        }
    }
    // 20 pixels held no check box of the toolkit's: the box covered the address. The columns
    // take what the box, the widest address and the state icon need, and the panel their width.
    std::vector<wxString> addresses{"255.255.255.255"};
    for (long row = 0; row < list->GetItemCount(); ++row)
        addresses.push_back(list->GetItemText(row, 1));
    int width = colfit::FitColumn(list, 0, {});
    width += colfit::FitColumn(list, 1, addresses);
    width += colfit::FitColumn(list, 2, {"--"}, true);
    width += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list) + 6;
    const wxSize panel = m_scaleListPanel->GetSize();
    m_scaleListPanel->SetSize(std::max(panel.x, width), panel.y);
    LayoutSidePanels();
    m_scaleListPanel->Show(mode == 2);
    if (m_canvas->IsShown())
        UpdateCanvasScroll();
}

void CLabelEditDlg::ShowNetStatus(int scale, int state)
{
    if (m_scaleListPanel == nullptr || scale == SCALE_ALL)
        return;
    wxListCtrl* list = m_scaleListPanel->List();
    if (scale < 0 || scale >= list->GetItemCount() || m_scaleListPanel->TakesNoTransfers(scale))
        return;
    // What the host reports is why a scale may give nothing, kept for the box that names it.
    if (m_transferState == 1)
        m_causes.Status(scale, state & 0xFF, true);
    // A damaged reply or a lost link is no state of the scale's lamp.
    if ((state & 0xFF) == SCALE_REPLY_DAMAGED || (state & 0xFF) == SCALE_LINK_LOST)
        return;
    const int image = (state & 0xFF) < kStateIconCount ? state & 0xFF : -1;
    if (!m_failedScales.Report(scale, image))
        return;
    // The host reports a scale's state with every byte of its replies, mostly unchanged;
    // setting an icon costs the list a layout, which with many scales would slow a transfer.
    wxListItem item;
    item.SetId(scale);
    item.SetColumn(2);
    item.SetMask(wxLIST_MASK_IMAGE);
    const auto kept = m_keptStates.find(scale);
    if (kept != m_keptStates.end() ? kept->second == image : list->GetItem(item) && item.GetImage() == image)
        return;
    // Ten scales change state with every frame of a transfer: their rows are drawn together,
    // every so often, and once more when it ends.
    if (m_transferState == 1) {
        m_keptStates[scale] = image;
        if (!m_stateTimer.IsRunning())
            m_stateTimer.StartOnce(CScaleListCtrl::kHeldInterval);
        return;
    }
    // Only that row is drawn anew: the whole list, check boxes and all, for each change would
    // cost a transfer to many scales more than its frames.
    list->SetItemColumnImage(scale, 2, image);
}

void CLabelEditDlg::ShowKeptStates()
{
    m_stateTimer.Stop();
    std::map<int, int> kept;
    kept.swap(m_keptStates);
    if (m_scaleListPanel == nullptr)
        return;
    wxListCtrl* list = m_scaleListPanel->List();
    for (const auto& [row, image] : kept) {
        if (row >= list->GetItemCount() || !m_failedScales.Report(row, image))
            continue;
        wxListItem item;
        item.SetId(row);
        item.SetColumn(2);
        item.SetMask(wxLIST_MASK_IMAGE);
        if (!list->GetItem(item) || item.GetImage() != image)
            list->SetItemColumnImage(row, 2, image);
    }
}

int CLabelEditDlg::GetCheckedScaleIPs(std::uint32_t* out, int capacity) const
{
    if (m_scaleListPanel == nullptr)
        return 0;
    wxListCtrl* list = m_scaleListPanel->List();
    int count = 0;
    for (int i = 0; i < list->GetItemCount() && count < capacity; ++i)
        if (list->IsItemChecked(i))
            out[count++] = ParseIpAddress(ToCp949(list->GetItemText(i, 1)).c_str());
    return count;
}

int CLabelEditDlg::GetFailedScaleIndices(int* out, int capacity) const
{
    int count = 0;
    for (int row : m_failedScales.Marked())
        if (out != nullptr && count < capacity)
            out[count++] = row;
    return count;
}

void CLabelEditDlg::MarkFailedScales(const std::vector<int>& rows)
{
    if (m_scaleListPanel != nullptr)
        m_failedScales.Mark(m_scaleListPanel->List(), rows);
}

std::vector<int> CLabelEditDlg::FailedTransferScales() const
{
    if (m_transfer->FailedScale() >= 0)
        return {m_transfer->FailedScale()};
    return FailedOnDeclare(m_transferDlg->Progress(), [this] { return m_transfer->UnfinishedScales(); });
}

int CLabelEditDlg::GetCheckedScaleIndices(int* out, int capacity) const
{
    if (m_scaleListPanel == nullptr || m_netMode != 2)
        return 0;
    wxListCtrl* list = m_scaleListPanel->List();
    int count = 0;
    for (int row = 0; row < list->GetItemCount() && count < capacity; ++row)
        if (list->IsItemChecked(row) && !m_scaleListPanel->TakesNoTransfers(row))
            out[count++] = row;
    return count;
}

// ---- label transfer ----

int CLabelEditDlg::DownloadLabels()
{
    // One transfer at a time: the host's menu stays reachable while the dialog shows.
    if (!m_ready || m_transferState == 1)
        return 0;
    // The pictures are read from the working label file, so it must be the label as it is now.
    const CLabelFiles::Result written = Model().WriteLabelFile();
    if (!written.ok) {
        const std::string reason = LabelFileProblemText(written);
        AfxMessageBox(reason.empty() ? GlyphorText(IDS_WRITE_FAILED) : reason, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    std::vector<const CLabelItem*> items;
    for (int i = 0; i < Model().ItemCount(); ++i)
        items.push_back(Model().GetItem(i));
    const LabelRecord::Bytes record = LabelRecord::Build(items);
    const int labelNumber = Model().GetLabelProperty("LabelNumber");
    const std::vector<std::pair<int, int>> pictures = Model().CollectImages();

    const bool network = m_netMode == 2;
    std::vector<int> scales;
    if (network && m_scaleListPanel != nullptr) {
        wxListCtrl* list = m_scaleListPanel->List();
        for (int row = list->GetItemCount() - 1; row >= 0; --row)
            if (list->IsItemChecked(row) && !m_scaleListPanel->TakesNoTransfers(row))
                scales.push_back(row);
    } else if (m_netMode == 1) {
        scales.push_back(0);  // the port
    }
    if (scales.empty())
        return 0;

    switch (m_transfer->Prepare(record, labelNumber, scales, network, pictures)) {
    case CLabelTransfer::Refusal::None:
        break;
    case CLabelTransfer::Refusal::LabelNumber:
        AfxMessageBox(Format(IDS_LABEL_NUMBER_REFUSED, labelNumber), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    case CLabelTransfer::Refusal::PictureNumber: {
        int number = 0;
        for (const auto& pair : pictures)
            if (pair.second != 0 && (pair.second < ScaleLabelMemory::kFirstPictureNumber ||
                                     pair.second > ScaleLabelMemory::kLastPictureNumber)) {
                number = pair.second;
                break;
            }
        AfxMessageBox(Format(IDS_PICTURE_NUMBER_REFUSED, number), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    case CLabelTransfer::Refusal::NoScale:
        return 0;
    }

    m_transferDlg->SetHost(m_panel, m_commandMessage, network);
    m_transferDlg->SetText(GlyphorText(IDS_TRANSFER_SENDING));
    // What failed last time shows until now.
    m_failedScales.Clear(m_scaleListPanel != nullptr ? m_scaleListPanel->List() : nullptr);
    m_causes.Clear();
    m_transferState = 1;
    const wxWeakRef<CLabelEditDlg> self(this);
    const int result = m_transferDlg->RunModal(m_settings.retryTick, [this] {
        m_transfer->SendFirst();
        ShowTransferProgress();
    });
    if (!self)
        return result;
    // However the dialog closed, the transfer is over: late replies are not heard, and once
    // the last frames have had their moment the host stops every scale.
    m_transfer->Close();
    m_transferState = 9;
    ShowKeptStates();
    // The scale that refused, or those that never answered, keep showing it after the host has
    // stopped them all.
    MarkFailedScales(FailedTransferScales());
    wxMilliSleep(500);
    NotifyHost(SCALE_ALL);
    return result;
}

void CLabelEditDlg::OnScaleReply(int scale, int letter, int code, int status)
{
    if (m_transferState != 1)
        return;
    if (letter == 'G')
        m_causes.Answered(scale);
    m_transfer->OnReply(scale, letter, code, status);
    ShowTransferProgress();
}

void CLabelEditDlg::ShowTransferProgress()
{
    m_transferDlg->ShowProgress(m_transfer->Done(), m_transfer->Total());
}

std::string CLabelEditDlg::ScaleNames(const std::vector<int>& scales) const
{
    std::string names;
    for (int scale : scales) {
        if (!names.empty())
            names += ", ";
        std::string name;
        if (m_scaleListPanel != nullptr && scale < m_scaleListPanel->List()->GetItemCount())
            name = m_scaleListPanel->List()->GetItemText(scale, 1).utf8_string();
        names += std::to_string(scale + 1) + " (" + name + ")";
    }
    return names;
}

void CLabelEditDlg::NotifyHost(int scale)
{
    if (m_panel != nullptr)
        SendMessage(m_panel, m_localMessage, static_cast<WPARAM>(LOCAL_DONE), scale);
}

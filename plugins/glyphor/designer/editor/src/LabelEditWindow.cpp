#include "LabelEditDlg.h"

#include <cstdio>
#include <functional>

#include <wx/frame.h>

#include "LabelEditShared.h"
#include "ToolPictures.h"
#include "platform/paths.h"
#include "platform/ui.h"

using namespace labeledit;

namespace {

LRESULT EditorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* dlg = static_cast<CLabelEditDlg*>(hwnd->owner);
    if (dlg != nullptr && msg == kKeyEventMessage)
        dlg->OnKeyEvent(wParam, lParam);
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The editor

CLabelEditDlg::CLabelEditDlg(wxWindow* parent)
    : wxPanel(parent, IDD_LABEL_EDIT, wxPoint(0, 0), parent->GetClientSize(), wxTAB_TRAVERSAL)
{
    m_selfHwnd = HWND__{EditorProc, this, this};
    m_stateTimer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowKeptStates(); }, m_stateTimer.GetId());
    CreateControls();
    m_transferDlg = std::make_unique<CTransferDlg>();
    CLabelTransfer::Hooks hooks;
    hooks.send = [this](int scale, std::uint8_t* frame, std::size_t size, int length) {
        return m_transferDlg->SendBlock(scale, frame, size, length);
    };
    hooks.notify = [this](int scale) { NotifyHost(scale); };
    hooks.finish = [this](const std::string& text) {
        const int failed = m_transfer->FailedScale();
        if (failed < 0) {
            m_transferDlg->Finish(text);
            return;
        }
        // Which scale, as the user knows it in the list, and why; then every scale that now
        // holds part of a label, so that none is taken for done.
        const std::string format = GlyphorText(IDS_TRANSFER_FAILED);
        const std::string failedName = ScaleNames({failed});
        const std::string incomplete = ScaleNames(m_transfer->IncompleteScales());
        const std::string why = FormatText(format, failedName.c_str(), m_transfer->FailureCode(), incomplete.c_str());
        // The list says which scale failed while the dialog says why.
        MarkFailedScales({failed});
        m_transferDlg->Fail(text, why);
    };
    // The pictures as the working label file holds them; one only in the library has no size
    // there and is not sent.
    hooks.pictureSize = [this](int number, int& width, int& height) {
        std::string path;
        width = height = 0;
        return !Model().Files().ReadLabelImages(number, &path, &width, &height).empty();
    };
    hooks.pictureBlock = [this](int number) {
        std::string path;
        int width = 0, height = 0;
        if (Model().Files().ReadLabelImages(number, &path, &width, &height).empty())
            return std::vector<std::uint8_t>();
        return CLabelFiles::GetImageBlock(path, number);
    };
    m_transfer = std::make_unique<CLabelTransfer>(std::move(hooks));
    // Once the download is declared failed, no scale is written to, even while its box is open.
    // The list says which scales failed while the box says why.
    m_transferDlg->SetFailHook([this] {
        MarkFailedScales(FailedTransferScales());
        NotifyHost(SCALE_ALL);
    });
    // Each scale the transfer had not finished with, by what it last did: refused (and whether
    // it holds part of the label), or as the shared table names the rest.
    m_transferDlg->SetStallHook([this] {
        std::vector<std::string> lines;
        std::vector<int> damaged, unreachable, closed, silent;
        for (int scale : m_transfer->UnfinishedScales()) {
            if (const int code = m_transfer->RefusalCode(scale)) {
                const unsigned id = m_transfer->TookAny(scale) ? IDS_TRANSFER_REFUSED_PART : IDS_TRANSFER_REFUSED_NONE;
                lines.push_back(FormatText(GlyphorText(id), ScaleNames({scale}).c_str(), code));
                continue;
            }
            switch (m_causes.NameOf(scale)) {
            case CStallCauses::Named::Damaged: damaged.push_back(scale); break;
            case CStallCauses::Named::Unreachable: unreachable.push_back(scale); break;
            case CStallCauses::Named::Closed: closed.push_back(scale); break;
            default: silent.push_back(scale); break;
            }
        }
        const std::pair<unsigned, const std::vector<int>*> groups[] = {{IDS_TRANSFER_DAMAGED, &damaged},
                                                                       {IDS_TRANSFER_UNREACHABLE, &unreachable},
                                                                       {IDS_TRANSFER_CLOSED, &closed},
                                                                       {IDS_TRANSFER_NO_ANSWER, &silent}};
        for (const auto& [id, group] : groups)
            if (!group->empty())
                lines.push_back(FormatText(GlyphorText(id), ScaleNames(*group).c_str()));
        std::string text;
        for (const std::string& line : lines)
            text += (text.empty() ? "" : "\n") + line;
        return text;
    });
}

CLabelEditDlg::~CLabelEditDlg()
{
    // The key filter must not call into a window that is gone.
    if (m_keysStarted)
        KeyEventService::Stop();
    UnbindHostFrame();
    if (HasCapture())
        ReleaseMouse();
    if (m_canvas != nullptr && m_canvas->HasCapture())
        m_canvas->ReleaseMouse();
    // Top-level children would otherwise be destroyed at idle time, when our
    // library may be gone: delete them now.
    delete m_infoPanel;
    m_infoPanel = nullptr;
    delete m_scaleListPanel;
    m_scaleListPanel = nullptr;
    for (wxDialog* dlg : std::initializer_list<wxDialog*>{m_nameDlg, m_infoDlg, m_fontDlg, m_graphicDlg,
                                                          m_barcodeDlg, m_lineDlg, m_boxDlg, m_textDlg})
        delete dlg;
    OnEditorDestroyed(this);
}

void CLabelEditDlg::CreateControls()
{
    m_strip = new wxPanel(this, IDC_STRIP, wxPoint(0, 0), wxSize(kStripWidth, 100), wxBORDER_NONE);
    m_strip->SetBackgroundColour(wxColour(214, 219, 228));
    m_separator = new wxPanel(m_strip, IDC_SEPARATOR, wxPoint(30, 5), wxSize(2, 90), wxBORDER_NONE);
    m_separator->SetBackgroundColour(wxColour(150, 155, 165));
    for (int i = 0; i < kToolButtonCount; ++i) {
        const ToolButtonDef& def = kToolButtons[i];
        auto* button = new wxBitmapButton(m_strip, def.id, wxBitmap(kToolPictureSize, kToolPictureSize),
                                          wxPoint(def.column == 0 ? 3 : 33, def.y), wxSize(kButtonSize, kButtonSize),
                                          wxBU_EXACTFIT | wxBORDER_NONE);
        button->Bind(wxEVT_BUTTON, [this, id = def.id](wxCommandEvent&) { OnToolCommand(id); });
        KeepEditorKeys(button);
        m_buttons[static_cast<std::size_t>(i)] = button;
    }
    m_vscroll = new wxScrollBar(this, IDC_VSCROLL, wxDefaultPosition, wxSize(18, 100), wxSB_VERTICAL);
    m_hscroll = new wxScrollBar(this, IDC_HSCROLL, wxDefaultPosition, wxSize(100, 18), wxSB_HORIZONTAL);
    const wxEventTypeTag<wxScrollEvent> scrolls[] = {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                                                     wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
                                                     wxEVT_SCROLL_THUMBRELEASE};
    for (wxScrollBar* bar : {m_vscroll, m_hscroll})
        for (const auto& type : scrolls)
            bar->Bind(type, &CLabelEditDlg::OnScroll, this);
    m_canvas = new CLabelCanvas(this, IDC_CANVAS);
    m_canvas->ShowCanvas(false);
    m_inplace = new CInplaceEdit(this, IDC_INPLACE_EDIT);
    m_inplace->m_onDone = [this] { OnInplaceEditDone(); };
    LimitCp949(m_inplace, CLabelItem::kTextBytes);

    m_infoDlg = new CInfoDlg(this);

    // The mouse over the canvas reaches the dialog in dialog coordinates, as
    // does the mouse over the dialog's own background.
    const wxEventTypeTag<wxMouseEvent> mouse[] = {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION, wxEVT_LEFT_DCLICK};
    for (const auto& type : mouse) {
        m_canvas->Bind(type, [this](wxMouseEvent& e) { OnMouse(e, m_canvas->GetPosition()); });
        Bind(type, [this](wxMouseEvent& e) { OnMouse(e, wxPoint(0, 0)); });
    }
    m_canvas->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_dragging = 0; });
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_dragging = 0; });
}

// ---- start ----

void CLabelEditDlg::InitEditor()
{
    LayoutEditor(0, 0);
    LoadToolBitmaps();
    ShowEditorControls(true);
    StartKeyEvents();
    m_settings = ReadEditorSettings(m_programDir);
    CLabelPrintEngine& engine = Model().Engine();
    engine.m_priceLength = m_settings.priceLength;
    engine.m_priceDecimals = m_settings.priceDecimals;
    engine.m_weightDecimals = m_settings.weightDecimals;
    engine.m_dateFormat = m_settings.dateFormat;
    m_ready = CheckLabelFolderAndFont(m_settings) ? 1 : 0;
    BindHostFrame();
    if (m_ready) {
        Model().SetFolders(m_settings.labelFolder, m_programDir);
        std::snprintf(engine.m_programDir, sizeof engine.m_programDir, "%s", m_programDir.c_str());
        engine.m_fontFilePath = ResolvePath(m_settings.fontFilePath);
        engine.Reset();
        BuildInfoPanel(1);
        OpenLastLabel();
    } else {
        EnableToolButtons(false);
        AfxMessageBox(GlyphorText(IDS_NOT_READY), MB_OK);
    }
    ReturnToSelectTool();
}

namespace {

// Calls back once a modal window (a dialog, a message box, a file dialog) has ended.
class ModalEnds : public wxModalDialogHook {
public:
    explicit ModalEnds(std::function<void()> ended) : m_ended(std::move(ended)) { Register(); }

protected:
    int Enter(wxDialog*) override { return wxID_NONE; }
    void Exit(wxDialog*) override { m_ended(); }

private:
    std::function<void()> m_ended;
};

}  // namespace

void CLabelEditDlg::BindHostFrame()
{
    m_hostFrame = wxGetTopLevelParent(this);
    if (m_hostFrame != nullptr) {
        m_hostFrame->Bind(wxEVT_MOVE, &CLabelEditDlg::OnHostMove, this);
        m_hostFrame->Bind(wxEVT_ACTIVATE, &CLabelEditDlg::OnHostActivate, this);
    }
    // The window under a modal one comes back to the front when it ends, after the hook's call.
    m_modalEnds = std::make_unique<ModalEnds>([this] { CallAfter([this] { KeepPanelsOnTop(); }); });
}

void CLabelEditDlg::UnbindHostFrame()
{
    m_modalEnds.reset();
    if (m_hostFrame != nullptr) {
        m_hostFrame->Unbind(wxEVT_MOVE, &CLabelEditDlg::OnHostMove, this);
        m_hostFrame->Unbind(wxEVT_ACTIVATE, &CLabelEditDlg::OnHostActivate, this);
        m_hostFrame = nullptr;
    }
}

void CLabelEditDlg::OnHostActivate(wxActivateEvent& event)
{
    event.Skip();
    if (event.GetActive())
        KeepPanelsOnTop();
}

void CLabelEditDlg::Shutdown()
{
    if (m_ready)
        Model().ResetLabel();
    if (m_keysStarted) {
        KeyEventService::Stop();
        m_keysStarted = false;
    }
    if (HasCapture())
        ReleaseMouse();
    if (m_canvas->HasCapture())
        m_canvas->ReleaseMouse();
    DeletePictureWorkFile(m_programDir);
    UnbindHostFrame();
    // A transfer still showing ends here: its replies have no one to go to.
    m_transfer->Close();
    m_transferDlg->DestroyWindow();
    delete m_infoPanel;
    m_infoPanel = nullptr;
    delete m_scaleListPanel;
    m_scaleListPanel = nullptr;
}

/*
 * Runs the label editor panel inside the host window: a tool strip of buttons, two scroll bars,
 * the design canvas, a floating info panel, a scale list panel and item dialogs. InitEditor reads
 * the settings, starts the keyboard service and, when the label folder and font check out, opens
 * the last label; otherwise m_ready is 0 and New, Open, Download and double-click editing return
 * at once. Mouse events over canvas and dialog meet in OnMouse in dialog coordinates: the press
 * records the point and drag kind, motion draws feedback, and release creates, moves or resizes
 * items and writes the working label file. DownloadLabels writes the label, builds its record and
 * runs a modal transfer whose replies arrive through OnScaleReply while m_transferState is 1.
 */
#include "LabelEditDlg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "ToolPictures.h"
#include "common/IpHelpers.h"
#include "common/scaleview/ScaleListCtrl.h"
#include "common/scaleview/StateIcons.h"
#include "glyphor/dialogs/GlyphorStrings.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/textconv.h"
#include "platform/ui.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStripWidth = 60;
constexpr int kButtonSize = 24;
constexpr int kCanvasX = 63, kCanvasY = 3;
// A dialog point to the label's dots: the canvas lies at (63, 3) and the
// label's dot (0, 0) at its pixel (18, 2).
constexpr int kDotX = kCanvasX + CLabelCanvasModel::kOriginX;
constexpr int kDotY = kCanvasY + CLabelCanvasModel::kOriginY;
// Arrows and page clicks both move 10 pixels; the 10-unit thumb makes a bar's range the overflow
// plus 10.
constexpr int kScrollStep = 10;
constexpr int kScrollThumb = 10;
constexpr unsigned kBeepHz = 1200;

// Module texts are turned from UTF-8 into toolkit strings.
wxString Ui(unsigned id) { return FromUtf8(GlyphorText(id)); }

// Fills the text's printf pattern with one integer; the result is cut at 127 characters.
std::string Format(unsigned id, int value)
{
    char text[128];
    std::snprintf(text, sizeof text, GlyphorText(id).c_str(), value);
    return text;
}

// The error_code overload does not throw, so any file system error counts as not a file.
bool IsFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// Strips leading and trailing whitespace; an all-blank string comes back empty.
std::string Trimmed(std::string s)
{
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    while (!s.empty() && blank(static_cast<unsigned char>(s.back())))
        s.pop_back();
    return s;
}

constexpr const char* kLabelFilter = "LabelFormat (*.lfm)|*.lfm||";

// Procedure of m_selfHwnd, the handle registered with the key service: only the key event message
// reaches the editor, and every message is answered with 0.
LRESULT EditorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* dlg = static_cast<CLabelEditDlg*>(hwnd->owner);
    if (dlg != nullptr && msg == kKeyEventMessage)
        dlg->OnKeyEvent(wParam, lParam);
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Info panel

CToolPanelDlg::CToolPanelDlg(wxWindow* parent)
    : wxDialog(parent, IDD_TOOL_PANEL, wxString(), wxDefaultPosition, wxSize(150, 150),
               wxBORDER_SIMPLE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR)
{
    // One notebook page holds a two-column grid of four captions beside four readouts;
    // BuildInfoPanel sets the tab text and captions later.
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_tabs = new wxNotebook(this, IDC_INFO_TAB);
    auto* page = new wxPanel(m_tabs);
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    // Ids follow the row: caption i is IDC_INFO_CAPTION_FIRST + i and readout i is
    // IDC_INFO_READOUT_FIRST + i.
    for (int i = 0; i < 4; ++i) {
        m_captions[static_cast<std::size_t>(i)] =
            new wxStaticText(page, IDC_INFO_CAPTION_FIRST + i, wxString(), wxDefaultPosition, wxSize(70, -1),
                             wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
        m_readouts[static_cast<std::size_t>(i)] =
            new wxStaticText(page, IDC_INFO_READOUT_FIRST + i, wxString(), wxDefaultPosition, wxSize(60, -1),
                             wxST_NO_AUTORESIZE);
    }
    // Captions on the left, the pointer readouts beside them.
    for (int i = 0; i < 4; ++i) {
        grid->Add(m_captions[static_cast<std::size_t>(i)]);
        grid->Add(m_readouts[static_cast<std::size_t>(i)]);
    }
    page->SetSizer(grid);
    m_tabs->AddPage(page, wxString());
    top->Add(m_tabs, 1, wxEXPAND | wxALL, 2);
    SetSizer(top);
    SetSize(wxSize(170, 130));
}

// index must lie in 0 to 3; these accessors do no range check.
void CToolPanelDlg::SetCaption(int index, const wxString& text) { m_captions[static_cast<std::size_t>(index)]->SetLabel(text); }
void CToolPanelDlg::SetReadout(int index, const wxString& text) { m_readouts[static_cast<std::size_t>(index)]->SetLabel(text); }
wxString CToolPanelDlg::Caption(int index) const { return m_captions[static_cast<std::size_t>(index)]->GetLabel(); }
wxString CToolPanelDlg::Readout(int index) const { return m_readouts[static_cast<std::size_t>(index)]->GetLabel(); }

// ---------------------------------------------------------------------------
// The editor

CLabelEditDlg::CLabelEditDlg(wxWindow* parent)
    : wxPanel(parent, IDD_LABEL_EDIT, wxPoint(0, 0), parent->GetClientSize(), wxTAB_TRAVERSAL)
{
    // The handle carries EditorProc and this editor as its owner, which EditorProc reads back when
    // the key service delivers a message to it.
    m_selfHwnd = HWND__{EditorProc, this, this};
    m_stateTimer.SetOwner(this);
    // The timer only shows the scale states kept by ShowNetStatus during a transfer.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowKeptStates(); }, m_stateTimer.GetId());
    CreateControls();
    m_transferDlg = std::make_unique<CTransferDlg>();
    // The transfer calls back through these hooks: send hands a frame to the transfer dialog,
    // notify tells the host a scale is done, finish closes the dialog with success or with the
    // failure text.
    CLabelTransfer::Hooks hooks;
    hooks.send = [this](int scale, std::uint8_t* frame, std::size_t size, int length) {
        return m_transferDlg->SendBlock(scale, frame, size, length);
    };
    hooks.notify = [this](int scale) { NotifyHost(scale); };
    hooks.finish = [this](const std::string& text) {
        // A failed scale below 0 means every scale succeeded.
        const int failed = m_transfer->FailedScale();
        if (failed < 0) {
            m_transferDlg->Finish(text);
            return;
        }
        // Which scale, as the user knows it in the list, and why.
        std::string name;
        // Scale numbers are list rows; the name is that row's second column when the row exists,
        // else empty, and the user sees the number one-based, so row 0 is scale 1.
        if (m_scaleListPanel != nullptr && failed < m_scaleListPanel->List()->GetItemCount())
            name = m_scaleListPanel->List()->GetItemText(failed, 1).utf8_string();
        char why[512];
        std::snprintf(why, sizeof why, GlyphorText(IDS_TRANSFER_FAILED).c_str(), failed + 1, name.c_str(),
                      m_transfer->FailureCode());
        m_transferDlg->Fail(text, why);
    };
    // The pictures as the working label file holds them; one only in the library has no size
    // there and is not sent.
    hooks.pictureSize = [this](int number, int& width, int& height) {
        std::string path;
        // Sizes start at 0, so a picture not in the working file reports 0 by 0 along with false.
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
    // The transfer is made last, after the dialog its send hook uses.
    m_transfer = std::make_unique<CLabelTransfer>(std::move(hooks));
}

CLabelEditDlg::~CLabelEditDlg()
{
    // The key filter must not call into a window that is gone.
    if (m_keysStarted)
        KeyEventService::Stop();
    // Unhooking the host frame and releasing any capture comes before the windows are deleted, so
    // neither calls back into a half-destroyed editor.
    if (m_hostFrame != nullptr)
        m_hostFrame->Unbind(wxEVT_MOVE, &CLabelEditDlg::OnHostMove, this);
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
    // Item dialogs are made only on use, so some may still be null; deleting null does nothing.
    for (wxDialog* dlg : std::initializer_list<wxDialog*>{m_nameDlg, m_infoDlg, m_fontDlg, m_graphicDlg,
                                                          m_barcodeDlg, m_lineDlg, m_boxDlg, m_textDlg})
        delete dlg;
    // Called after every owned window is gone.
    OnEditorDestroyed(this);
}

void CLabelEditDlg::CreateControls()
{
    // Every child starts at a provisional size; LayoutEditor gives the final places once the
    // host's size is known.
    m_strip = new wxPanel(this, IDC_STRIP, wxPoint(0, 0), wxSize(kStripWidth, 100), wxBORDER_NONE);
    m_strip->SetBackgroundColour(wxColour(214, 219, 228));
    m_separator = new wxPanel(m_strip, IDC_SEPARATOR, wxPoint(30, 5), wxSize(2, 90), wxBORDER_NONE);
    m_separator->SetBackgroundColour(wxColour(150, 155, 165));
    for (int i = 0; i < kToolButtonCount; ++i) {
        const ToolButtonDef& def = kToolButtons[i];
        // Buttons start with blank pictures that LoadToolBitmaps fills in; column 0 sits at x 3
        // and column 1 at x 33, either side of the separator at x 30.
        auto* button = new wxBitmapButton(m_strip, def.id, wxBitmap(kToolPictureSize, kToolPictureSize),
                                          wxPoint(def.column == 0 ? 3 : 33, def.y), wxSize(kButtonSize, kButtonSize),
                                          wxBU_EXACTFIT | wxBORDER_NONE);
        // The id is captured by value, so each button reports its own.
        button->Bind(wxEVT_BUTTON, [this, id = def.id](wxCommandEvent&) { OnToolCommand(id); });
        m_buttons[static_cast<std::size_t>(i)] = button;
    }
    m_vscroll = new wxScrollBar(this, IDC_VSCROLL, wxDefaultPosition, wxSize(18, 100), wxSB_VERTICAL);
    m_hscroll = new wxScrollBar(this, IDC_HSCROLL, wxDefaultPosition, wxSize(100, 18), wxSB_HORIZONTAL);
    const wxEventTypeTag<wxScrollEvent> scrolls[] = {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                                                     wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
                                                     wxEVT_SCROLL_THUMBRELEASE};
    // Both bars share OnScroll, which tells them apart by the event's object.
    for (wxScrollBar* bar : {m_vscroll, m_hscroll})
        for (const auto& type : scrolls)
            bar->Bind(type, &CLabelEditDlg::OnScroll, this);
    m_canvas = new CLabelCanvas(this, IDC_CANVAS);
    // The canvas stays hidden until a label is made or loaded.
    m_canvas->ShowCanvas(false);
    m_inplace = new CInplaceEdit(this, IDC_INPLACE_EDIT);
    m_inplace->m_onDone = [this] { OnInplaceEditDone(); };
    // The in-place text is held to the item's text size in code page 949 bytes.
    LimitCp949(m_inplace, CLabelItem::kTextBytes);

    m_infoDlg = new CInfoDlg(this);

    // The mouse over the canvas reaches the dialog in dialog coordinates, as
    // does the mouse over the dialog's own background.
    const wxEventTypeTag<wxMouseEvent> mouse[] = {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION, wxEVT_LEFT_DCLICK};
    for (const auto& type : mouse) {
        // Canvas positions are shifted by the canvas's place in the dialog, so OnMouse sees one
        // coordinate system for both windows.
        m_canvas->Bind(type, [this](wxMouseEvent& e) { OnMouse(e, m_canvas->GetPosition()); });
        Bind(type, [this](wxMouseEvent& e) { OnMouse(e, wxPoint(0, 0)); });
    }
    // A lost capture ends the drag without its release action.
    m_canvas->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_dragging = 0; });
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_dragging = 0; });
}

// ---- start ----

void CLabelEditDlg::InitEditor()
{
    // Layout with (0, 0) takes the host's size and also places the buttons; pictures and
    // visibility are set before the settings are read.
    LayoutEditor(0, 0);
    LoadToolBitmaps();
    ShowEditorControls(true);
    StartKeyEvents();
    m_settings = ReadEditorSettings(m_programDir);
    // The engine takes the price, weight and date formats from the settings before any label is
    // drawn.
    CLabelPrintEngine& engine = Model().Engine();
    engine.m_priceLength = m_settings.priceLength;
    engine.m_priceDecimals = m_settings.priceDecimals;
    engine.m_weightDecimals = m_settings.weightDecimals;
    engine.m_dateFormat = m_settings.dateFormat;
    // m_ready gates New, Open, Download, double-click editing and the label reset in Shutdown.
    m_ready = CheckLabelFolderAndFont(m_settings) ? 1 : 0;
    // Moves of the top-level frame re-place the floating side panels.
    m_hostFrame = wxGetTopLevelParent(this);
    if (m_hostFrame != nullptr)
        m_hostFrame->Bind(wxEVT_MOVE, &CLabelEditDlg::OnHostMove, this);
    if (m_ready) {
        Model().SetFolders(m_settings.labelFolder, m_programDir);
        // The directory is copied into the engine's fixed buffer, cut to its size.
        std::snprintf(engine.m_programDir, sizeof engine.m_programDir, "%s", m_programDir.c_str());
        engine.m_fontFilePath = ResolvePath(m_settings.fontFilePath);
        engine.Reset();
        BuildInfoPanel(1);
        OpenLastLabel();
    } else {
        // Without a usable label folder and font the tool buttons are disabled and the user is
        // told once.
        EnableToolButtons(false);
        AfxMessageBox(GlyphorText(IDS_NOT_READY), MB_OK);
    }
    // Runs either way, so the select tool is the mode after start.
    ReturnToSelectTool();
}

void CLabelEditDlg::ReturnToSelectTool()
{
    Model().SetToolMode(TOOL_SELECT);
    // Focus goes to the select button only when it can take it, since the buttons may have just
    // been disabled.
    if (wxWindow* select = FindWindow(IDC_TOOL_SELECT); select != nullptr && select->IsEnabled() &&
                                                        select->IsShownOnScreen())
        select->SetFocus();
}

// Returns 0 when the service started and this window is registered, else 1 after showing the
// service's error text.
int CLabelEditDlg::StartKeyEvents()
{
    int code = KeyEventService::Start();
    if (code == KeyEventService::ERROR_NONE) {
        // The registration is zeroed, then given the key message and the handle whose procedure is
        // EditorProc.
        m_keyRecord = KeyEventService::Registration{};
        m_keyRecord.message = static_cast<std::int32_t>(kKeyEventMessage);
        m_keyRecord.window = &m_selfHwnd;
        code = KeyEventService::Register(m_keyRecord);
        m_keysStarted = code == KeyEventService::ERROR_NONE;
        // A service we started but could not register with watches for no one.
        if (!m_keysStarted && code != KeyEventService::ERROR_ALREADY_REGISTERED)
            KeyEventService::Stop();
    }
    // When Start succeeded this is Register's code, otherwise Start's own.
    if (code == KeyEventService::ERROR_NONE)
        return 0;
    ShowKeyServiceError(code);
    return 1;
}

void CLabelEditDlg::ShowKeyServiceError(int code)
{
    char text[256];
    // The text is held to 255 characters, leaving room for the terminator in the 256-byte buffer.
    KeyEventService::ErrorText(code, text, 255);
    MessageBox(nullptr, text, GlyphorText(IDS_KEY_SERVICE_CAPTION), MB_OK | MB_ICONEXCLAMATION);
}

// Ends the session while the window still exists: resets the label, stops the key service,
// releases capture, deletes the picture work file, unhooks the frame, closes the transfer and
// deletes the side panels. Pointers go to null so the destructor does not delete them again.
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
    if (m_hostFrame != nullptr) {
        m_hostFrame->Unbind(wxEVT_MOVE, &CLabelEditDlg::OnHostMove, this);
        m_hostFrame = nullptr;
    }
    // A transfer still showing ends here: its replies have no one to go to.
    m_transfer->Close();
    m_transferDlg->DestroyWindow();
    delete m_infoPanel;
    m_infoPanel = nullptr;
    delete m_scaleListPanel;
    m_scaleListPanel = nullptr;
}

// ---- layout ----

void CLabelEditDlg::LayoutEditor(int width, int height)
{
    // Width and height both 0 means a first layout: the size comes from the host window (or the
    // parent) and the tool buttons are placed too; any other size lays out only the strip,
    // separator and bars.
    const bool buttons = width == 0 && height == 0;
    if (buttons) {
        wxWindow* host = m_hostWindow != nullptr ? static_cast<wxWindow*>(m_hostWindow->window) : GetParent();
        const wxSize client = host->GetClientSize();
        width = client.x;
        height = client.y;
    }
    // Sizes are kept at 1 or more; with an 800 by 600 host the horizontal bar spans x 60 to 779 at
    // y 582 and the vertical bar stands at x 779, 582 high.
    m_strip->SetSize(0, 0, kStripWidth, std::max(height, 1));
    m_separator->SetSize(30, 5, 2, std::max(height - 10, 1));
    m_hscroll->SetSize(kStripWidth, height - 18, std::max(width - 81, 1), 18);
    m_vscroll->SetSize(width - 21, 0, 18, std::max(height - 18, 1));
    if (!buttons)
        return;
    for (int i = 0; i < kToolButtonCount; ++i) {
        const ToolButtonDef& def = kToolButtons[i];
        m_buttons[static_cast<std::size_t>(i)]->SetSize(def.column == 0 ? 3 : 33, def.y, kButtonSize, kButtonSize);
    }
}

void CLabelEditDlg::LayoutToParent()
{
    // Follows a parent resize: the bars take the parent's height less 4, the side panels are
    // re-placed, the panel itself is 3 less, and the canvas area is worked out again.
    wxWindow* parent = GetParent();
    if (parent == nullptr)
        return;
    const wxSize size = parent->GetSize();
    LayoutEditor(size.x, size.y - 4);
    LayoutSidePanels();
    SetSize(size.x, size.y - 3);
    UpdateCanvasScroll();
    Refresh();
}

void CLabelEditDlg::ShowEditorControls(bool show)
{
    m_strip->Show(show);
    m_separator->Show(show);
    m_vscroll->Show(show);
    m_hscroll->Show(show);
    for (wxBitmapButton* button : m_buttons)
        button->Show(show);
    // Both bars start disabled; UpdateCanvasScroll enables one only when the label overflows the
    // view on that axis.
    m_vscroll->Disable();
    m_hscroll->Disable();
}

void CLabelEditDlg::EnableToolButtons(bool enable)
{
    for (wxBitmapButton* button : m_buttons)
        button->Enable(enable);
}

void CLabelEditDlg::LoadToolBitmaps()
{
    // Each button gets normal, pressed, focused and disabled pictures made from its id.
    for (wxBitmapButton* button : m_buttons) {
        const int id = button->GetId();
        button->SetBitmapLabel(MakeToolPicture(id, ToolPictureForm::Normal));
        button->SetBitmapPressed(MakeToolPicture(id, ToolPictureForm::Pressed));
        button->SetBitmapFocus(MakeToolPicture(id, ToolPictureForm::Focused));
        button->SetBitmapDisabled(MakeToolPicture(id, ToolPictureForm::Disabled));
    }
}

wxRect CLabelEditDlg::GetViewRect() const
{
    const wxSize client = GetClientSize();
    // The view starts at the canvas's (63, 3) and ends 21 pixels short of the client's right and
    // bottom, clear of the bars; an 800 by 600 client gives 717 by 577.
    return wxRect(wxPoint(63, 3), wxPoint(client.x - 20 - 1, client.y - 20 - 1));
}

void CLabelEditDlg::UpdateCanvasScroll()
{
    const CanvasRect label = Model().GetLabelRectDots();
    // The canvas needs the label's dots plus 4, the size Redraw composes; an axis that fits shows
    // all of it with scroll 0 and a disabled bar, one that does not gets a canvas the view's size
    // and a bar over the overflow.
    const int needW = label.right + 4, needH = label.bottom + 4;
    const wxRect view = GetViewRect();
    int w = needW, h = needH;
    int sx = Model().ScrollX(), sy = Model().ScrollY();
    if (view.width < needW) {
        // Example: needW 484 in a view 300 wide gives range 184 and a bar range of 194 with thumb
        // 10, so positions 0 to 184; a kept scroll above 184 is pulled back to it.
        const int range = needW - view.width;
        sx = std::min(sx, range);
        m_hscroll->SetScrollbar(sx, kScrollThumb, range + kScrollThumb, kScrollThumb);
        m_hscroll->Enable();
        w = view.width;
    } else {
        sx = 0;
        m_hscroll->SetScrollbar(0, kScrollThumb, kScrollThumb, kScrollThumb);
        m_hscroll->Disable();
    }
    if (view.height < needH) {
        const int range = needH - view.height;
        sy = std::min(sy, range);
        m_vscroll->SetScrollbar(sy, kScrollThumb, range + kScrollThumb, kScrollThumb);
        m_vscroll->Enable();
        h = view.height;
    } else {
        sy = 0;
        m_vscroll->SetScrollbar(0, kScrollThumb, kScrollThumb, kScrollThumb);
        m_vscroll->Disable();
    }
    // The scroll is set before Place, so the model knows both when the canvas is next drawn.
    m_canvas->SetScroll(sx, sy);
    m_canvas->Place(kCanvasX, kCanvasY, std::max(w, 1), std::max(h, 1));
}

void CLabelEditDlg::OnScroll(wxScrollEvent& event)
{
    // Scroll events map to codes 0 to 4 (line up, line down, page up, page down, thumb release);
    // any other type gives -1, which changes nothing but still redraws.
    const bool horizontal = event.GetEventObject() == m_hscroll;
    const wxEventType type = event.GetEventType();
    int code = -1;
    if (type == wxEVT_SCROLL_LINEUP)
        code = 0;
    else if (type == wxEVT_SCROLL_LINEDOWN)
        code = 1;
    else if (type == wxEVT_SCROLL_PAGEUP)
        code = 2;
    else if (type == wxEVT_SCROLL_PAGEDOWN)
        code = 3;
    else if (type == wxEVT_SCROLL_THUMBRELEASE)
        code = 4;
    OnScrollCode(horizontal, code, event.GetPosition());
}

void CLabelEditDlg::OnScrollCode(bool horizontal, int code, int position)
{
    wxScrollBar* bar = horizontal ? m_hscroll : m_vscroll;
    // The largest scroll is range less thumb, the overflow that UpdateCanvasScroll set.
    const int maximum = std::max(0, bar->GetRange() - bar->GetThumbSize());
    int value = horizontal ? Model().ScrollX() : Model().ScrollY();
    switch (code) {
    // Pages step the same 10 pixels as lines, and the value stays within 0 to maximum; from scroll
    // 5, up gives 0.
    case 0: case 2: value = std::max(0, value - kScrollStep); break;
    case 1: case 3: value = std::min(maximum, value + kScrollStep); break;
    case 4: value = std::clamp(position, 0, maximum); break;
    default: break;
    }
    if (horizontal)
        m_canvas->SetScroll(value, Model().ScrollY());
    else
        m_canvas->SetScroll(Model().ScrollX(), value);
    bar->SetThumbPosition(value);
    // The label is composed again and painted at the new offset.
    m_canvas->Redraw(0);
}

// ---- info panel ----

void CLabelEditDlg::BuildInfoPanel(int which)
{
    // Only 1 and 2 build a panel, both alike; the old panel is deleted and a new one made with
    // captions and zeroed readouts.
    if (which != 1 && which != 2)
        return;
    delete m_infoPanel;
    m_infoPanel = new CToolPanelDlg(this);
    m_infoPanel->SetCaption(0, Ui(IDS_INFO_CAPTION_1));
    m_infoPanel->SetCaption(1, Ui(IDS_INFO_CAPTION_2));
    m_infoPanel->SetCaption(2, Ui(IDS_INFO_CAPTION_3));
    m_infoPanel->SetCaption(3, Ui(IDS_INFO_CAPTION_4));
    m_infoPanel->SetReadout(0, "X : 0");
    m_infoPanel->SetReadout(1, "Y : 0");
    m_infoPanel->SetReadout(2, "W : 0");
    m_infoPanel->SetReadout(3, "H : 0");
    m_infoPanel->Tabs()->SetPageText(0, Ui(IDS_INFO_TAB));
    LayoutSidePanels();
    m_infoPanel->Show();
}

void CLabelEditDlg::LayoutSidePanels()
{
    // Stacks the info panel and then the scale list below the host's top edge, right edges lined
    // up near the vertical scroll bar.
    wxWindow* host = m_hostWindow != nullptr ? static_cast<wxWindow*>(m_hostWindow->window) : GetParent();
    if (host == nullptr)
        return;
    const wxRect h = host->GetScreenRect();
    const wxRect v = m_vscroll->GetScreenRect();
    // Right edges at the scroll bar's left, moved by the host's margin beside the bar.
    const int right = v.GetLeft() + (h.GetRight() - v.GetRight());
    // Example: host right 1000 and a bar from 972 to 990 give right 982; the first panel starts 2
    // pixels below the host's top and the next one under it.
    int top = h.GetTop() + 2;
    if (m_infoPanel != nullptr) {
        const wxSize size = m_infoPanel->GetSize();
        m_infoPanel->Move(right - size.x, top);
        top += size.y;
    }
    if (m_scaleListPanel != nullptr) {
        const wxSize size = m_scaleListPanel->GetSize();
        m_scaleListPanel->Move(right - size.x, top);
    }
}

void CLabelEditDlg::OnHostMove(wxMoveEvent& event)
{
    // Skip lets the frame handle its own move as well.
    event.Skip();
    LayoutSidePanels();
}

void CLabelEditDlg::MoveEditorPanels(int dx, int dy)
{
    // Both floating panels move by the host's offset; absent ones are skipped.
    for (wxWindow* panel : {static_cast<wxWindow*>(m_infoPanel), static_cast<wxWindow*>(m_scaleListPanel)})
        if (panel != nullptr)
            panel->Move(panel->GetPosition() + wxPoint(dx, dy));
}

void CLabelEditDlg::ShowObjectGeometry(int x, int y, int w, int h)
{
    if (m_infoPanel == nullptr)
        return;
    // A negative x or y leaves that readout as it was; drags pass -1 so that only the size
    // changes.
    if (x >= 0)
        m_infoPanel->SetReadout(0, wxString::Format("X : %d", x));
    if (y >= 0)
        m_infoPanel->SetReadout(1, wxString::Format("Y : %d", y));
    m_infoPanel->SetReadout(2, wxString::Format("W : %d", w));
    m_infoPanel->SetReadout(3, wxString::Format("H : %d", h));
}

void CLabelEditDlg::RefreshInfoPanel()
{
    if (m_infoPanel == nullptr)
        return;
    // With exactly one item selected the captions show its kind or text and its position;
    // otherwise the label's name and size.
    const auto& selection = Model().Selection();
    if (selection.size() == 1) {
        const CLabelItem* item = Model().FindItem(selection[0]);
        if (item == nullptr)
            return;
        wxString first;
        switch (item->m_kind) {
        case 1: first = Ui(IDS_KIND_BARCODE); break;
        case 4: first = Ui(IDS_KIND_LINE); break;
        case 5: first = Ui(IDS_KIND_BOX); break;
        case 6: first = Ui(IDS_KIND_GRAPHIC); break;
        // Texts are code page 949 and converted for display; choice texts longer than 20
        // characters are cut and end in two dots.
        case 2: first = FromCp949(item->GetPropertyString("Text")); break;
        case 3: {
            const int slot = item->FindFieldChoice();
            // A field with no matching choice shows its own text.
            if (slot < 0) {
                first = FromCp949(item->GetPropertyString("Text"));
            } else {
                first = FromCp949(CLabelItem::FieldChoiceText(slot));
                if (first.length() > 20)
                    first = first.Left(20) + "..";
            }
            break;
        }
        default: break;
        }
        m_infoPanel->SetCaption(0, first);
        m_infoPanel->SetCaption(1, FromUtf8(Format(IDS_FORMAT_POSX, item->GetPropertyInt("PosX"))));
        m_infoPanel->SetCaption(2, FromUtf8(Format(IDS_FORMAT_POSY, item->GetPropertyInt("PosY"))));
        return;
    }
    std::string name;
    Model().GetLabelProperty("LabelName", &name);
    m_infoPanel->SetCaption(0, FromCp949(name));
    m_infoPanel->SetCaption(1, FromUtf8(Format(IDS_FORMAT_LABEL_WIDTH, Model().GetLabelProperty("Width"))));
    m_infoPanel->SetCaption(2, FromUtf8(Format(IDS_FORMAT_LABEL_HEIGHT, Model().GetLabelProperty("Height"))));
}

// ---- scale list panel ----

void CLabelEditDlg::BuildNetList(int mode, int count, const ScaleEntry* entries)
{
    // The transfer's mode is what the host says, whatever the panel shows.
    m_netMode = mode;
    // Kept states belong to the old list, so the timer stops and they are dropped before the list
    // is rebuilt.
    m_stateTimer.Stop();
    m_keptStates.clear();
    delete m_scaleListPanel;
    m_scaleListPanel = new CLabelListDlg(this);
    wxListCtrl* list = m_scaleListPanel->List();
    list->ClearAll();
    list->AssignImageList(CreateStateIcons(), wxIMAGE_LIST_SMALL);
    list->InsertColumn(0, "A", wxLIST_FORMAT_LEFT, 20);
    list->InsertColumn(1, Ui(IDS_SCALE_COLUMN), wxLIST_FORMAT_LEFT, 110);
    list->InsertColumn(2, Ui(IDS_STATE_COLUMN), wxLIST_FORMAT_CENTRE, 25);
    // Mode 1 is one checked, disabled, hidden row for the port with the port and state as numbers;
    // the panel stays hidden too.
    if (mode == 1) {
        // Without entries a default entry fills the row.
        const ScaleEntry entry = count > 0 ? entries[0] : ScaleEntry{};
        const long row = list->InsertItem(0, wxString());
        list->SetItem(row, 1, wxString::Format("COM:%d", entry.port));
        list->SetItem(row, 2, wxString::Format("%d", entry.state));
        list->CheckItem(row, true);
        list->Disable();
        list->Hide();
    } else if (mode == 2) {
        // Mode 2 lists each entry's address text, bounded by the array's size when it has no
        // terminator; a nonzero kindFlag shows "--" and leaves the row unchecked, others start
        // checked with the closed icon.
        for (int i = 0; i < count; ++i) {
            const ScaleEntry& e = entries[i];
            const long row = list->InsertItem(i, wxString());
            list->SetItem(row, 1, FromCp949(std::string(e.addressText, strnlen(e.addressText, sizeof e.addressText))));
            if (e.kindFlag != 0) {
                list->SetItem(row, 2, "--");
            } else {
                list->SetItemColumnImage(row, 2, SCALE_CLOSED);
                list->CheckItem(row, true);
            }
        }
    }
    LayoutSidePanels();
    // Only mode 2 shows the panel.
    m_scaleListPanel->Show(mode == 2);
}

void CLabelEditDlg::ShowNetStatus(int scale, int state)
{
    // SCALE_ALL, rows out of range and rows that take no transfers are ignored.
    if (m_scaleListPanel == nullptr || scale == SCALE_ALL)
        return;
    wxListCtrl* list = m_scaleListPanel->List();
    if (scale < 0 || scale >= list->GetItemCount() || m_scaleListPanel->TakesNoTransfers(scale))
        return;
    // The low byte of state picks the icon; a value at or above kStateIconCount becomes -1, no
    // icon.
    const int image = (state & 0xFF) < kStateIconCount ? state & 0xFF : -1;
    // The host reports a scale's state with every byte of its replies, mostly unchanged;
    // setting an icon costs the list a layout, which with many scales would slow a transfer.
    wxListItem item;
    item.SetId(scale);
    item.SetColumn(2);
    item.SetMask(wxLIST_MASK_IMAGE);
    const auto kept = m_keptStates.find(scale);
    // A state kept for the timer is compared first, else the icon the row shows; an unchanged
    // state returns here.
    if (kept != m_keptStates.end() ? kept->second == image : list->GetItem(item) && item.GetImage() == image)
        return;
    // Ten scales change state with every frame of a transfer: their rows are drawn together,
    // every so often, and once more when it ends.
    if (m_transferState == 1) {
        // During a transfer the change is kept and the timer started once; further changes before
        // it fires only update the map.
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
    // Swapping the map out first means states arriving while rows are set land in a fresh map.
    m_stateTimer.Stop();
    std::map<int, int> kept;
    kept.swap(m_keptStates);
    if (m_scaleListPanel == nullptr)
        return;
    wxListCtrl* list = m_scaleListPanel->List();
    for (const auto& [row, image] : kept) {
        // Rows beyond a list rebuilt smaller are skipped.
        if (row >= list->GetItemCount())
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
    // Parses the second column of each checked row as an address, in row order, up to capacity;
    // unlike GetCheckedScaleIndices it does not skip rows that take no transfers.
    for (int i = 0; i < list->GetItemCount() && count < capacity; ++i)
        if (list->IsItemChecked(i))
            out[count++] = ParseIpAddress(ToCp949(list->GetItemText(i, 1)).c_str());
    return count;
}

int CLabelEditDlg::GetCheckedScaleIndices(int* out, int capacity) const
{
    // Network mode only; the indices are rows that are checked and take transfers, up to capacity.
    if (m_scaleListPanel == nullptr || m_netMode != 2)
        return 0;
    wxListCtrl* list = m_scaleListPanel->List();
    int count = 0;
    for (int row = 0; row < list->GetItemCount() && count < capacity; ++row)
        if (list->IsItemChecked(row) && !m_scaleListPanel->TakesNoTransfers(row))
            out[count++] = row;
    return count;
}

// ---- file commands ----

void CLabelEditDlg::NewLabelFormat()
{
    if (!m_ready)
        return;
    CLabelNameDlg& nameDlg = Made(m_nameDlg);
    nameDlg.SetNewLabel(true);
    // The new label starts as number 1, 60 wide and 40 high.
    nameDlg.SetValues(GlyphorText(IDS_DEFAULT_LABEL_NAME), "1", "60", "40");
    // The name is checked where the label will be saved.
    nameDlg.SetLabelFolder(m_settings.labelFolder);
    if (nameDlg.ShowModal() == wxID_OK) {
        m_labelName = nameDlg.Name();
        // The file lies in the label folder as the name plus ".lfm", made absolute.
        m_currentFile = ResolvePath(m_settings.labelFolder + "\\" + m_labelName + ".lfm");
        // atoi turns text that is not a number into 0.
        Model().NewLabel(m_labelName, std::atoi(nameDlg.Number().c_str()), std::atoi(nameDlg.Width().c_str()),
                         std::atoi(nameDlg.Height().c_str()));
        // The bars follow the new size before the canvas is shown and composed.
        UpdateCanvasScroll();
        m_canvas->ShowCanvas(true);
        m_canvas->Redraw(0);
        RefreshInfoPanel();
    }
    ReturnToSelectTool();
}

bool CLabelEditDlg::LoadIntoCanvas(const std::string& path, bool startup)
{
    // startup means called by OpenLastLabel: errors then go to a plain message box under the
    // last-label caption, and the path is not stored again.
    const CLabelFiles::Result read = Model().LoadLabelFile(path);
    if (!read.ok) {
        std::string text = GlyphorText(IDS_READ_FAILED);
        if (!read.message.empty())
            text += "\n" + read.message;
        if (startup)
            MessageBox(nullptr, text, GlyphorText(IDS_LAST_LABEL_CAPTION), MB_OK);
        else
            AfxMessageBox(text, MB_OK);
        return false;
    }
    m_currentFile = path;
    if (!startup)
        StoreLastLabel(path);
    UpdateCanvasScroll();
    m_canvas->ShowCanvas(true);
    // A nonzero argument composes the items in list order.
    m_canvas->Redraw(1);
    RefreshInfoPanel();
    return true;
}

void CLabelEditDlg::OpenLabelFormat()
{
    if (!m_ready)
        return;
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = "LFM";
    // The dialog opens in the label folder, showing "*.LFM" files.
    request.fileName = ResolvePath(m_settings.labelFolder) + "/*.LFM";
    request.filter = kLabelFilter;
    request.owner = &m_selfHwnd;
    std::string path;
    if (RunFileDialog(request, path))
        LoadIntoCanvas(path, false);
    ReturnToSelectTool();
}

void CLabelEditDlg::SaveLabelFormat(int ask)
{
    // ask 1 asks first and skips the "saved" notice; nothing is written without a shown canvas and
    // a current file, and m_modified clears only after a write that succeeded.
    if (ask && AfxMessageBox(GlyphorText(IDS_ASK_SAVE), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!m_canvas->IsShown() || m_currentFile.empty())
        return;
    const CLabelFiles::Result written = Model().WriteLabelFileTo(m_currentFile);
    if (!written.ok) {
        std::string text = GlyphorText(IDS_WRITE_FAILED);
        if (!written.message.empty())
            text += "\n" + written.message;
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    StoreLastLabel(m_currentFile);
    if (!ask)
        AfxMessageBox(GlyphorText(IDS_SAVED), MB_OK);
    m_modified = 0;
}

void CLabelEditDlg::SaveLabelFormatAs(int ask)
{
    if (ask && AfxMessageBox(GlyphorText(IDS_ASK_SAVE), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!m_canvas->IsShown())
        return;
    // A new name is welcome; the dialog asks before an existing file is replaced.
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "LFM";
    // Starts from the current file, or from the label folder when there is none.
    request.fileName = m_currentFile.empty() ? ResolvePath(m_settings.labelFolder) + "/*.LFM" : m_currentFile;
    request.filter = kLabelFilter;
    request.owner = &m_selfHwnd;
    std::string path;
    if (!RunFileDialog(request, path))
        return;
    const CLabelFiles::Result written = Model().WriteLabelFileTo(path);
    if (!written.ok) {
        std::string text = GlyphorText(IDS_WRITE_FAILED);
        if (!written.message.empty())
            text += "\n" + written.message;
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    StoreLastLabel(path);
    // The current file changes only after the write succeeded.
    m_currentFile = path;
    AfxMessageBox(GlyphorText(IDS_SAVED), MB_OK);
    m_modified = 0;
}

int CLabelEditDlg::DataCheckSave()
{
    // An unmodified label answers IDYES without asking; No and Cancel pass straight back.
    if (!m_modified)
        return IDYES;
    const int answer = MessageBox(nullptr, GlyphorText(IDS_SAVE_CHANGES), GlyphorText(IDS_SAVE_CAPTION),
                                  MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES) {
        SaveLabelFormat(0);
        // Beeps after any save attempt, failed or not.
        Beep(kBeepHz, 10);
        // A save that failed keeps the editor and its label.
        if (m_modified)
            return IDCANCEL;
    }
    return answer;
}

void CLabelEditDlg::StoreLastLabel(const std::string& path)
{
    // Stored as LAST_LABEL in [LABELEDITOR] of the settings file.
    WritePrivateProfileString("LABELEDITOR", "LAST_LABEL", path.c_str(), SettingsFile(m_programDir).c_str());
}

void CLabelEditDlg::OpenLastLabel()
{
    const std::string file = SettingsFile(m_programDir);
    char value[256] = {};
    GetPrivateProfileString("LABELEDITOR", "LAST_LABEL", "", value, sizeof value, file.c_str());
    // A blank LAST_LABEL does nothing.
    if (Trimmed(value).empty())
        return;
    std::string path = value;
    if (!IsFile(ResolvePath(path))) {
        char folder[512] = {};
        GetPrivateProfileString("PATH", "LABEL", "", folder, sizeof folder, file.c_str());
        // Strung together with no separators added: dir X, LABEL "\Label\" and value "a.lfm" give
        // "X\Label\a.lfm".
        path = m_programDir + folder + value;
    }
    path = ResolvePath(path);
    if (!IsFile(path)) {
        MessageBox(nullptr, GlyphorText(IDS_LAST_LABEL_MISSING), GlyphorText(IDS_LAST_LABEL_CAPTION), MB_OK);
        return;
    }
    LoadIntoCanvas(path, true);
}

void CLabelEditDlg::UploadLabels()
{
    // Shows the IDS_NO_UPLOAD message and does nothing else.
    AfxMessageBox(GlyphorText(IDS_NO_UPLOAD), MB_OK);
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
        AfxMessageBox(written.message.empty() ? GlyphorText(IDS_WRITE_FAILED) : written.message,
                      MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // Items go in index order into the label record.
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
        // Rows are gathered from last to first, each checked and taking transfers.
        for (int row = list->GetItemCount() - 1; row >= 0; --row)
            if (list->IsItemChecked(row) && !m_scaleListPanel->TakesNoTransfers(row))
                scales.push_back(row);
    } else if (m_netMode == 1) {
        scales.push_back(0);  // the port
    }
    // With no scale to send to the download ends quietly.
    if (scales.empty())
        return 0;

    // Prepare refuses a bad label number or picture number before anything is sent; each refusal
    // returns 0.
    switch (m_transfer->Prepare(record, labelNumber, scales, network, pictures)) {
    case CLabelTransfer::Refusal::None:
        break;
    case CLabelTransfer::Refusal::LabelNumber:
        AfxMessageBox(Format(IDS_LABEL_NUMBER_REFUSED, labelNumber), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    case CLabelTransfer::Refusal::PictureNumber: {
        // Finds the first nonzero picture number outside ScaleLabelMemory's range to name it, 0
        // when none is found.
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

    // The dialog learns where to post commands; its callback sends the first frame and shows
    // progress, and retryTick is handed to RunModal.
    m_transferDlg->SetHost(m_panel, m_commandMessage, network);
    m_transferDlg->SetText(GlyphorText(IDS_TRANSFER_SENDING));
    m_transferState = 1;
    // The weak reference tells whether the editor was destroyed during the modal loop; if so
    // nothing of it is touched.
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
    // State 9 makes OnScaleReply ignore replies and ShowNetStatus stop keeping states.
    m_transferState = 9;
    // Kept states are shown at once instead of waiting for the timer.
    ShowKeptStates();
    wxMilliSleep(500);
    NotifyHost(SCALE_ALL);
    return result;
}

void CLabelEditDlg::OnScaleReply(int scale, int letter, int code, int status)
{
    // Replies count only while a transfer runs.
    if (m_transferState != 1)
        return;
    m_transfer->OnReply(scale, letter, code, status);
    ShowTransferProgress();
}

void CLabelEditDlg::ShowTransferProgress()
{
    m_transferDlg->ShowProgress(m_transfer->Done(), m_transfer->Total());
}

void CLabelEditDlg::NotifyHost(int scale)
{
    // The host panel gets its local message with LOCAL_DONE and the scale, or SCALE_ALL after a
    // transfer; without a panel nothing is sent.
    if (m_panel != nullptr)
        SendMessage(m_panel, m_localMessage, static_cast<WPARAM>(LOCAL_DONE), scale);
}

// ---- tools ----

void CLabelEditDlg::OnToolCommand(int id)
{
    // Looks up the button's mode and sets it; right-column buttons (ids from IDC_TOOL_SELECT) only
    // set the mode, left-column ones act on the selection at once and go back to the select tool.
    const ToolButtonDef* def = std::find_if(std::begin(kToolButtons), std::end(kToolButtons),
                                            [id](const ToolButtonDef& d) { return d.id == id; });
    if (def == std::end(kToolButtons))
        return;
    CLabelCanvasModel& model = Model();
    model.SetToolMode(def->mode);
    if (id >= IDC_TOOL_SELECT)
        return;  // a tool: it acts on the next release
    const bool any = !model.Selection().empty();
    switch (def->mode) {
    case TOOL_SEND_TO_BACK:
        if (any) {
            model.SendToBack(0);
            m_canvas->Redraw(0);
        }
        break;
    case TOOL_BRING_TO_FRONT:
        if (any) {
            model.BringToFront(0);
            m_canvas->Redraw(0);
        }
        break;
    case TOOL_GROUP:
        // Only a grouping that returns 0 deselects and redraws.
        if (any && model.GroupSelection(0) == 0) {
            model.Deselect(1, 0, -1);
            m_canvas->Redraw(0);
        }
        break;
    case TOOL_UNGROUP:
        // Ungrouping does not redraw here.
        if (any)
            model.Ungroup(0, 0, -1);
        break;
    case TOOL_TEXT_ATTRIBUTES:
        if (any) {
            const auto& sel = model.Selection();
            const CLabelItem* item = sel.size() == 1 ? model.FindItem(sel[0]) : nullptr;
            CPrinterFontDlg& fontDlg = Made(m_fontDlg);
            // Only kinds 1 to 3 preset the font dialog, and only from a single selected item.
            if (item != nullptr && item->m_kind >= 1 && item->m_kind <= 3)
                fontDlg.SetPreset(item->GetPropertyInt("SingleByteFont"), item->GetPropertyInt("DoubleByteFont"),
                                     item->GetPropertyInt("MagnifyX"), item->GetPropertyInt("MagnifyY"));
            fontDlg.SetProgramDir(m_programDir);
            if (fontDlg.ShowModal() == wxID_OK) {
                model.ApplyToSelection(fontDlg.SingleByteFont(), fontDlg.DoubleByteFont(), fontDlg.MagnifyX(),
                                       fontDlg.MagnifyY(), 1);
                m_canvas->Redraw(0);
            }
        }
        break;
    case TOOL_DELETE:
        if (any) {
            model.DeleteItems(0, 0, -1);
            m_canvas->Redraw(0);
        }
        break;
    default:  // the text style buttons
        if (any) {
            // Modes 6 to 13 and TOOL_STRIKE_THROUGH land here and are passed on as they are.
            model.ToggleTextStyle(def->mode);
            m_canvas->Redraw(0);
        }
        break;
    }
    ReturnToSelectTool();
}

// ---- mouse ----

wxRect CLabelEditDlg::CanvasRectInDialog() const { return m_canvas->GetRect(); }

void CLabelEditDlg::OnMouse(wxMouseEvent& event, wxPoint offset)
{
    // Skip first so the toolkit still handles the event; nothing is done while no label is shown.
    event.Skip();
    if (!m_canvas->IsShown())
        return;
    const wxPoint p = event.GetPosition() + offset;
    const wxEventType type = event.GetEventType();
    wxWindow* source = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (type == wxEVT_LEFT_DOWN) {
        // Capture goes to the window that got the press, so its release comes back even outside
        // it.
        m_dragging = 1;
        if (source != nullptr && !source->HasCapture())
            source->CaptureMouse();
        OnCanvasLButtonDown(p.x, p.y);
    } else if (type == wxEVT_MOTION) {
        OnCanvasMouseMove(p.x, p.y);
        SetCanvasCursor(CursorCode(p.x, p.y));
    } else if (type == wxEVT_LEFT_UP) {
        if (source != nullptr && source->HasCapture())
            source->ReleaseMouse();
        // A release acts only after a press seen here; a lost capture has already cleared
        // m_dragging.
        if (m_dragging)
            OnCanvasLButtonUp(p.x, p.y);
        m_dragging = 0;
    } else if (type == wxEVT_LEFT_DCLICK) {
        OnLButtonDblClk(p.x, p.y);
    }
}

void CLabelEditDlg::OnCanvasLButtonDown(int x, int y)
{
    // The press point and whether it lay on the canvas are kept; new-item tools need the latter at
    // release.
    m_press = wxPoint(x, y);
    m_pressOnCanvas = CanvasRectInDialog().Contains(m_press);
    CLabelCanvasModel& model = Model();
    if (model.GetToolMode() != TOOL_SELECT)
        return;
    // In select mode the press is hit-tested in canvas coordinates.
    const int code = model.HitTest(x - kCanvasX, y - kCanvasY);
    if (code == HIT_NONE)
        m_canvas->ClearRubberBand();
    else if (code == HIT_MOVE || (code >= HIT_LEFT && code <= HIT_BOTTOM_LEFT))
        m_canvas->ClearOutlines();
    // A hit code above 1000 replaces the tool mode, so motion and release read the drag kind from
    // GetToolMode.
    if (code > 1000)
        model.SetToolMode(code);
}

void CLabelEditDlg::OnCanvasMouseMove(int x, int y)
{
    CLabelCanvasModel& model = Model();
    if (!m_dragging) {
        // Without a drag the readouts show the dot under the pointer: scroll 0 and pointer (100,
        // 50) give dot (19, 45).
        ShowObjectGeometry(model.ScrollX() + x - kDotX, model.ScrollY() + y - kDotY, 0, 0);
        return;
    }
    // While dragging, W and H show the offset from the press in pixels, negative when dragging up
    // or left.
    ShowObjectGeometry(-1, -1, x - m_press.x, y - m_press.y);
    // Feedback works in canvas coordinates: the dialog point less the canvas's place.
    const int x0 = m_press.x - kCanvasX, y0 = m_press.y - kCanvasY, x1 = x - kCanvasX, y1 = y - kCanvasY;
    const int mode = model.GetToolMode();
    if (mode == HIT_NONE)
        m_canvas->DrawRubberBand(x0, y0, x1, y1);
    else if (mode == HIT_MOVE)
        m_canvas->DrawMoveOutline(x0, y0, x1, y1);
    else if (mode >= HIT_LEFT && mode <= HIT_BOTTOM_LEFT)
        m_canvas->DrawResizeOutline(x0, y0, x1, y1, mode);
}

void CLabelEditDlg::OnCanvasLButtonUp(int x, int y)
{
    CLabelCanvasModel& model = Model();
    const int w = x - m_press.x, h = y - m_press.y;
    // The press becomes label dots, scroll plus dialog point less (kDotX, kDotY), and new items
    // are placed there.
    const int px = model.ScrollX() + m_press.x - kDotX, py = model.ScrollY() + m_press.y - kDotY;
    const wxString pxText = wxString::Format("%d", px), pyText = wxString::Format("%d", py);
    const wxString wText = wxString::Format("%d", w), hText = wxString::Format("%d", h);
    const int mode = model.GetToolMode();
    const int x0 = m_press.x - kCanvasX, y0 = m_press.y - kCanvasY, x1 = x - kCanvasX, y1 = y - kCanvasY;

    // Adds an item of kind and opens its dialog as a new item; the subkind applies to kind 3 only.
    auto newItem = [&](int kind, int subKind, wxDialog& dlg) {
        const int id = model.AddItem(kind);
        CLabelItem* item = model.FindItem(id);
        if (item == nullptr)
            return;
        if (kind == 3)
            item->m_subKind = subKind;
        int rc = wxID_CANCEL;
        // Dialogs built on the shared item base take the first branch; the graphic dialog has its
        // own.
        if (auto* itemDlg = dynamic_cast<CItemDlgBase*>(&dlg)) {
            itemDlg->SetNewItem(true);
            itemDlg->SetItem(item);
            rc = itemDlg->ShowModal();
        } else if (auto* graphic = dynamic_cast<CGraphicItemDlg*>(&dlg)) {
            graphic->SetNewItem(true);
            graphic->SetItem(item);
            rc = graphic->ShowModal();
        }
        if (rc == wxID_OK) {
            model.DrawItem(id, -1, 1);
            m_canvas->Redraw(0);
            MarkModified();
        } else {
            // Cancel leaves the label as it was before the press.
            model.DeleteItems(0, id, -1);
            m_canvas->Redraw(0);
        }
    };

    switch (mode) {
    case TOOL_NEW_BARCODE:
    case TOOL_NEW_GRAPHIC:
    case TOOL_NEW_FIELD_TEXT:
    case TOOL_NEW_FIELD_9:
    case TOOL_NEW_FIELD_10:
    case TOOL_NEW_FIELD_11:
    case TOOL_NEW_BOX:
    case TOOL_NEW_LINE:
        if (!m_pressOnCanvas)
            return;
        if (mode == TOOL_NEW_BARCODE) {
            Made(m_barcodeDlg).SetPageTexts(pxText, pyText, wxString(), hText);
            newItem(1, 0, Made(m_barcodeDlg));
        } else if (mode == TOOL_NEW_GRAPHIC) {
            Made(m_graphicDlg).SetPositionTexts(pxText, pyText);
            Made(m_graphicDlg).SetProgramDir(m_programDir);
            newItem(6, 0, Made(m_graphicDlg));
        } else if (mode == TOOL_NEW_BOX) {
            Made(m_boxDlg).SetPageTexts(pxText, pyText, wText, hText);
            newItem(5, 0, Made(m_boxDlg));
        } else if (mode == TOOL_NEW_LINE) {
            Made(m_lineDlg).SetPageTexts(pxText, pyText, wText, hText);
            newItem(4, 0, Made(m_lineDlg));
        } else {
            Made(m_textDlg).SetPageTexts(pxText, pyText, wText, hText);
            Made(m_textDlg).SetScaleSettings(m_settings.priceLength, m_settings.priceDecimals, m_settings.weightDecimals,
                                        m_settings.dateFormat);
            // All field tools share the text dialog and differ in subkind: 3, 9, 10 or 11.
            const int sub = mode == TOOL_NEW_FIELD_TEXT ? 3 : mode == TOOL_NEW_FIELD_9 ? 9
                                                          : mode == TOOL_NEW_FIELD_10  ? 10
                                                                                       : 11;
            newItem(3, sub, Made(m_textDlg));
        }
        break;
    case TOOL_NEW_FIXED_TEXT: {
        if (!m_pressOnCanvas)
            return;
        // A fixed text is placed at once, without a dialog.
        const int id = model.AddItem(2);
        if (CLabelItem* item = model.FindItem(id)) {
            item->SetPropertyInt("PosX", px);
            item->SetPropertyInt("PosY", py);
            model.DrawItem(id, -1, 1);
            m_canvas->Redraw(0);
            MarkModified();
        }
        break;
    }
    case HIT_NONE:
        model.FinishDrag(HIT_NONE, x0, y0, x1, y1);
        m_canvas->Redraw(0);
        break;
    case HIT_MOVE:
        // A move the model answers with 0 beeps, yet still counts as a change.
        if (model.FinishDrag(HIT_MOVE, x0, y0, x1, y1) == 0)
            Beep(kBeepHz, 100);
        m_canvas->Redraw(0);
        MarkModified();
        break;
    default:
        if (mode >= HIT_LEFT && mode <= HIT_BOTTOM_LEFT) {
            model.FinishDrag(mode, x0, y0, x1, y1);
            m_canvas->Redraw(0);
            MarkModified();
        }
        break;
    }
    EndMouseAction(x, y);
}

void CLabelEditDlg::EndMouseAction(int x, int y)
{
    RefreshInfoPanel();
    // Every finished mouse action rewrites the working label file, which the transfer later reads
    // pictures from.
    Model().WriteLabelFile();
    ReturnToSelectTool();
    // Over a movable item the move cursor comes back after the select tool is restored.
    if (Model().HitTest(x - kCanvasX, y - kCanvasY) == HIT_MOVE)
        SetCanvasCursor(HIT_MOVE);
}

int CLabelEditDlg::CursorCode(int x, int y) const
{
    const CLabelCanvasModel& model = m_canvas->Model();
    // During a drag, an in-place edit or another tool the cursor follows the mode; otherwise the
    // hit code under the pointer.
    if (m_dragging || m_inplace->IsShown() || model.GetToolMode() != TOOL_SELECT)
        return model.GetToolMode();
    return model.HitTest(x - kCanvasX, y - kCanvasY);
}

void CLabelEditDlg::SetCanvasCursor(int code)
{
    // Repeated codes are skipped so the cursor is not set on each motion; HIT_NO_ACTION keeps the
    // current cursor but is still recorded.
    if (code == m_lastCursorCode)
        return;
    m_lastCursorCode = code;
    wxStockCursor cursor = wxCURSOR_ARROW;
    switch (code) {
    case HIT_MOVE: cursor = wxCURSOR_SIZING; break;
    case HIT_LEFT: case HIT_RIGHT: cursor = wxCURSOR_SIZEWE; break;
    case HIT_TOP: case HIT_BOTTOM: cursor = wxCURSOR_SIZENS; break;
    case HIT_TOP_LEFT: case HIT_BOTTOM_RIGHT: cursor = wxCURSOR_SIZENWSE; break;
    case HIT_TOP_RIGHT: case HIT_BOTTOM_LEFT: cursor = wxCURSOR_SIZENESW; break;
    case HIT_NO_ACTION: return;
    default: break;
    }
    m_canvas->SetCursor(wxCursor(cursor));
}

void CLabelEditDlg::OnLButtonDblClk(int x, int y)
{
    // Nothing happens with more than one item selected.
    if (!m_ready || Model().Selection().size() > 1)
        return;
    // An index of 0 or more is an item and -1 the label itself; m_inplaceItem keeps it for
    // OnInplaceEditDone.
    const int index = Model().OnItemDoubleClick(x - kCanvasX, y - kCanvasY, 0);
    m_inplaceItem = index;
    if (EditSelectedObject(index))
        MarkModified();
}

int CLabelEditDlg::EditSelectedObject(int index)
{
    // Returns 1 when something changed and was redrawn, 0 otherwise.
    CLabelCanvasModel& model = Model();
    if (index >= 0) {
        CLabelItem* item = model.GetItem(index);
        if (item == nullptr)
            return 0;
        int rc = wxID_CANCEL;
        auto run = [&](CItemDlgBase& dlg) {
            dlg.SetNewItem(false);
            dlg.SetItem(item);
            rc = dlg.ShowModal();
        };
        switch (item->m_kind) {
        case 1: run(Made(m_barcodeDlg)); break;
        case 2:
            // A fixed text already shown in the in-place editor is not opened in the dialog too.
            if (m_inplace->IsShown())
                return 0;
            [[fallthrough]];
        case 3:
            Made(m_textDlg).SetScaleSettings(m_settings.priceLength, m_settings.priceDecimals, m_settings.weightDecimals,
                                        m_settings.dateFormat);
            run(Made(m_textDlg));
            break;
        case 4: run(Made(m_lineDlg)); break;
        case 5: run(Made(m_boxDlg)); break;
        case 6: {
            CGraphicItemDlg& graphicDlg = Made(m_graphicDlg);
            graphicDlg.SetNewItem(false);
            graphicDlg.SetItem(item);
            graphicDlg.SetProgramDir(m_programDir);
            rc = graphicDlg.ShowModal();
            break;
        }
        default: return 0;
        }
        // Cancel, or an item id of 0 after the dialog, counts as no change.
        if (rc != wxID_OK || item->m_itemId == 0)
            return 0;
        model.DrawItem(item->m_itemId, -1, 0);
        m_canvas->Redraw(0);
        return 1;
    }
    if (index != -1)
        return 0;

    // The label itself.
    std::string name;
    model.GetLabelProperty("LabelName", &name);
    const int number = model.GetLabelProperty("LabelNumber");
    // The old size is kept to spot a shrink and ask before it.
    const int oldWidth = model.GetLabelProperty("Width"), oldHeight = model.GetLabelProperty("Height");
    const std::string numberText = std::to_string(number);
    CLabelNameDlg& nameDlg = Made(m_nameDlg);
    nameDlg.SetNewLabel(false);
    nameDlg.SetLabelFolder(m_settings.labelFolder);
    nameDlg.SetValues(name, numberText, std::to_string(oldWidth), std::to_string(oldHeight));
    if (nameDlg.ShowModal() != wxID_OK)
        return 0;
    model.SetLabelPropertyString("LabelName", nameDlg.Name());
    // A number the user left alone stays exactly as the label had it.
    if (nameDlg.Number() != numberText)
        model.SetLabelPropertyInt("LabelNumber", std::atoi(nameDlg.Number().c_str()));
    std::string newName;
    model.GetLabelProperty("LabelName", &newName);
    // A new name or number is saved with the label like any other change.
    const bool renamed = newName != name || model.GetLabelProperty("LabelNumber") != number;
    const int width = std::atoi(nameDlg.Width().c_str()), height = std::atoi(nameDlg.Height().c_str());
    // Shrinking either side asks first; refusing keeps the old size, though a new name or number
    // still counts as a change.
    if ((width < oldWidth || height < oldHeight) &&
        AfxMessageBox(GlyphorText(IDS_ASK_SHRINK), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        RefreshInfoPanel();
        return renamed ? 1 : 0;
    }
    // Width and height are set even when unchanged.
    model.SetLabelPropertyInt("Width", width);
    model.SetLabelPropertyInt("Height", height);
    UpdateCanvasScroll();
    m_canvas->Redraw(0);
    RefreshInfoPanel();
    return 1;
}

// ---- keys ----

std::string CLabelEditDlg::KeyEventTypeText(int bits)
{
    std::string text;
    auto add = [&](const char* word) {
        if (!text.empty())
            text += ",";
        text += word;
    };
    if (bits & KeyEventService::KEY_DOWN)
        add("KEYDOWN");
    if (bits & KeyEventService::KEY_UP)
        add("KEYUP");
    if (bits & KeyEventService::KEY_REPEAT)
        add("KEYREPEAT");
    return text;
}

void CLabelEditDlg::OnKeyEvent(WPARAM wParam, LPARAM lParam)
{
    KeyEventService::Event event;
    // The key is taken as its character or as its name in angle brackets, then upper-cased; only
    // keys whose focus window's title is exactly "Morvane" are handled.
    KeyEventService::DecodeEvent(wParam, lParam, &event, -1);
    char title[256] = {};
    GetWindowText(event.focus, title, 256);
    std::string key;
    if (event.character != 0)
        key = std::string(1, event.character);
    else
        key = "<" + std::string(event.name, strnlen(event.name, sizeof event.name)) + ">";
    // Upper case makes names such as "<left>" match "<LEFT>".
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
    if (std::strcmp(title, "Morvane") != 0)
        return;
    const bool arrow = key == "<LEFT>" || key == "<RIGHT>" || key == "<UP>" || key == "<DOWN>";
    CLabelCanvasModel& model = Model();
    // The type must be exactly KEYDOWN or KEYREPEAT; combined bits give text such as
    // "KEYDOWN,KEYUP", which matches neither.
    const std::string type = KeyEventTypeText(event.events);
    if (type == "KEYDOWN") {
        if (arrow) {
            // A nudge the model answers with 0 beeps; the label is redrawn and marked changed
            // either way.
            if (model.NudgeSelection(key) == 0)
                Beep(kBeepHz, 100);
            m_canvas->Redraw(0);
            MarkModified();
        } else if (key == "<DELETE>" || key == "<DEL>" || key == "<NUM DEL>") {
            if (!model.Selection().empty()) {
                model.DeleteItems(0, 0, -1);
                m_canvas->Redraw(0);
                MarkModified();
            }
        } else if (key == "<TAB>") {
            // Tab moves the selection on to the next item.
            model.CycleSelection(1);
            m_canvas->Redraw(0);
            ReturnToSelectTool();
        } else if (key == "<ENTER>") {
            if (model.Selection().size() == 1 && EditSelectedObject(model.IndexOfItem(model.Selection()[0])))
                MarkModified();
        }
        // The info panel refreshes after every key down, handled or not.
        RefreshInfoPanel();
    } else if (type == "KEYREPEAT" && arrow) {
        // Repeated arrows move the selection without marking the label changed.
        if (model.NudgeSelection(key) == 0)
            Beep(kBeepHz, 100);
        m_canvas->Redraw(0);
    }
}

void CLabelEditDlg::OnInplaceEditDone()
{
    CLabelCanvasModel& model = Model();
    // m_inplaceItem is the index from the last double-click; only a fixed text (kind 2) takes the
    // editor's text, converted to code page 949.
    CLabelItem* item = m_inplaceItem >= 0 ? model.GetItem(m_inplaceItem) : nullptr;
    if (item != nullptr && item->m_kind == 2) {
        item->SetPropertyString("Text", ToCp949(m_inplace->GetValue()));
        model.DrawItem(item->m_itemId, -1, 0);
        m_canvas->Redraw(0);
    }
    // Reset so a later Enter has no item to change.
    m_inplaceItem = -1;
}

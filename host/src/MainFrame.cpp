/*
 * Builds the main document frame with three parts: menus from the edition's resource tables, a
 * tool bar built from kToolButtons whose last slot holds a panel chosen by the configured network
 * type, and a status bar whose lock-key panes a timer refreshes. The constructor only fills the
 * hooks that panels and plug-ins call, most of which pass through to the active CPelmoraCtrl view;
 * Init must follow to create the windows. kToolCommands maps tool commands to editor indices, both
 * to select an editor and to keep its button checked. Every close passes through OnClose, where
 * the editor's save check may veto it.
 */
#include "MainFrame.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "HostSettings.h"
#include "Panels.h"
#include "PelmoraCtrl.h"
#include "Pictures.h"
#include "Resources.h"
#include "common/ResString.h"
#include "platform/textconv.h"
#include "platform/ui.h"

namespace {

// Pairs a command id with the editor index handed to SelectEditor, for example ID_TOOL_ORIGIN
// selects editor 8; the indices are not in button order.
struct ToolCommand {
    int id;
    int editor;
};
// An id missing from this table gets -1 from EditorIndexOfCommand, which makes its button a plain
// button and its command a no-op.
const ToolCommand kToolCommands[] = {
    {ID_TOOL_PLU, 1},       {ID_TOOL_PADRIX, 2}, {ID_TOOL_LABEL, 3},      {ID_TOOL_INGREDIENT, 4},
    {ID_TOOL_ORIGIN, 8},    {ID_TOOL_CONFIG, 7}, {ID_TOOL_PARAMETERS, 9},
};

// Tool bar buttons in order; -1 is a separator, the index picks the picture.
struct ToolButton {
    int id;
    int picture;
};
// The picture index also picks the tooltip: {ID_TOOL_CONFIG, 10} shows image 10 and string
// IDS_TIP_FIRST + 10.
const ToolButton kToolButtons[] = {
    {ID_FILE_OPEN_PLUGIN, 0}, {ID_FILE_SAVE_PLUGIN, 1}, {-1, -1},
    {ID_TOOL_PLU, 2},         {ID_TOOL_PADRIX, 3},      {ID_TOOL_LABEL, 4},
    {ID_TOOL_INGREDIENT, 5},  {ID_TOOL_ORIGIN, 6},      {ID_TOOL_PARAMETERS, 7},
    {-1, -1},                 {ID_COMM_UPLOAD, 8},      {ID_COMM_DOWNLOAD, 9},
    {-1, -1},                 {ID_TOOL_CONFIG, 10},     {-1, -1},
};


// Order must match the widths array in CreateBars: the message pane stretches, each indicator pane
// is 40 pixels, and PANE_COUNT is the four of them.
enum { PANE_MESSAGE, PANE_CAP, PANE_NUM, PANE_SCRL, PANE_COUNT };
constexpr int INDICATOR_PERIOD_MS = 250;

// Adding the whole strip splits it into button-wide images, so image k is picture k of
// kToolButtons; the caller owns the returned list.
wxImageList* MakeImageList(ToolPictureForm form, bool korean)
{
    auto* list = new wxImageList(kToolButtonWidth, kToolButtonHeight, true, 14);
    list->Add(MakeToolbarStrip(form, korean), PictureMask());
    return list;
}

}  // namespace

// Linear search where the first match wins; -1 for any id not in kToolCommands.
int EditorIndexOfCommand(int commandId)
{
    for (const ToolCommand& t : kToolCommands)
        if (t.id == commandId)
            return t.editor;
    return -1;
}

// The three lists live as long as the tool bar and are deleted in its destructor.
CMainToolBar::CMainToolBar(wxWindow* parent, wxWindowID id, long style)
    : wxToolBar(parent, id, wxDefaultPosition, wxDefaultSize, style)
{
    const bool korean = Edition().korean;
    m_images[0] = MakeImageList(ToolPictureForm::Normal, korean);
    m_images[1] = MakeImageList(ToolPictureForm::Hot, korean);
    m_images[2] = MakeImageList(ToolPictureForm::Disabled, korean);
}

CMainToolBar::~CMainToolBar()
{
    for (wxImageList* list : m_images)
        delete list;
}

// All tool command ids share two handlers, which tell the buttons apart by event id through
// EditorIndexOfCommand.
wxBEGIN_EVENT_TABLE(CMainFrame, wxDocParentFrame)
    EVT_MENU(ID_TOOL_PLU, CMainFrame::OnToolCommand)
    EVT_MENU(ID_TOOL_PADRIX, CMainFrame::OnToolCommand)
    EVT_MENU(ID_TOOL_LABEL, CMainFrame::OnToolCommand)
    EVT_MENU(ID_TOOL_INGREDIENT, CMainFrame::OnToolCommand)
    EVT_MENU(ID_TOOL_ORIGIN, CMainFrame::OnToolCommand)
    EVT_MENU(ID_TOOL_CONFIG, CMainFrame::OnToolCommand)
    EVT_MENU(ID_TOOL_PARAMETERS, CMainFrame::OnToolCommand)
    EVT_UPDATE_UI(ID_TOOL_PLU, CMainFrame::OnUpdateToolCommand)
    EVT_UPDATE_UI(ID_TOOL_PADRIX, CMainFrame::OnUpdateToolCommand)
    EVT_UPDATE_UI(ID_TOOL_LABEL, CMainFrame::OnUpdateToolCommand)
    EVT_UPDATE_UI(ID_TOOL_INGREDIENT, CMainFrame::OnUpdateToolCommand)
    EVT_UPDATE_UI(ID_TOOL_ORIGIN, CMainFrame::OnUpdateToolCommand)
    EVT_UPDATE_UI(ID_TOOL_CONFIG, CMainFrame::OnUpdateToolCommand)
    EVT_UPDATE_UI(ID_TOOL_PARAMETERS, CMainFrame::OnUpdateToolCommand)
    EVT_MENU(ID_VIEW_TOOLBAR, CMainFrame::OnViewToolBar)
    EVT_MENU(ID_VIEW_STATUS_BAR, CMainFrame::OnViewStatusBar)
    EVT_UPDATE_UI(ID_VIEW_TOOLBAR, CMainFrame::OnUpdateViewToolBar)
    EVT_UPDATE_UI(ID_VIEW_STATUS_BAR, CMainFrame::OnUpdateViewStatusBar)
    EVT_MENU(wxID_ABOUT, CMainFrame::OnAbout)
    EVT_MENU(ID_APP_EXIT, CMainFrame::OnExit)
wxEND_EVENT_TABLE()

template <class... Args>
std::function<void(Args...)> CMainFrame::ToView(void (CPelmoraCtrl::*member)(Args...))
{
    // The view is looked up at each call, not at creation, so the hook follows whichever view is
    // active then and drops the call when there is none.
    return [this, member](Args... args) {
        if (CPelmoraCtrl* view = GetActiveView())
            (view->*member)(args...);
    };
}

// The hooks are set here, before Init creates the panels that call them.
CMainFrame::CMainFrame(wxDocManager* manager, const wxString& title)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(800, 640))
{
    // Rereads the settings on each call instead of returning the cached commType.
    readCommType = [this] { return GetCommType(); };
    showRestartNotice = [this] { ShowRestartNotice(); };
    forwardNetStatus = ToView(&CPelmoraCtrl::ForwardNetStatus);
    forwardCodeSetResult = ToView(&CPelmoraCtrl::ForwardCodeSetResult);
    forwardCodeWrite = ToView(&CPelmoraCtrl::ForwardCodeWrite);
    deleteOnScales = ToView(&CPelmoraCtrl::DeleteOnScales);
}

bool CMainFrame::Init()
{
    // Bound rather than in the table: the document frame's own close handler, which ends
    // the program, is bound too, and the handler bound last runs first.
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    CreateMenus();
    if (!CreateBars())
        return false;
    SetSize(wxSize(800, 640));  // size without moving
    // Not at every idle time: a transfer makes thousands of them a second.
    UpdateIndicators();
    m_indicatorTimer.SetOwner(this);
    // SetOwner routes the timer to the frame, and binding by timer id keeps other timer events
    // away from OnIndicatorTimer.
    Bind(wxEVT_TIMER, &CMainFrame::OnIndicatorTimer, this, m_indicatorTimer.GetId());
    m_indicatorTimer.Start(INDICATOR_PERIOD_MS);
    return true;
}

int CMainFrame::ReadIniInt(const char* section, const char* key, int defaultValue)
{
    return ::ReadIniInt(m_settingsTail.c_str(), section, key, defaultValue);
}

bool CMainFrame::WriteIniInt(const char* section, const char* key, int value)
{
    return ::WriteIniInt(m_settingsTail.c_str(), section, key, value);
}

// Any nonzero value is folded by parity: 3 gives 2 (network), 4 gives 1 (serial), and -1 gives 2
// because -1 % 2 is -1.
int CMainFrame::GetCommType()
{
    const int type = ReadIniInt("COMMUNICATION", "Network Type", 0);
    if (type == 0)
        return 0;
    return (type % 2 != 0) ? 2 : 1;
}

void CMainFrame::CreateMenus()
{
    const EditionResources& res = Edition();
    auto* bar = new wxMenuBar;
    for (size_t m = 0; m < res.menuCount; ++m) {
        const MenuDef& def = res.menus[m];
        auto* menu = new wxMenu;
        for (size_t i = 0; i < def.count; ++i) {
            const MenuItemDef& item = def.items[i];
            if (item.id == ID_MENU_SEPARATOR) {
                menu->AppendSeparator();
                continue;
            }
            int id = item.id;
            // Remapped to the stock id so the event table's wxID_ABOUT entry reaches OnAbout.
            if (id == ID_APP_ABOUT)
                id = wxID_ABOUT;
            // Check marks on these items come from the UPDATE_UI handlers, not from clicks.
            if (item.check)
                menu->AppendCheckItem(id, FromUtf8(item.text));
            else
                menu->Append(id, FromUtf8(item.text));
        }
        bar->Append(menu, FromUtf8(def.title));
    }
    SetMenuBar(bar);
}

bool CMainFrame::CreateBars()
{
    m_toolBar = new CMainToolBar(this, wxID_ANY, wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER);
    m_toolBar->SetToolBitmapSize(wxSize(kToolButtonWidth, kToolButtonHeight));
    // The hot list (form 1) is built but not used when adding tools.
    const wxImageList* normal = m_toolBar->Images(0);
    const wxImageList* disabled = m_toolBar->Images(2);
    for (size_t i = 0; i < sizeof kToolButtons / sizeof kToolButtons[0]; ++i) {
        const ToolButton& b = kToolButtons[i];
        if (b.id < 0) {
            m_toolBar->AddSeparator();
            continue;
        }
        // An editor's button stays pressed while that editor is current.
        const wxItemKind kind = EditorIndexOfCommand(b.id) >= 0 ? wxITEM_CHECK : wxITEM_NORMAL;
        const wxString tip = FromUtf8(LoadResString(IDS_TIP_FIRST + static_cast<unsigned>(b.picture)));
        // The tip is used for both short and long help, so hovering also puts it in the status
        // bar.
        m_toolBar->AddTool(b.id, wxString(), normal->GetBitmap(b.picture), disabled->GetBitmap(b.picture), kind, tip,
                           tip);
    }
    SetToolBar(m_toolBar);

    // A failure here makes Init return false.
    wxStatusBar* status = CreateStatusBar(PANE_COUNT);
    if (status == nullptr)
        return false;
    const int widths[PANE_COUNT] = {-1, 40, 40, 40};
    status->SetStatusWidths(PANE_COUNT, widths);
    std::string ready;
    LoadResString(&ready, IDS_READY);
    SetStatusText(FromUtf8(ready), PANE_MESSAGE);

    // Read once; it decides which panel the frame keeps for its lifetime, and later GetCommType
    // calls do not change it.
    commType = GetCommType();
    CreateCommPanel();
    // Realize comes last so the panel control added by CreateCommPanel is laid out with the
    // buttons.
    m_toolBar->Realize();
    return true;
}

void CMainFrame::CreateCommPanel()
{
    // The tool bar's last slot, 120 pixels wide, holds the panel.
    wxControl* panel = nullptr;
    if (commType == 1) {
        panel = serialPanel = new CSerialPanel(m_toolBar);
        // Only the serial and network panels set commPanel; with the logo panel it is left as it
        // was.
        commPanel = serialPanel->GetSafeHwnd();
    } else if (commType == 2) {
        panel = netPanel = new CNetPanel(m_toolBar);
        commPanel = netPanel->GetSafeHwnd();
    } else {
        panel = m_logoPanel = new CLogoPanel(m_toolBar);
    }
    // Width is forced to 120, while the height is kept from the panel's own size.
    panel->SetMinSize(wxSize(120, panel->GetSize().y));
    m_toolBar->AddControl(panel);
}

// Returns whichever panel CreateCommPanel made, or nullptr before it has run.
wxWindow* CMainFrame::CommPanelWindow() const
{
    if (serialPanel != nullptr)
        return serialPanel;
    if (netPanel != nullptr)
        return netPanel;
    return m_logoPanel;
}

CPelmoraCtrl* CMainFrame::GetActiveView() const
{
    wxDocManager* manager = GetDocumentManager();
    if (manager == nullptr)
        return nullptr;
    // Views of another type cast to nullptr, which every caller treats as no view.
    return dynamic_cast<CPelmoraCtrl*>(manager->GetAnyUsableView());
}

void CMainFrame::ShowRestartNotice()
{
    std::string text;
    LoadResString(&text, IDS_RESTART_NOTICE);
    AfxMessageBox(text, MB_OK);
}

void CMainFrame::OnToolCommand(wxCommandEvent& event)
{
    // Does nothing without a view or for an id with no editor.
    const int index = EditorIndexOfCommand(event.GetId());
    if (CPelmoraCtrl* view = GetActiveView(); view != nullptr && index >= 0)
        view->SelectEditor(index);
}

void CMainFrame::OnUpdateToolCommand(wxUpdateUIEvent& event)
{
    CPelmoraCtrl* view = GetActiveView();
    // Buttons stay enabled without a view; they are simply unchecked then.
    event.Enable(true);
    event.Check(view != nullptr && view->CurrentEditor() == EditorIndexOfCommand(event.GetId()));
}

void CMainFrame::OnViewToolBar(wxCommandEvent&)
{
    // The size event relays out the frame so the client area takes or gives up the bar's space.
    m_toolBar->Show(!m_toolBar->IsShown());
    SendSizeEvent();
}

void CMainFrame::OnViewStatusBar(wxCommandEvent&)
{
    if (wxStatusBar* status = GetStatusBar()) {
        status->Show(!status->IsShown());
        SendSizeEvent();
    }
}

void CMainFrame::OnUpdateViewToolBar(wxUpdateUIEvent& event) { event.Check(m_toolBar->IsShown()); }

void CMainFrame::OnUpdateViewStatusBar(wxUpdateUIEvent& event)
{
    event.Check(GetStatusBar() != nullptr && GetStatusBar()->IsShown());
}

void CMainFrame::OnAbout(wxCommandEvent&)
{
    CAboutDlg dlg(this);
    dlg.ShowModal();
}

void CMainFrame::OnExit(wxCommandEvent&) { Close(); }

void CMainFrame::OnClose(wxCloseEvent& event)
{
    // Every road out passes here: the editor may keep its unsaved data (and the program).
    CPelmoraCtrl* view = GetActiveView();
    // A result of 2 from DataCheckSave keeps the frame open; any other result, or no view or hook,
    // lets it close.
    PFN_IntVoid checkSave = view != nullptr ? view->Functions().DataCheckSave : nullptr;
    // A close that cannot be vetoed skips the check entirely.
    if (event.CanVeto() && checkSave != nullptr && checkSave() == 2) {
        event.Veto();
        return;
    }
    // Skip hands the event on to the document frame's own close handler, which ends the program.
    event.Skip();
}

void CMainFrame::OnIndicatorTimer(wxTimerEvent&) { UpdateIndicators(); }

// Each pane is rewritten only when its text differs, so most ticks change nothing on screen.
void CMainFrame::UpdateIndicators()
{
    wxStatusBar* status = GetStatusBar();
    if (status == nullptr)
        return;
    const struct {
        int pane;
        wxKeyCode key;
        const char* text;
    } indicators[] = {{PANE_CAP, WXK_CAPITAL, "CAP"}, {PANE_NUM, WXK_NUMLOCK, "NUM"}, {PANE_SCRL, WXK_SCROLL, "SCRL"}};
    for (const auto& ind : indicators) {
        // A key that is off leaves its pane blank.
        const wxString want = wxGetKeyState(ind.key) ? wxString(ind.text) : wxString();
        if (status->GetStatusText(ind.pane) != want)
            status->SetStatusText(want, ind.pane);
    }
}

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, 100, FromUtf8(Edition().aboutCaption))
{
    const EditionResources& res = Edition();
    SetFont(wxFont(wxFontInfo(9).FaceName(FromUtf8(res.dialogFont))));
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, FromUtf8(res.aboutGroup));
    box->Add(new wxStaticBitmap(box->GetStaticBox(), wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION)), 0,
             wxALL, 8);
    std::string text = res.aboutText;
    // Each CRLF becomes LF, for example "A\r\nB" becomes "A\nB"; the search restarts from the
    // front until none remain.
    for (size_t p; (p = text.find("\r\n")) != std::string::npos;)
        text.replace(p, 2, 1, '\n');
    box->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, FromUtf8(text)), 1, wxALL, 8);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(box, 1, wxEXPAND | wxALL, 8);
    // The wxID_OK button ends ShowModal without a handler of its own.
    top->Add(new wxButton(this, wxID_OK, FromUtf8(res.aboutOk)), 0, wxALIGN_RIGHT | wxALL, 8);
    // The dialog is sized to fit the sizer's content.
    SetSizerAndFit(top);
}

#include "MainFrame.h"

#include <memory>

#include <wx/accel.h>
#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/statusbr.h>

#include "Controls.h"
#include "ExcelDialogs.h"
#include "PelmoraApp.h"
#include "Pictures.h"
#include "Resources.h"
#include "Views.h"
#include "common/ResString.h"
#include "platform/textconv.h"
#include "platform/ui.h"

namespace pelmora {

namespace {

enum { PANE_MESSAGE, PANE_REC, PANE_NUM, PANE_SCRL, PANE_COUNT };

// Commands whose work belongs to parts of the program not built yet: shown disabled.
const int kDisabledCommands[] = {
    ID_EDIT_UNDO, ID_TOOL_UNUSED,
};

}  // namespace

CMainFrame::CMainFrame()
    : wxFrame(nullptr, wxID_ANY, "Pelmora", wxDefaultPosition, wxSize(830, 620))
{
}

bool CMainFrame::Init()
{
    SetIcon(wxIcon());
    CreateMenus();
    if (!CreateBars())
        return false;
    CreateClient();

    Bind(wxEVT_MENU, &CMainFrame::OnSavePlu, this, ID_FILE_PLU_SAVE);
    Bind(wxEVT_MENU, &CMainFrame::OnEditMode, this, ID_GENERAL_EDIT_PLU);
    Bind(wxEVT_MENU, &CMainFrame::OnEditMode, this, ID_GENERAL_EDIT_INGREDIENT);
    Bind(wxEVT_MENU, &CMainFrame::OnCheckAll, this, ID_EDIT_CHECK_ALL);
    Bind(wxEVT_MENU, &CMainFrame::OnCheckAll, this, ID_EDIT_UNCHECK_ALL);
    for (int id : {ID_EDIT_ROW_ADD, ID_EDIT_ROW_DELETE, ID_EDIT_ROW_CLEAR})
        Bind(wxEVT_MENU, &CMainFrame::OnRowCommand, this, id);
    // The grid editor answers New, Open, Save, Save As and Print with nothing.
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_PRINT})
        Bind(wxEVT_MENU, &CMainFrame::OnNothing, this, id);
    Bind(wxEVT_MENU, &CMainFrame::OnClipboard, this, ID_EDIT_CUT);
    Bind(wxEVT_MENU, &CMainFrame::OnClipboard, this, ID_EDIT_COPY);
    Bind(wxEVT_MENU, &CMainFrame::OnClipboard, this, ID_EDIT_PASTE);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateClipboard, this, ID_EDIT_CUT);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateClipboard, this, ID_EDIT_COPY);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateClipboard, this, ID_EDIT_PASTE);
    Bind(wxEVT_MENU, &CMainFrame::OnPane, this, ID_NEXT_PANE);
    Bind(wxEVT_MENU, &CMainFrame::OnPane, this, ID_PREV_PANE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_link->Upload(); }, ID_FILE_PLU_UPLOAD);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_link->Download(); }, ID_FILE_PLU_DOWNLOAD);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ExportExcel(m_pluEdit); }, ID_FILE_EXPORT_EXCEL);
    Bind(wxEVT_MENU, &CMainFrame::OnImportExcel, this, ID_FILE_IMPORT_EXCEL);
    Bind(wxEVT_MENU, &CMainFrame::OnAbout, this, ID_APP_ABOUT);
    Bind(wxEVT_MENU, &CMainFrame::OnExit, this, ID_APP_EXIT);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    for (int id : kDisabledCommands)
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnDisabled, this, id);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
    return true;
}

void CMainFrame::CreateMenus()
{
    auto* bar = new wxMenuBar;
    for (std::size_t m = 0; m < kMenuCount; ++m) {
        const MenuDef& def = kMenus[m];
        auto* menu = new wxMenu;
        for (std::size_t i = 0; i < def.count; ++i) {
            if (def.items[i].id == 0)
                menu->AppendSeparator();
            else
                menu->Append(def.items[i].id, FromUtf8(def.items[i].text));
        }
        bar->Append(menu, FromUtf8(def.title));
    }
    SetMenuBar(bar);

    std::vector<wxAcceleratorEntry> entries;
    for (std::size_t i = 0; i < kAccelCount; ++i)
        entries.emplace_back(kAccels[i].flags, kAccels[i].key, kAccels[i].id);
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

bool CMainFrame::CreateBars()
{
    wxToolBar* tools = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER);
    if (tools == nullptr)
        return false;
    tools->SetToolBitmapSize(wxSize(kToolPictureSize, kToolPictureSize));
    for (std::size_t i = 0; i < kToolCount; ++i) {
        if (kTools[i].id == 0) {
            tools->AddSeparator();
            continue;
        }
        const wxString tip = FromUtf8(kTools[i].tip);
        tools->AddTool(kTools[i].id, wxString(), MakeToolPicture(kTools[i].id), tip);
    }
    tools->Realize();

    wxStatusBar* status = CreateStatusBar(PANE_COUNT);
    if (status == nullptr)
        return false;
    const int widths[PANE_COUNT] = {-1, 40, 40, 40};
    status->SetStatusWidths(PANE_COUNT, widths);
    SetStatusText(FromUtf8(LoadResString(IDS_READY)), PANE_MESSAGE);
    return true;
}

void CMainFrame::CreateClient()
{
    m_settings = LoadCommConfig(ProgramFolder());

    m_outer = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE);
    m_left = new wxSplitterWindow(m_outer, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE);
    m_right = new wxSplitterWindow(m_outer, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE);
    for (wxSplitterWindow* s : {m_outer, m_left, m_right})
        s->SetMinimumPaneSize(1);

    m_filter = new Cplu_edit_left(m_left);
    m_link = new Cscale_edit_left(m_left, m_settings);
    m_left->SplitHorizontally(m_filter, m_link, 150);
    m_pluEdit = new Cplu_edit(m_right, GetStatusBar(), m_filter);
    m_report = new Cplu_report(m_right, GetStatusBar());
    m_right->SplitHorizontally(m_pluEdit, m_report, 470);
    m_link->Attach(m_pluEdit, m_report, GetStatusBar());
    m_outer->SplitVertically(m_left, m_right, 145);
    // The panes keep their sizes when the window grows; the grids take what is added.
    m_outer->SetSashGravity(0.0);
    m_left->SetSashGravity(0.0);
    m_right->SetSashGravity(1.0);

    SetSize(wxSize(830, 620));  // size without moving
    PlaceReportPane();
    m_pluEdit->SetFocus();
}

// With 470 for the grid editor the report showed one row at this toolkit's sizes: once the
// right pane has its first real height, the report takes its header and kReportRows rows, and
// the grid editor the rest (and what the window gains later).
void CMainFrame::PlaceReportPane()
{
    wxGrid* report = m_report->Grid();
    // The line of dropped sale frames sits under the report's grid (see Cplu_report::OnSize).
    const int droppedLine = m_report->DroppedLine()->GetBestSize().GetHeight() + 4;
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, report);
    const int lower = report->GetColLabelSize() + kReportRows * report->GetDefaultRowSize() + scrollBar +
                      2 * m_right->GetSashSize() + droppedLine;
    // Squeezed under its header, a row or two and its scroll bar, a grid is given less than
    // the toolkit's scroll bars need: neither pane gets smaller, wherever the sash is put.
    m_right->SetMinimumPaneSize(report->GetColLabelSize() + 2 * report->GetDefaultRowSize() + scrollBar + droppedLine);
    auto placed = std::make_shared<bool>(false);
    m_right->Bind(wxEVT_SIZE, [this, lower, placed](wxSizeEvent& event) {
        event.Skip();
        // The splitter moves its sash for the new size first; the report's height is set after.
        if (!*placed && m_right->GetClientSize().y >= 2 * lower) {
            *placed = true;
            CallAfter([this, lower] { m_right->SetSashPosition(m_right->GetClientSize().y - lower); });
        }
    });
}

void CMainFrame::OnSavePlu(wxCommandEvent&)
{
    if (!m_pluEdit->CommitOpenEdits())
        return;
    // A failed write is said where the user looks; the file stays as it was.
    if (!m_pluEdit->SavePluFile())
        SetStatusText(wxString::Format(FromUtf8(PelmoraText(IDS_FILE_WRITE_FAILED)), "Pelmora.txt"), PANE_MESSAGE);
}

void CMainFrame::OnEditMode(wxCommandEvent& event)
{
    m_pluEdit->ShowEditMode(event.GetId() == ID_GENERAL_EDIT_INGREDIENT ? 1 : 0);
}

void CMainFrame::OnCheckAll(wxCommandEvent& event) { m_pluEdit->CheckAll(event.GetId() == ID_EDIT_CHECK_ALL); }

void CMainFrame::OnRowCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_EDIT_ROW_ADD: m_pluEdit->InsertRow(); break;
    case ID_EDIT_ROW_DELETE: m_pluEdit->DeleteRow(); break;
    case ID_EDIT_ROW_CLEAR: m_pluEdit->ClearRow(); break;
    default: break;
    }
}

void CMainFrame::OnClipboard(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_EDIT_CUT: m_pluEdit->Cut(); break;
    case ID_EDIT_COPY: m_pluEdit->Copy(); break;
    case ID_EDIT_PASTE: m_pluEdit->Paste(); break;
    default: break;
    }
}

void CMainFrame::OnUpdateClipboard(wxUpdateUIEvent& event)
{
    if (event.GetId() != ID_EDIT_PASTE) {
        event.Enable(m_pluEdit->HasSelection());
        return;
    }
    bool text = false;
    if (wxTheClipboard->Open()) {
        text = wxTheClipboard->IsSupported(wxDF_UNICODETEXT);
        wxTheClipboard->Close();
    }
    event.Enable(text);
}

void CMainFrame::OnPane(wxCommandEvent& event)
{
    wxWindow* panes[] = {m_filter, m_link, m_pluEdit, m_report};
    int current = 2;
    for (int i = 0; i < 4; ++i) {
        wxWindow* focus = FindFocus();
        for (wxWindow* w = focus; w != nullptr; w = w->GetParent())
            if (w == panes[i])
                current = i;
    }
    const int step = event.GetId() == ID_NEXT_PANE ? 1 : 3;
    panes[(current + step) % 4]->SetFocus();
}

void CMainFrame::OnImportExcel(wxCommandEvent&)
{
    // The grid shown decides which table is filled.
    if (m_pluEdit->GetEditMode() == 0) {
        CPluImportDlg dlg(this, m_pluEdit);
        dlg.ShowModal();
    } else {
        CIngredientImportDlg dlg(this, m_pluEdit);
        dlg.ShowModal();
    }
}

void CMainFrame::OnAbout(wxCommandEvent&)
{
    CAboutDlg dlg(this);
    dlg.ShowModal();
}

void CMainFrame::OnExit(wxCommandEvent&) { Close(); }

void CMainFrame::OnClose(wxCloseEvent& event)
{
    // Every road out (Exit, the close button) asks before unsaved rows go.
    if (event.CanVeto() && !m_closeAnswered && !AskSaveBeforeClose()) {
        event.Veto();
        return;
    }
    // A download finishes the row on the line before the window goes.
    if (m_link != nullptr && !m_link->ReadyToClose(event.CanVeto())) {
        m_closeAnswered = true;
        event.Veto();
        return;
    }
    event.Skip();
}

bool CMainFrame::AskSaveBeforeClose()
{
    if (!m_pluEdit->MayReplacePluRows())
        return false;
    // The ingredient texts have no file to be saved to: the user decides whether they go.
    if (m_pluEdit->IngredientsHoldText() &&
        AfxMessageBox(PelmoraText(IDS_ASK_DROP_INGREDIENTS), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return false;
    return true;
}

void CMainFrame::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    UpdateIndicators();
}

void CMainFrame::UpdateIndicators()
{
    wxStatusBar* status = GetStatusBar();
    if (status == nullptr)
        return;
    const struct {
        int pane;
        wxKeyCode key;
        unsigned text;
    } indicators[] = {{PANE_NUM, WXK_NUMLOCK, IDS_INDICATOR_NUM}, {PANE_SCRL, WXK_SCROLL, IDS_INDICATOR_SCRL}};
    for (const auto& ind : indicators) {
        const wxString want = wxGetKeyState(ind.key) ? FromUtf8(LoadResString(ind.text)) : wxString();
        if (status->GetStatusText(ind.pane) != want)
            status->SetStatusText(want, ind.pane);
    }
}

}  // namespace pelmora

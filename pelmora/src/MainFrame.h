// Pelmora's main window: menus, toolbar, accelerators, status bar and the four panes.
#pragma once

#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>

#include "pelmora/model/CommSettings.h"

namespace pelmora {

class Cplu_edit;
class Cplu_edit_left;
class Cplu_report;
class Cscale_edit_left;

class CMainFrame : public wxFrame {
public:
    CMainFrame();
    // Menus, bars, settings and panes; false when one of them fails.
    bool Init();

    Cplu_edit* PluEdit() const { return m_pluEdit; }
    Cplu_edit_left* FilterPanel() const { return m_filter; }
    Cscale_edit_left* LinkPanel() const { return m_link; }
    Cplu_report* Report() const { return m_report; }
    wxSplitterWindow* OuterSplitter() const { return m_outer; }
    wxSplitterWindow* LeftSplitter() const { return m_left; }
    wxSplitterWindow* RightSplitter() const { return m_right; }
    const CommSettings& Settings() const { return m_settings; }

private:
    void CreateMenus();
    bool CreateBars();
    void CreateClient();
    void PlaceReportPane();
    // The sale rows the report shows at the default size.
    static constexpr int kReportRows = 5;
    void UpdateIndicators();

    void OnSavePlu(wxCommandEvent&);
    void OnEditMode(wxCommandEvent& event);
    void OnCheckAll(wxCommandEvent& event);
    void OnRowCommand(wxCommandEvent& event);
    void OnClipboard(wxCommandEvent& event);
    void OnUpdateClipboard(wxUpdateUIEvent& event);
    void OnNothing(wxCommandEvent&) {}
    void OnPane(wxCommandEvent& event);
    void OnImportExcel(wxCommandEvent&);
    void OnAbout(wxCommandEvent&);
    void OnExit(wxCommandEvent&);
    void OnDisabled(wxUpdateUIEvent& event) { event.Enable(false); }
    void OnIdle(wxIdleEvent& event);
    void OnClose(wxCloseEvent& event);
    // Before the window goes: false when the user chose to stay (or a save failed).
    bool AskSaveBeforeClose();

    CommSettings m_settings;
    wxSplitterWindow* m_outer = nullptr;
    wxSplitterWindow* m_left = nullptr;
    wxSplitterWindow* m_right = nullptr;
    Cplu_edit_left* m_filter = nullptr;
    Cscale_edit_left* m_link = nullptr;
    Cplu_edit* m_pluEdit = nullptr;
    Cplu_report* m_report = nullptr;
    bool m_closeAnswered = false;  // the question was answered; a download's end closes again
};

}  // namespace pelmora

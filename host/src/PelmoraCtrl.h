// The host's only view: it loads one editor plug-in at a time, binds its
// entry points, forwards the File and Communication commands to it and runs
// the flows that start a transfer.
#pragma once

#include <string>
#include <vector>

#include <wx/docview.h>
#include <wx/weakref.h>

#include "common/PluginApi.h"
#include "platform/library.h"

class CNetPanel;
class CSerialPanel;

// What the view needs of the frame that holds it. The frame derives from it and fills it in as
// it makes its communication panel, so the view needs not the frame's header.
struct EditorHost {
    // As read when the frame was made: 0 none, 1 serial, 2 network.
    int commType = 0;
    // The window plug-ins send their events to: the serial panel for type 1, the network
    // panel otherwise; none when the frame made neither.
    HWND commPanel = nullptr;
    CNetPanel* netPanel = nullptr;
    CSerialPanel* serialPanel = nullptr;
    // Reserved for the plug-in's LocalParameter.
    int localParameter = 0;
};

// The entry points bound by name from the loaded plug-in.
struct PluginFunctionTable {
    PFN_SetWindow SetWindow = nullptr;
    PFN_SetRoot SetRoot = nullptr;
    PFN_Void PLUImport = nullptr;
    PFN_Void PLUImport_Vk1000 = nullptr;
    PFN_Void PLUExport = nullptr;
    PFN_Void CodeInit = nullptr;
    PFN_Void CodeExit = nullptr;
    PFN_Void CodeSize = nullptr;
    PFN_Void Upload = nullptr;
    PFN_Void Download = nullptr;
    PFN_Void Delete = nullptr;
    PFN_Void DataSave = nullptr;
    PFN_Void DataSaveAs = nullptr;
    PFN_Void DataOpen = nullptr;
    PFN_Void DataNew = nullptr;
    PFN_IntVoid DataConfirmSave = nullptr;
    PFN_IntVoid DataCheckSave = nullptr;
    PFN_SetNetStatus SetNetStatus = nullptr;
    PFN_SetNetList SetNetList = nullptr;
    PFN_SetCommandEvent SetCommandEvent = nullptr;
    PFN_CodeSetResult CodeSetResult = nullptr;
    PFN_CodeWrite CodeWrite = nullptr;
    PFN_SetLocalEvent SetLocalEvent = nullptr;
    PFN_LocalParameter LocalParameter = nullptr;
    PFN_GetLocalIP GetLocalIP = nullptr;
    // Optional: names the checked scales by list index, where addresses may be shared.
    PFN_GetCheckedScales GetCheckedScales = nullptr;
    // Optional: the scales whose last transfer failed, read from one editor and given to the next.
    PFN_GetFailedScales GetFailedScales = nullptr;
    PFN_SetFailedScales SetFailedScales = nullptr;
};

// Base names of the editors, by index.
extern const char* const kEditorBaseNames[10];

class CPelmoraCtrl : public wxView {
public:
    CPelmoraCtrl();
    ~CPelmoraCtrl() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC*) override {}
    bool OnClose(bool deleteWindow) override;

    void SelectEditor(int index);
    void DownloadFromScales();
    void UploadToScales();
    void DeleteOnScales();

    void ForwardNetStatus(int index, ScaleEntry entry);
    void ForwardCodeSetResult(int scale, char letter, int code, int status);
    void ForwardCodeWrite(int scale, char letter, int value, int tag, const void* data, int length);

    int ReadIniInt(const char* section, const char* key, int defaultValue);
    bool WriteIniInt(const char* section, const char* key, int value);

    int CurrentEditor() const { return m_currentEditor; }
    const PluginFunctionTable& Functions() const { return m_functions; }
    HWND GetSafeHwnd() { return &m_hwnd; }
    wxWindow* FormWindow() const { return m_form.get(); }

private:
    EditorHost* Frame() const;
    void BindEntryPoints();
    void RunTransferFlow(PFN_Void entryPoint);

    // File commands, forwarded when bound.
    void OnFileNew(wxCommandEvent&);
    void OnFileOpen(wxCommandEvent&);
    void OnFileSave(wxCommandEvent&);
    void OnFileSaveAs(wxCommandEvent&);
    void OnImportExcel(wxCommandEvent&);
    void OnExportExcel(wxCommandEvent&);
    void OnImportVk1000(wxCommandEvent&);
    void OnUpload(wxCommandEvent&);
    void OnDownload(wxCommandEvent&);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnFormSize(wxSizeEvent& event);

    int m_currentEditor = 0;
    int m_firstSelection = 1;
    std::string m_settingsTail = "\\Config\\Morvane.ini";
    HMODULE m_library = nullptr;
    PluginFunctionTable m_functions;
    // What the editor that went last said had failed; the next editor shows it.
    std::vector<int> m_failedScales;

    wxWeakRef<wxWindow> m_form;
    HWND__ m_hwnd{};

    wxDECLARE_DYNAMIC_CLASS(CPelmoraCtrl);
    wxDECLARE_EVENT_TABLE();
};

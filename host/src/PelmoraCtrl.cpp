#include "PelmoraCtrl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <wx/app.h>
#include <wx/panel.h>

#include "HostSettings.h"
#include "NetPanel.h"
#include "Resources.h"
#include "SerialPanel.h"
#include "platform/ui.h"

const char* const kEditorBaseNames[10] = {
    "", "Itemora", "Padrix", "Glyphor", "Dazuzuz", "upload", "download", "Vovaduz", "Vazadi", "Tunavo",
};

wxIMPLEMENT_DYNAMIC_CLASS(CPelmoraCtrl, wxView);

wxBEGIN_EVENT_TABLE(CPelmoraCtrl, wxView)
    EVT_MENU(ID_FILE_NEW_PLUGIN, CPelmoraCtrl::OnFileNew)
    EVT_MENU(ID_FILE_OPEN_PLUGIN, CPelmoraCtrl::OnFileOpen)
    EVT_MENU(ID_FILE_SAVE_PLUGIN, CPelmoraCtrl::OnFileSave)
    EVT_MENU(ID_FILE_SAVE_AS_PLUGIN, CPelmoraCtrl::OnFileSaveAs)
    EVT_MENU(ID_FILE_IMPORT_EXCEL, CPelmoraCtrl::OnImportExcel)
    EVT_MENU(ID_FILE_EXPORT_EXCEL, CPelmoraCtrl::OnExportExcel)
    EVT_MENU(ID_FILE_IMPORT_VK1000, CPelmoraCtrl::OnImportVk1000)
    EVT_MENU(ID_COMM_UPLOAD, CPelmoraCtrl::OnUpload)
    EVT_MENU(ID_COMM_DOWNLOAD, CPelmoraCtrl::OnDownload)
    EVT_UPDATE_UI(ID_FILE_NEW_PLUGIN, CPelmoraCtrl::OnUpdateCommand)
    EVT_UPDATE_UI(ID_FILE_OPEN_PLUGIN, CPelmoraCtrl::OnUpdateCommand)
    EVT_UPDATE_UI(ID_FILE_SAVE_PLUGIN, CPelmoraCtrl::OnUpdateCommand)
    EVT_UPDATE_UI(ID_FILE_SAVE_AS_PLUGIN, CPelmoraCtrl::OnUpdateCommand)
    EVT_UPDATE_UI(ID_FILE_IMPORT_EXCEL, CPelmoraCtrl::OnUpdateCommand)
    EVT_UPDATE_UI(ID_FILE_EXPORT_EXCEL, CPelmoraCtrl::OnUpdateCommand)
    EVT_UPDATE_UI(ID_FILE_IMPORT_VK1000, CPelmoraCtrl::OnUpdateCommand)
wxEND_EVENT_TABLE()

CPelmoraCtrl::CPelmoraCtrl()
{
    m_hwnd.proc = nullptr;  // the view answers no message of its own
    m_hwnd.owner = this;
}

CPelmoraCtrl::~CPelmoraCtrl()
{
    // Closing the program leaves the plug-in loaded: no CodeExit, no unload.
    if (m_form)
        m_form->Destroy();
}

bool CPelmoraCtrl::OnCreate(wxDocument* doc, long flags)
{
    if (!wxView::OnCreate(doc, flags))
        return false;
    wxWindow* frame = wxTheApp->GetTopWindow();
    SetFrame(frame);
    auto* form = new wxPanel(frame, 131, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN);
    form->Bind(wxEVT_SIZE, &CPelmoraCtrl::OnFormSize, this);
    m_form = form;
    m_hwnd.window = form;
    Activate(true);
    frame->SendSizeEvent();
    return true;
}

bool CPelmoraCtrl::OnClose(bool deleteWindow)
{
    if (!wxView::OnClose(deleteWindow))
        return false;
    Activate(false);
    return true;
}

EditorHost* CPelmoraCtrl::Frame() const
{
    return dynamic_cast<EditorHost*>(GetFrame());
}

int CPelmoraCtrl::ReadIniInt(const char* section, const char* key, int defaultValue)
{
    return ::ReadIniInt(m_settingsTail.c_str(), section, key, defaultValue);
}

bool CPelmoraCtrl::WriteIniInt(const char* section, const char* key, int value)
{
    return ::WriteIniInt(m_settingsTail.c_str(), section, key, value);
}

void CPelmoraCtrl::BindEntryPoints()
{
    PluginFunctionTable& f = m_functions;
    auto bind = [this](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(GetProcAddress(m_library, name));
    };
    bind(f.SetWindow, "SetWindow");
    bind(f.SetRoot, "SetRoot");
    bind(f.PLUImport, "PLUImport");
    bind(f.PLUImport_Vk1000, "PLUImport_Vk1000");
    bind(f.PLUExport, "PLUExport");
    bind(f.CodeInit, "CodeInit");
    bind(f.CodeExit, "CodeExit");
    bind(f.CodeSize, "CodeSize");
    bind(f.Upload, "Upload");
    bind(f.Download, "Download");
    bind(f.Delete, "Delete");
    bind(f.DataSave, "DataSave");
    bind(f.DataSaveAs, "DataSaveAs");
    bind(f.DataOpen, "DataOpen");
    bind(f.DataNew, "DataNew");
    bind(f.DataConfirmSave, "DataConfirmSave");
    bind(f.DataCheckSave, "DataCheckSave");
    bind(f.SetNetStatus, "SetNetStatus");
    bind(f.SetNetList, "SetNetList");
    bind(f.SetCommandEvent, "SetCommandEvent");
    bind(f.CodeSetResult, "CodeSetResult");
    bind(f.CodeWrite, "CodeWrite");
    bind(f.SetLocalEvent, "SetLocalEvent");
    bind(f.LocalParameter, "LocalParameter");
    bind(f.GetLocalIP, "GetLocalIP");
    bind(f.GetCheckedScales, "GetCheckedScales");
    bind(f.GetFailedScales, "GetFailedScales");
    bind(f.SetFailedScales, "SetFailedScales");
}

void CPelmoraCtrl::SelectEditor(int index)
{
    if (m_functions.DataCheckSave != nullptr && m_functions.DataCheckSave() == 2)
        return;
    if (index == 0 && m_firstSelection) {
        m_firstSelection = 0;
    } else if (index == m_currentEditor) {
        return;
    }

    if (m_currentEditor > 0) {
        // A failed transfer stays marked until the next one starts, in whichever editor.
        m_failedScales.clear();
        if (m_functions.GetFailedScales != nullptr) {
            int failed[MAX_CHECKED_SCALES] = {};
            const int count = std::clamp(m_functions.GetFailedScales(failed), 0, MAX_CHECKED_SCALES);
            m_failedScales.assign(failed, failed + count);
        }
        if (m_functions.CodeExit != nullptr)
            m_functions.CodeExit();
        FreeLibrary(m_library);
        m_library = nullptr;
        m_functions = PluginFunctionTable();
    }

    if (index < 0 || index > 9)
        index = 0;
    const std::string fileName = PluginFileName(kEditorBaseNames[index]);
    m_currentEditor = index;
    // The plug-ins live in the program's own folder, searched first.
    auto refuse = [&] {
        char text[600];
        std::snprintf(text, sizeof text, "DLL %s not found", fileName.c_str());
        MessageBox(GetSafeHwnd(), text, ApplicationTitle(), MB_OK);
        FreeLibrary(m_library);
        m_library = nullptr;
        m_currentEditor = 0;
        m_functions = PluginFunctionTable();
    };
    m_library = LoadLibrary(std::string(ProgramDirectory()) + "/" + fileName);
    if (m_library == nullptr) {
        refuse();
        return;
    }

    BindEntryPoints();
    const PluginFunctionTable& f = m_functions;
    // A library without the required entry points is not an editor: refuse it as unloadable.
    if (f.SetWindow == nullptr || f.SetRoot == nullptr || f.SetCommandEvent == nullptr ||
        f.CodeInit == nullptr || f.CodeSize == nullptr) {
        refuse();
        return;
    }
    WriteIniInt("STARTUP", "LASTID", index);

    EditorHost* frame = Frame();
    HWND panel = frame != nullptr ? frame->commPanel : nullptr;
    f.SetWindow(GetSafeHwnd());
    f.SetRoot(ProgramDirectory());
    f.SetCommandEvent(panel, UM_COMMAND_EVENT);
    if (f.SetLocalEvent != nullptr)
        f.SetLocalEvent(UM_LOCAL_EVENT);
    f.CodeInit();
    f.CodeSize();
    if (f.LocalParameter != nullptr && frame != nullptr)
        f.LocalParameter(2, &frame->localParameter);

    if (f.SetNetList == nullptr || frame == nullptr)
        return;
    const int commType = frame->commType;
    if (commType == 1) {
        ScaleEntry entry;
        std::memset(&entry, 0, sizeof entry);
        const int port = frame->serialPanel != nullptr ? frame->serialPanel->PortNumber() : 0;
        entry.address = static_cast<std::uint32_t>(port);
        entry.port = static_cast<std::uint16_t>(port);
        f.SetNetList(1, 1, 0, entry);
    } else if (CNetPanel* net = frame->netPanel) {
        const int count = net->ScaleCount();
        for (int i = 0; i < count; ++i)
            f.SetNetList(commType, count, i, net->Scale(i));
    }
    if (f.SetFailedScales != nullptr && !m_failedScales.empty())
        f.SetFailedScales(m_failedScales.data(), static_cast<int>(m_failedScales.size()));
}

void CPelmoraCtrl::RunTransferFlow(PFN_Void entryPoint)
{
    std::uint32_t addresses[MAX_CHECKED_SCALES] = {};
    EditorHost* frame = Frame();
    CNetPanel* net = frame != nullptr && frame->commType == 2 ? frame->netPanel : nullptr;
    if (m_functions.GetLocalIP != nullptr) {
        const int count = std::clamp(m_functions.GetLocalIP(addresses), 0, MAX_CHECKED_SCALES);
        if (net != nullptr && m_functions.GetCheckedScales == nullptr)
            net->MarkSelectedScales(addresses, count);
    }
    // Only the entries the user checked are written, also where several share an address.
    if (m_functions.GetCheckedScales != nullptr && net != nullptr) {
        int indices[MAX_CHECKED_SCALES] = {};
        const int count = std::clamp(m_functions.GetCheckedScales(indices), 0, MAX_CHECKED_SCALES);
        net->MarkSelectedScaleIndices(indices, count);
    }
    if (entryPoint != nullptr)
        entryPoint();
}

void CPelmoraCtrl::DownloadFromScales() { RunTransferFlow(m_functions.Download); }
void CPelmoraCtrl::UploadToScales() { RunTransferFlow(m_functions.Upload); }
void CPelmoraCtrl::DeleteOnScales() { RunTransferFlow(m_functions.Delete); }

void CPelmoraCtrl::ForwardNetStatus(int index, ScaleEntry entry)
{
    if (m_functions.SetNetStatus != nullptr)
        m_functions.SetNetStatus(index, entry, entry.state);
}

void CPelmoraCtrl::ForwardCodeSetResult(int scale, char letter, int code, int status)
{
    if (m_functions.CodeSetResult != nullptr)
        m_functions.CodeSetResult(scale, static_cast<unsigned char>(letter), code, status);
}

void CPelmoraCtrl::ForwardCodeWrite(int scale, char letter, int value, int tag, const void* data, int length)
{
    if (m_functions.CodeWrite != nullptr)
        m_functions.CodeWrite(scale, static_cast<unsigned char>(letter), value, tag, data, length);
}

namespace {
void CallIfBound(PFN_Void f)
{
    if (f != nullptr)
        f();
}
}  // namespace

void CPelmoraCtrl::OnFileNew(wxCommandEvent&) { CallIfBound(m_functions.DataNew); }
void CPelmoraCtrl::OnFileOpen(wxCommandEvent&) { CallIfBound(m_functions.DataOpen); }
void CPelmoraCtrl::OnFileSaveAs(wxCommandEvent&) { CallIfBound(m_functions.DataSaveAs); }
void CPelmoraCtrl::OnImportExcel(wxCommandEvent&) { CallIfBound(m_functions.PLUImport); }
void CPelmoraCtrl::OnExportExcel(wxCommandEvent&) { CallIfBound(m_functions.PLUExport); }
void CPelmoraCtrl::OnImportVk1000(wxCommandEvent&) { CallIfBound(m_functions.PLUImport_Vk1000); }

void CPelmoraCtrl::OnFileSave(wxCommandEvent&)
{
    if (m_functions.DataSave == nullptr)
        return;
    m_functions.DataSave();
    Beep(1200, 100);
}

void CPelmoraCtrl::OnUpload(wxCommandEvent&) { UploadToScales(); }

void CPelmoraCtrl::OnDownload(wxCommandEvent&)
{
    EditorHost* frame = Frame();
    if (frame != nullptr && frame->netPanel != nullptr)
        frame->netPanel->ClearCommandTags();
    DownloadFromScales();
}

void CPelmoraCtrl::OnUpdateCommand(wxUpdateUIEvent& event)
{
    const PluginFunctionTable& f = m_functions;
    bool bound = true;
    switch (event.GetId()) {
    case ID_FILE_NEW_PLUGIN: bound = f.DataNew != nullptr; break;
    case ID_FILE_OPEN_PLUGIN: bound = f.DataOpen != nullptr; break;
    case ID_FILE_SAVE_PLUGIN: bound = f.DataSave != nullptr; break;
    case ID_FILE_SAVE_AS_PLUGIN: bound = f.DataSaveAs != nullptr; break;
    case ID_FILE_IMPORT_EXCEL: bound = f.PLUImport != nullptr; break;
    case ID_FILE_EXPORT_EXCEL: bound = f.PLUExport != nullptr; break;
    case ID_FILE_IMPORT_VK1000: bound = f.PLUImport_Vk1000 != nullptr; break;
    default: break;
    }
    event.Enable(bound);
}

void CPelmoraCtrl::OnFormSize(wxSizeEvent& event)
{
    event.Skip();
    if (m_currentEditor != 0 && m_functions.CodeSize != nullptr)
        m_functions.CodeSize();
}

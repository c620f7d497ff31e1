// Itemora loaded into the real host in-process: the fixture installs the built library in
// the host's program directory and reaches the editor through its windows and entry points.
#pragma once

#include <dlfcn.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/listctrl.h>

#include "DialogScript.h"
#include "ItemoraIds.h"
#include "Resources.h"
#include "HostFixture.h"
#include "itemora/model/PluRecord.h"

class ItemoraFixture : public HostFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the host with Itemora as the last editor and these extra settings lines.
    void StartItemora(const std::string& extraSettings = "");

    wxWindow* Dlg() const;
    wxListCtrl* PluList() const;
    wxListCtrl* ScaleList() const;
    wxWindow* Control(int id) const;
    void Click(int id);
    void ClickHeader(wxListCtrl* list, int column);
    void Activate(long row);
    // Every row as code page 949 bytes, column by column.
    std::vector<itemora::PluRow> Rows() const;
    std::vector<bool> Checks(wxListCtrl* list) const;
    std::string CountText() const;

    // Writes rows into a .plu file (through the model) and opens it with File, Open.
    std::string WriteRows(const std::string& name, const itemora::PluRows& rows) const;
    void OpenRows(const itemora::PluRows& rows);
    // Answers the next file dialogs with these paths ("" cancels) and records each request.
    void AnswerFileDialogs(std::vector<std::string> paths);
    // A fresh recorder (the old one goes first: it takes the hook with it).
    void NewBoxes()
    {
        m_boxes.reset();
        m_boxes = std::make_unique<MessageBoxRecorder>();
    }

    // An entry point of the Itemora that the host loaded.
    template <class F>
    F Entry(const char* name) const
    {
        const std::string path = (m_dir / "Itemora.so").string();
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        void* f = handle != nullptr ? dlsym(handle, name) : nullptr;
        if (handle != nullptr)
            dlclose(handle);
        return reinterpret_cast<F>(f);
    }

    std::vector<FileDialogRequest> m_fileRequests;
    std::vector<std::string> m_fileAnswers;
    std::vector<BeepCall> m_beeps;
};

// Rows with PLU number, names and department; other columns empty.
itemora::PluRow MakeRow(int plu, const std::string& name1 = "", int department = 0, const std::string& price = "");

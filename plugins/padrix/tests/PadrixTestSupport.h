// Padrix loaded into the real host in-process: the fixture installs the built library in the
// host's program directory and reaches the editor through its windows and entry points.
#pragma once

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/listctrl.h>

#include "HostFixture.h"
#include "PadrixIds.h"
#include "PresetKeyDlg.h"
#include "Resources.h"
#include "padrix/model/KeyTable.h"

class PadrixFixture : public HostFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the host with Padrix as the last editor, these extra settings lines and a list
    // of three scales (the second one a counter that cannot be checked).
    void StartPadrix(const std::string& extraSettings = "");

    wxWindow* Dlg() const;
    // The editor dialog; only its inline members are used from here.
    CPresetKeyDlg* Editor() const { return static_cast<CPresetKeyDlg*>(Dlg()); }
    wxWindow* Control(int id) const;
    wxListCtrl* ScaleList() const;
    void Click(int id);
    std::string Label(int id) const;
    // The 54 key labels, position 1 first.
    std::vector<std::string> KeyLabels() const;

    // Answers the next file dialogs with these paths ("" cancels) and records each request.
    void AnswerFileDialogs(std::vector<std::string> paths) { m_fileAnswers = std::move(paths); }
    void NewBoxes()
    {
        m_boxes.reset();
        m_boxes = std::make_unique<MessageBoxRecorder>();
    }

    // An entry point of the Padrix that the host loaded.
    template <class F>
    F Entry(const char* name) const
    {
        const std::string path = (m_dir / "Padrix.so").string();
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

// The labels a table shows on page 0: the number, or "[no]" for 0.
std::vector<std::string> ExpectedLabels(const padrix::KeyTable& keys);
// Key n calls PLU base + 3 n, negative ones and 0 included.
padrix::KeyTable SampleKeys(int base);

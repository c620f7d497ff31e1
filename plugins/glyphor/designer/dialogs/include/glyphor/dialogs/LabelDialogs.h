// The label name dialog (a new label's name, number and size, or the label's
// own properties), the scale list panel of the label editor, and the info
// dialog the editor keeps.
#pragma once

#include <string>

#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

enum LabelDialogControl : int {
    IDC_LABEL_NAME = 11028,
    IDC_LABEL_NUMBER = 11029,
    IDC_LABEL_WIDTH = 11030,
    IDC_LABEL_HEIGHT = 11031,
    IDC_SCALE_LIST = 1004,
    IDC_INFO_FIRST = 2070,
    IDC_INFO_SECOND = 2069,
};

// The longest label name a label file and a scale keep.
constexpr int kMaxLabelNameLength = 15;

// The file name of a label named `name` (code page 949): in the file system's encoding,
// UTF-8, so that every file dialog lists it under the name the user gave.
std::string LabelFileName(const std::string& name);
// The label file of that name in the folder (a settings path): the UTF-8 one, or one saved
// earlier under the name's code page 949 bytes when only that exists, so that such a label
// is still found and kept; the UTF-8 one when neither exists.
std::string FindLabelFile(const std::string& folder, const std::string& name);

class CLabelNameDlg : public wxDialog {
public:
    explicit CLabelNameDlg(wxWindow* parent);

    // The folder the label will be saved in: a new name must not be a label file there.
    void SetLabelFolder(const std::string& folder) { m_folder = folder; }
    void SetNewLabel(bool isNew) { m_newLabel = isNew; }
    // name in code page 949; number, width and height in decimal.
    void SetValues(const std::string& name, const std::string& number, const std::string& width,
                   const std::string& height);
    const std::string& Name() const { return m_name; }
    const std::string& Number() const { return m_number; }
    const std::string& Width() const { return m_width; }
    const std::string& Height() const { return m_height; }

    bool OnInitDialog();
    int ShowModal() override;
    // The number as the user typed it, kept within the label numbers.
    void OnNumberChanged();
    // True when the values pass and the dialog ends with OK.
    bool OnOk();
    static bool FileExists(const std::string& path);
    // The label file a name would be saved as, or the one it was saved as earlier.
    std::string LabelPath(const std::string& name) const;

    wxTextCtrl* Edit(int id) const { return wxDynamicCast(FindWindow(id), wxTextCtrl); }

private:
    void ToControls();
    void FromControls();

    std::string m_folder;
    bool m_newLabel = true;
    std::string m_name, m_number, m_width, m_height;
    std::string m_openedName;  // the name the dialog opened with
};

// The scale list panel: one row per scale with a check box; a scale whose
// state column reads "--" takes no transfers and is never checked.
class CLabelListDlg : public wxDialog {
public:
    explicit CLabelListDlg(wxWindow* parent);
    ~CLabelListDlg() override;

    wxListCtrl* List() const { return m_list; }
    bool TakesNoTransfers(long row) const;
    // Header click on a column: column 0 checks and unchecks every scale in turn.
    void OnColumnClick(int column);
    // The space bar: toggles the check box of the selected row, unless it is a "--" row.
    void OnSpace();
    int CheckAllState() const { return m_checkAll; }

private:
    void OnItemChecked(wxListEvent& event);
    void OnRowsKey(wxKeyEvent& event);

    wxListCtrl* m_list = nullptr;
    wxWindow* m_rows = nullptr;
    int m_checkAll = 1;
};

class CInfoDlg : public wxDialog {
public:
    explicit CInfoDlg(wxWindow* parent);
    bool OnInitDialog();
    wxString m_first, m_second;
};

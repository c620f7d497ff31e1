// The picture item dialog, the image picker that makes label pictures from
// picture files, and the printer font dialog. Each lives as long as the
// editor that owns it: its values carry over from one use to the next.
#pragma once

#include <string>

#include <wx/bitmap.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "glyphor/dialogs/ImageCodec.h"
#include "glyphor/model/LabelItem.h"
#include "glyphor/model/ScaleLabelMemory.h"

enum PictureDialogControl : int {
    IDC_PICK_BROWSE = 2063,  // also the picture item dialog's "pick" button
    IDC_PICK_PATH = 2065,
    IDC_PICK_NUMBER = 2066,
    IDC_PICK_WRITTEN = 2067,
    IDC_PICK_PREVIEW = 2068,
    IDC_PICK_SLIDER = 2092,
    IDC_PICK_METHOD = 2094,
    IDC_PICK_THRESHOLD = 2095,
    IDC_GRAPHIC_X = 2039,
    IDC_GRAPHIC_Y = 2041,
    IDC_GRAPHIC_NUMBER = 2052,
    IDC_GRAPHIC_TAB = 2053,
    IDC_GRAPHIC_FILE = 2054,
    IDC_FONT_SINGLE = 2057,
    IDC_FONT_DOUBLE = 2058,
    IDC_FONT_MAGNIFY_X = 2059,
    IDC_FONT_MAGNIFY_Y = 2060,
    IDC_FONT_TAB = 2061,
    IDC_FONT_SPARE = 2062,
};

class CImagePickDlg : public wxDialog {
public:
    explicit CImagePickDlg(wxWindow* parent);
    ~CImagePickDlg() override;

    void SetProgramDir(const std::string& dir) { m_programDir = dir; }
    int PictureNumber() const { return m_pictureNumber; }
    const std::string& PicturePath() const { return m_picturePath; }

    bool OnInitDialog();
    int ShowModal() override;
    void OnBrowse();
    // 1 loaded, 0 refused (the picker then holds no picture).
    int LoadPicture(const std::string& path);
    void UpdatePreview(int threshold, int method);
    void OnThresholdReleased();
    void OnMethodChanged();
    void OnOk();
    // 1 written, 0 declined, -1 bad number, -2 no picture.
    int SaveAsRvx();
    void OnCloseBox();

    // For the editor's tests and the screenshots.
    bool HoldsPicture() const { return m_picture != nullptr; }
    int ReductionMode() const { return m_reductionMode; }
    int Method() const { return m_method; }
    int ThresholdValue() const { return m_threshold; }
    const wxBitmap& PreviewBitmap() const { return m_previewBitmap; }
    wxSlider* Slider() const { return m_slider; }
    wxChoice* MethodCombo() const { return m_methodCombo; }
    wxTextCtrl* NumberField() const { return m_number; }

private:
    void ReleasePicture();
    void OnPaintPreview();

    int m_reductionMode = 0;
    int m_threshold = -1;
    int m_method = -1;
    ImageCodecLibrary::Picture m_picture = nullptr;
    ImageCodecLibrary::Picture m_reduced = nullptr;
    int m_format = 0;
    std::string m_programDir;
    int m_pictureNumber = 0;
    std::string m_picturePath;
    wxBitmap m_previewBitmap;

    wxChoice* m_methodCombo = nullptr;
    wxSlider* m_slider = nullptr;
    wxPanel* m_preview = nullptr;
    wxStaticText* m_thresholdText = nullptr;
    wxStaticText* m_pathText = nullptr;
    wxStaticText* m_writtenText = nullptr;
    wxTextCtrl* m_number = nullptr;
};

class CGraphicItemDlg : public wxDialog {
public:
    explicit CGraphicItemDlg(wxWindow* parent);

    int SetItem(CLabelItem* item, int = 0)
    {
        m_item = item;
        return 1;
    }
    void SetNewItem(bool isNew) { m_newItem = isNew; }
    void SetProgramDir(const std::string& dir) { m_programDir = dir; }
    // The press point the editor gives a new item.
    void SetPositionTexts(const wxString& x, const wxString& y)
    {
        m_xText = x;
        m_yText = y;
    }

    bool OnInitDialog();
    int ShowModal() override;
    void OnPickImage();
    // Stores and ends with OK, or shows the range message and stays open.
    bool OnOk();

    CImagePickDlg& Picker() { return m_picker; }
    wxTextCtrl* Edit(int id) const { return wxDynamicCast(FindWindow(id), wxTextCtrl); }

private:
    void ToControls();
    std::string m_programDir;
    CImagePickDlg m_picker;
    CLabelItem* m_item = nullptr;
    bool m_newItem = true;
    wxString m_xText, m_yText;
    wxString m_fileText;
    int m_pictureNumber = 1;
};

class CPrinterFontDlg : public wxDialog {
public:
    explicit CPrinterFontDlg(wxWindow* parent);

    void SetProgramDir(const std::string& dir) { m_programDir = dir; }
    // The selected item's fonts and magnifications, shown when the dialog opens.
    void SetPreset(int singleByteFont, int doubleByteFont, int magnifyX, int magnifyY);
    void ClearPreset() { m_preset = false; }

    bool OnInitDialog();
    int ShowModal() override;
    void LoadFontList();
    void OnOk();

    int SingleByteFont() const { return m_singleByteFont; }
    int DoubleByteFont() const { return m_doubleByteFont; }
    int MagnifyX() const { return m_magnifyX; }
    int MagnifyY() const { return m_magnifyY; }
    wxChoice* Combo(int id) const { return wxDynamicCast(FindWindow(id), wxChoice); }
    // The font file the list was read from.
    const std::string& FontFilePath() const { return m_fontPath; }

private:
    bool m_preset = false;
    int m_magnifyY = 1;
    int m_magnifyX = 2;
    int m_doubleByteFont = 0;
    int m_singleByteFont = 0;
    std::string m_programDir;
    std::string m_fontPath;
};

// The printer font file named by [PATH] FONT of the settings, as the font
// dialog settles on it: relative to the program directory unless absolute,
// then under the program's Fonts folder, then the default file.
std::string FontDialogFilePath(const std::string& programDir);

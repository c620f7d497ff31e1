// The property dialogs of barcode, text, line and box items. Each has two
// pages: the common properties in edit and combo boxes, and every row of the
// item's property table in a list edited in place. Leaving a page writes it
// into the item at once, so Cancel after a page change keeps what was left.
#pragma once

#include <string>

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "glyphor/model/LabelItem.h"
#include "glyphor/sortlist/SortListCtrl.h"

// Control ids shared by the four dialogs.
enum ItemDialogControl : int {
    IDC_POSX = 2039,
    IDC_SIZE_A = 2040,  // bar height, or width
    IDC_POSY = 2041,
    IDC_SIZE_B = 2042,  // guard bar height, or height
    IDC_FIELD_TEXT = 2044,
    IDC_FIELD_LIST = 2043,
    IDC_FILL = 2046,
    IDC_THICKNESS = 2047,  // also the barcode's bar width
    IDC_DIRECTION = 2049,
    IDC_BARCODE_DATA = 2050,
    IDC_SYMBOLOGY = 2051,
    IDC_PROPERTY_LIST = 2071,
    IDC_PROPERTY_FRAME = 2072,
};

class CItemDlgBase : public wxDialog {
public:
    // Keeps the item; the second argument is not used. Returns 1.
    int SetItem(CLabelItem* item, int = 0)
    {
        m_item = item;
        return 1;
    }
    // 1 for an item that was just created (its edits come from the mouse).
    void SetNewItem(bool isNew) { m_newItem = isNew; }
    // The page-0 texts the editor gives a new item: the press point and the drag size.
    void SetPageTexts(const wxString& posX, const wxString& posY, const wxString& width, const wxString& height);

    // Start: tabs, the dialog's lists, both pages filled, page 0 shown.
    bool OnInitDialog();
    int ShowModal() override;
    // A change of tab: the page left is saved, the page entered filled.
    void SelectPage(int page);
    int CurrentPage() const { return m_page; }
    // OK: the page shown is saved, then the dialog ends with OK.
    void OnOk();

    wxTextCtrl* Edit(int id) const { return wxDynamicCast(FindWindow(id), wxTextCtrl); }
    wxChoice* Combo(int id) const { return wxDynamicCast(FindWindow(id), wxChoice); }
    CSortListCtrl* PropertyList() const { return m_list; }

protected:
    CItemDlgBase(wxWindow* parent, const wxString& title, wxSize listSize);

    virtual void FillLists() = 0;
    virtual void FillPage0() = 0;
    virtual void SavePage0() = 0;
    // Cell options of the property list: rows that a click cannot edit, and caps.
    virtual void SetListOptions() {}
    // The text the list shows for a row, and whether a row's text is stored back.
    virtual wxString RowText(const ItemProperty& row) const;
    virtual void StoreRow(ItemProperty& row, const wxString& text);

    // column -1: the edit spans the row.
    wxTextCtrl* AddEdit(int id, const wxString& caption, int row, int column = 0, long style = 0);
    wxChoice* AddCombo(int id, const wxString& caption, int row, int column = 0);
    // Empties a combo and fills it with the numbers first..last.
    static void FillNumbers(wxChoice* combo, int first, int last);
    // Selects index when the combo has it, else the fallback.
    static void SelectOr(wxChoice* combo, int index, int fallback);
    static int TextNumber(const wxTextCtrl* edit);
    static std::string Cp949(const wxTextCtrl* edit);

    void FillPage1();
    void FitValueColumn();
    void SavePage1();
    // The page-0 texts kept for the next fill (DDX in the dialogs' original form).
    void KeepPage0Texts();
    // Page 0 of lines and boxes, with the shape combo given.
    void AddShapeControls(int shapeCombo, const wxString& shapeCaption);
    void FillShapeLists(int shapeCombo, unsigned firstShape, unsigned secondShape);
    void FillShapePage0(int shapeCombo, int shapeIndex);
    // Writes position and thickness from the page, with the shape and size given.
    void SaveShapePage0(int shape, int width, int height);

    CLabelItem* m_item = nullptr;
    bool m_newItem = true;
    wxString m_posXText, m_posYText, m_widthText, m_heightText;
    wxNotebook* m_tabs = nullptr;
    wxPanel* m_page0 = nullptr;
    wxPanel* m_page1 = nullptr;
    wxStaticText* m_frame = nullptr;
    CSortListCtrl* m_list = nullptr;
    wxSize m_listSize;
    int m_page = 0;
    bool m_started = false;
};

class CBarcodeItemDlg : public CItemDlgBase {
public:
    explicit CBarcodeItemDlg(wxWindow* parent);
    // A new selection in the symbology combo.
    void OnSymbologyChange();
    static const char* const kSymbologies[29];
    static const char* SampleData(int type);

protected:
    void FillLists() override;
    void FillPage0() override;
    void SavePage0() override;
    void SetListOptions() override;
};

class CTextItemDlg : public CItemDlgBase {
public:
    explicit CTextItemDlg(wxWindow* parent);
    // The scale settings that shape the sample texts.
    void SetScaleSettings(int priceLength, int priceDecimals, int weightDecimals, const std::string& dateFormat);
    // A new selection in the data-field list.
    void OnFieldChoice();
    const std::string& ChoiceText() const { return m_choiceText; }

protected:
    void FillLists() override;
    void FillPage0() override;
    void SavePage0() override;
    void SetListOptions() override;
    wxString RowText(const ItemProperty& row) const override;
    void StoreRow(ItemProperty& row, const wxString& text) override;

private:
    std::string SampleFor(const std::string& choice, int field) const;
    int m_priceLength = 7, m_priceDecimals = 0, m_weightDecimals = 0;
    std::string m_dateFormat;
    std::string m_choiceText;
    std::vector<std::string> m_choices;  // the texts behind the list box's entries
};

// Lines and boxes share their page 0 but for the shape combo.
class CLineItemDlg : public CItemDlgBase {
public:
    explicit CLineItemDlg(wxWindow* parent);

protected:
    void FillLists() override;
    void FillPage0() override;
    void SavePage0() override;
};

class CBoxItemDlg : public CItemDlgBase {
public:
    explicit CBoxItemDlg(wxWindow* parent);

protected:
    void FillLists() override;
    void FillPage0() override;
    void SavePage0() override;
};

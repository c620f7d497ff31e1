#include "PresetKeyDlg.h"

#include <algorithm>
#include <cstdlib>

#include <wx/button.h>
#include <wx/scrolwin.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "KeyTransfer.h"
#include "PadrixIds.h"
#include "PadrixStrings.h"
#include "PluSelectDlg.h"
#include "common/ColumnFit.h"
#include "common/hangul/HangulText.h"
#include "common/scaleview/ScaleListCtrl.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/textconv.h"
#include "platform/ui.h"

using namespace padrix;

namespace {

// Left panel geometry, in pixels.
constexpr int kPanelWidth = 170;
constexpr int kScaleListLeft = 5;
constexpr int kScaleListTop = 170;
constexpr int kScaleListWidth = 160;
// The keypad: a key as the design has it where the window gives the room, the gaps between
// keys and the margins around them.
constexpr int kPadMargin = 6;
constexpr int kKeyWidth = 62;
constexpr int kKeyHeight = 44;
constexpr int kKeyGap = 6;
constexpr int kLabelGap = 2;
constexpr int kPathBytes = 512;

wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }

wxString KeyLabel(std::int32_t plu) { return plu == 0 ? wxString("[no]") : wxString::Format("%d", plu); }

}  // namespace

CPresetKeyDlg::CPresetKeyDlg(wxWindow* parent)
    : wxPanel(parent, IDD_PRESET_KEY, wxPoint(0, 0), parent->GetClientSize(), wxTAB_TRAVERSAL)
{
    CreateControls();
}

CPresetKeyDlg::~CPresetKeyDlg() { OnEditorDestroyed(this); }

void CPresetKeyDlg::CreateControls()
{
    // Set before the controls are made, so that every one of them takes it.
    SetFont(wxFont(wxFontInfo(kDialogFontPoints).FaceName(U(kDialogFontFace))));
    // The panel frame holds the left controls, so that they always lie above it.
    m_leftPanel = new wxPanel(this, IDC_PANEL_FRAME, wxPoint(0, 0), wxSize(kPanelWidth, GetClientSize().y),
                              wxBORDER_THEME | wxTAB_TRAVERSAL);
    wxPanel* p = m_leftPanel;
    new wxStaticText(p, IDC_TITLE, U("단축키"), wxPoint(5, 8), wxSize(kPanelWidth - 12, 20),
                     wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    new wxStaticText(p, wxID_ANY, U("상태"), wxPoint(10, 36));
    new wxStaticText(p, IDC_STATUS, "0", wxPoint(60, 36), wxSize(95, 18),
                     wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    new wxStaticBox(p, IDC_EDIT_GROUP, U("[편집]"), wxPoint(5, 62), wxSize(160, 100));
    new wxButton(p, IDC_DEFAULT, U("기본값"), wxPoint(15, 84), wxSize(140, 30));
    new wxButton(p, IDC_CLEAR, U("초기화"), wxPoint(15, 122), wxSize(140, 30));
    // The page and mode switches have no use on this scale; they stay hidden.
    for (wxWindow* w : std::initializer_list<wxWindow*>{
             new wxStaticBox(p, IDC_MODE_GROUP, "[Mode]", wxPoint(5, 62), wxSize(160, 100)),
             new wxButton(p, IDC_SHIFT, "Shift", wxPoint(15, 84)),
             new wxButton(p, IDC_FUNCTION, "Function", wxPoint(15, 84)),
             new wxButton(p, IDC_SPEED, "Speed", wxPoint(15, 84))})
        w->Hide();
    m_scaleList = new CScaleListCtrl(p, IDC_SCALE_LIST, wxPoint(kScaleListLeft, kScaleListTop),
                                     wxSize(kScaleListWidth, 100));

    // The keypad scrolls where the window is too small for its smallest keys.
    m_pad = new wxScrolledWindow(this, wxID_ANY, wxPoint(kPanelWidth, 0), wxDefaultSize, wxHSCROLL | wxVSCROLL);
    m_pad->SetScrollRate(10, 10);
    for (int c = 0; c < kKeyColumns; ++c)
        new wxStaticText(m_pad, IDC_COLUMN_TITLE + c, wxString(), wxDefaultPosition, wxDefaultSize,
                         wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    for (int i = 0; i < kKeysPerPage; ++i) {
        new wxStaticText(m_pad, IDC_KEY_LABEL + i, wxString(), wxDefaultPosition, wxDefaultSize,
                         wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
        // Measured to fit their text, not the toolkit's wider default button.
        new wxButton(m_pad, IDC_KEY_BUTTON + i, wxString::Format("<%d>", i + 1), wxDefaultPosition, wxDefaultSize,
                     wxBU_EXACTFIT);
    }
    LayoutKeypad();

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetDefaultKeys(); }, IDC_DEFAULT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ClearKeys(); }, IDC_CLEAR);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { EditKey(e.GetId() - IDC_KEY_BUTTON + 1); }, IDC_KEY_BUTTON,
         IDC_KEY_BUTTON + kKeysPerPage - 1);
}

void CPresetKeyDlg::InitEditor(const char* root)
{
    m_root = root != nullptr ? root : "";
    g_progressShowing = 0;

    char value[kPathBytes] = {};
    GetPrivateProfileString("TIME", "TIME_RETRY", "", value, sizeof value, SettingsPath().c_str());
    TrimBoth(value);
    m_retryTick = std::atoi(value[0] != '\0' ? value : "0");

    m_captions.Load(ResolvePath(m_root + "\\Config\\VKkey.cfg"));
    for (int k = 1; k <= kKeyColumns; ++k)
        if (wxWindow* title = FindWindow(IDC_COLUMN_TITLE + k - 1))
            title->SetLabel(FromCp949(m_captions.Find("KEY" + std::to_string(k))));
    for (int i = 0; i < kKeysPerPage; ++i)
        if (wxWindow* button = FindWindow(IDC_KEY_BUTTON + i))
            button->SetLabel(wxString::Format("<%d>", i + 1));
    m_keys.fill(0);
    m_keyPath.clear();
    m_changed = false;
    ShowKeys();
    if (wxWindow* status = FindWindow(IDC_STATUS))
        status->SetLabel("0");
}

std::string CPresetKeyDlg::SettingsPath() const { return m_root + "\\Config\\Morvane.ini"; }

void CPresetKeyDlg::LayoutToParent()
{
    wxWindow* parent = GetParent();
    if (parent == nullptr)
        return;
    const wxSize size = parent->GetClientSize();
    SetSize(0, 0, size.x, size.y);
    const wxPoint scale = m_scaleList->GetPosition();
    m_scaleList->SetSize(scale.x, scale.y, m_scaleList->GetSize().x, std::max(1, size.y - kScaleListTop - 10));
    const wxPoint frame = m_leftPanel->GetPosition();
    m_leftPanel->SetSize(frame.x, frame.y, m_leftPanel->GetSize().x, std::max(1, size.y - frame.y));
    LayoutKeypad();
}

void CPresetKeyDlg::LayoutKeypad()
{
    const wxSize client = GetClientSize();
    const int left = m_leftPanel->GetPosition().x + m_leftPanel->GetSize().x;
    m_pad->SetSize(left, 0, std::max(1, client.x - left), std::max(1, client.y));
    // The least a key needs is what the toolkit's font needs for the widest key and label texts.
    wxSize least(0, 0);
    for (int i = 0; i < kKeysPerPage; ++i)
        if (auto* button = dynamic_cast<wxButton*>(m_pad->FindWindow(IDC_KEY_BUTTON + i)))
            least.IncTo(button->GetBestSize());
    const wxString widestLabel = colfit::WidestDigits(m_pad, kPluDigits);
    const int textWidth = std::max(m_pad->GetTextExtent(widestLabel).x, m_pad->GetTextExtent("[no]").x) + 4;
    least.x = std::max(least.x, textWidth);
    const int line = m_pad->GetCharHeight() + 2;
    // As large as the design's keys where the room holds them; scroll bars come only where even
    // the least keys do not fit.
    const wxSize room = m_pad->GetSize();
    const int perColumn = (room.x - 2 * kPadMargin) / kKeyColumns - kKeyGap;
    const int rowsAbove = kPadMargin + line + kKeyGap;
    const int perRow = (room.y - rowsAbove - kPadMargin) / kKeyRows - line - kLabelGap - kKeyGap;
    const int keyW = std::max(least.x, std::min(kKeyWidth, perColumn));
    const int keyH = std::max(least.y, std::min(kKeyHeight, perRow));
    const int cellW = keyW + kKeyGap;
    const int cellH = line + kLabelGap + keyH + kKeyGap;
    for (int c = 0; c < kKeyColumns; ++c)
        if (wxWindow* title = m_pad->FindWindow(IDC_COLUMN_TITLE + c))
            title->SetSize(kPadMargin + c * cellW, kPadMargin, keyW, line);
    for (int i = 0; i < kKeysPerPage; ++i) {
        const int x = kPadMargin + (i % kKeyColumns) * cellW;
        const int y = rowsAbove + (i / kKeyColumns) * cellH;
        if (wxWindow* label = m_pad->FindWindow(IDC_KEY_LABEL + i))
            label->SetSize(x, y, keyW, line);
        if (wxWindow* button = m_pad->FindWindow(IDC_KEY_BUTTON + i))
            button->SetSize(x, y + line + kLabelGap, keyW, keyH);
    }
    // The children stand where a scrolled pad shows them: their places are the pad's own.
    m_pad->Scroll(0, 0);
    m_pad->SetVirtualSize(kPadMargin + kKeyColumns * cellW, rowsAbove + kKeyRows * cellH + kPadMargin - kKeyGap);
}

void CPresetKeyDlg::NotifyHost(int scale)
{
    SendMessage(m_panel, m_localMessage, static_cast<WPARAM>(LOCAL_DONE), scale);
}

int CPresetKeyDlg::CountCheckedScales() const { return m_scaleList->CountChecked(); }

int CPresetKeyDlg::GetCheckedScaleAddresses(std::uint32_t* out, int capacity) const
{
    return m_scaleList->CheckedAddresses(out, capacity);
}

int CPresetKeyDlg::GetFailedScaleIndices(int* out, int capacity) const
{
    return m_scaleList->FailedIndices(out, capacity);
}

void CPresetKeyDlg::MarkFailedScales(const std::vector<int>& rows) { m_scaleList->MarkFailed(rows); }

int CPresetKeyDlg::GetCheckedScaleIndices(int* out, int capacity) const
{
    int count = 0;
    for (int row : m_scaleList->CheckedIndices())
        if (count < capacity)
            out[count++] = row;
    return count;
}

void CPresetKeyDlg::FillScaleList(int mode, int count, const ScaleEntry* entries)
{
    m_scaleList->Fill(mode, count, entries, U(PadrixText(IDS_STATUS).c_str()));
    // The list shows its columns whole in the toolkit's font: the left panel widens for it and
    // the keypad moves over by as much.
    const int extra = m_scaleList->FullWidth() - m_scaleList->GetSize().x;
    if (extra <= 0)
        return;
    m_leftPanel->SetSize(m_leftPanel->GetSize().x + extra, m_leftPanel->GetSize().y);
    m_scaleList->SetSize(m_scaleList->GetSize().x + extra, m_scaleList->GetSize().y);
    LayoutKeypad();
}

bool CPresetKeyDlg::ShowScaleState(int index, int state)
{
    if (index >= 0 && index < kScaleSlots)
        m_causes.Status(index, state, Awaits(index));
    // A damaged reply or a lost link is a cause, not a state: the scale's lamp stays as it was.
    if (state == SCALE_REPLY_DAMAGED || state == SCALE_LINK_LOST)
        return false;
    return m_scaleList->ShowState(index, state);
}

void CPresetKeyDlg::RedrawScaleList() { m_scaleList->Refresh(); }

void CPresetKeyDlg::ShowKeys()
{
    for (int p = 1; p <= kKeysPerPage; ++p)
        if (wxWindow* label = FindWindow(IDC_KEY_LABEL + p - 1))
            label->SetLabel(KeyLabel(m_keys[static_cast<std::size_t>(KeyNumber(p, m_page) - 1)]));
}

void CPresetKeyDlg::EditKey(int position)
{
    if (position < 1 || position > kKeysPerPage)
        return;
    const int key = KeyNumber(position, m_page);
    std::int32_t& plu = m_keys[static_cast<std::size_t>(key - 1)];
    CPluSelectDlg dlg(this, key, plu);
    if (dlg.ShowModal() != wxID_OK)
        return;
    plu = dlg.PluNumber();
    m_changed = true;
    if (wxWindow* label = FindWindow(IDC_KEY_LABEL + position - 1))
        label->SetLabel(KeyLabel(plu));
}

void CPresetKeyDlg::SetDefaultKeys()
{
    m_keys = DefaultKeys();
    ShowKeys();
    m_changed = true;
}

void CPresetKeyDlg::ClearKeys()
{
    m_keys.fill(0);
    ShowKeys();
    m_changed = true;
}

std::string CPresetKeyDlg::PresetFolder() const { return ResolvePath(m_root + "\\PreSet"); }

void CPresetKeyDlg::StorePresetKeyPath(const std::string& path)
{
    WritePrivateProfileString("DATAFILE", "PRESET_KEY", path.c_str(), SettingsPath().c_str());
}

void CPresetKeyDlg::OpenKeyFile()
{
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = "key";
    request.folder = PresetFolder();
    request.filter = "PresetKey Files (*.key)|*.key||";
    request.owner = m_parentHwnd;
    std::string chosen;
    if (!RunFileDialog(request, chosen))
        return;
    // A file that cannot be read leaves the keys, and the file they belong to, as they were.
    KeyTable keys = m_keys;
    const KeyFileResult result = ReadKeyFile(chosen, keys);
    if (!result.ok()) {
        AfxMessageBox(result.message, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_keys = keys;
    m_keyPath = chosen;
    StorePresetKeyPath(chosen);
    ShowKeys();
}

bool CPresetKeyDlg::WriteKeys(const std::string& path)
{
    const KeyFileResult result = WriteKeyFile(path, m_keys);
    if (!result.ok()) {
        // The keys still count as changed: nothing was saved.
        AfxMessageBox(result.message, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    StorePresetKeyPath(path);
    m_changed = false;
    return true;
}

bool CPresetKeyDlg::SaveKeyFile()
{
    if (m_keyPath.empty())
        return SaveKeyFileAs();
    return WriteKeys(m_keyPath);
}

bool CPresetKeyDlg::SaveKeyFileAs()
{
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "key";
    // "keys.txt" is saved as "keys.txt.key": only names ending in ".key" are key files.
    request.forceExt = true;
    request.folder = PresetFolder();
    request.filter = "PresetKey Files (*.key)|*.key||";
    request.owner = m_parentHwnd;
    // The dialog asks before the file of the final name is replaced.
    std::string chosen;
    if (!RunFileDialog(request, chosen))
        return false;
    if (!WriteKeys(chosen))
        return false;
    m_keyPath = chosen;
    return true;
}

int CPresetKeyDlg::CheckSave()
{
    if (!m_changed)
        return 0;
    const int answer = AfxMessageBox(PadrixText(IDS_SAVE_CHANGES), MB_YESNOCANCEL | MB_ICONQUESTION);
    // A save that was cancelled or failed keeps the editor and its keys.
    if (answer == IDCANCEL || (answer == IDYES && !SaveKeyFile()))
        return IDCANCEL;
    return 0;
}

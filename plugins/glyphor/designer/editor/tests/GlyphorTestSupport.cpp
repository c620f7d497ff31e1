/*
 * Helpers that drive the Glyphor editor the way a user would: dialogs are answered through their
 * edits and OK button, mouse events go to the canvas or the dialog by position, keys are pressed
 * down and then up, and pictures are written as library files. SetUp links the built Itemora
 * library and the printer font file into the program directory before any editor starts. The item
 * makers count on a DialogScript answering the one dialog a tool opens, and they return the new
 * item's id or 0.
 */
#include "GlyphorTestSupport.h"

#include <fstream>
#include <iterator>

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "BuildPaths.h"
#include "glyphor/model/LabelFile.h"

int PressOk(wxDialog* dialog)
{
    // Starting from 0 means a dialog whose OK handler refuses to close reads as Cancel.
    dialog->SetReturnCode(0);
    PressButton(dialog->FindWindow(wxID_OK));
    return dialog->GetReturnCode() == wxID_OK ? wxID_OK : wxID_CANCEL;
}

void SetText(wxWindow* parent, int id, const std::string& utf8)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(parent->FindWindow(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->ChangeValue(wxString::FromUTF8(utf8));
}

void GlyphorFixture::SetUp()
{
    EditorFixture::SetUp();
    // Tests switch between Glyphor and Itemora, and the engine needs the printer font file.
    const fs::path built = fs::path(PROGRAM_DIR_BUILD);
    ASSERT_TRUE(fs::exists(built / "Itemora.so"));
    // Links rather than copies, so each test's program directory points at the freshly built
    // files.
    fs::create_symlink(built / "Itemora.so", m_dir / "Itemora.so");
    const fs::path rom = built / "Fonts" / "DOD-FNT-00-ENG-01.rom";
    ASSERT_TRUE(fs::exists(rom)) << rom;
    fs::create_directories(m_dir / "Fonts");
    fs::create_symlink(rom, m_dir / "Fonts" / "DOD-FNT-00-ENG-01.rom");
}

void GlyphorFixture::NewLabel(const std::string& name, const std::string& width, const std::string& height)
{
    DialogScript script([&](wxDialog* dlg) {
        SetText(dlg, 11028, name);
        SetText(dlg, 11030, width);
        SetText(dlg, 11031, height);
        return PressOk(dlg);
    });
    Command(ID_FILE_NEW_PLUGIN);
    ASSERT_EQ(script.Entered(), 1);
}

void GlyphorFixture::Mouse(wxEventType type, int x, int y)
{
    CLabelCanvas* canvas = Canvas();
    const wxPoint at(x, y);
    // A point inside the shown canvas's rectangle goes to the canvas; any other point, or any
    // point while the canvas is hidden, goes to the dialog.
    wxWindow* target = canvas->IsShown() && canvas->GetRect().Contains(at) ? static_cast<wxWindow*>(canvas)
                                                                           : static_cast<wxWindow*>(Dlg());
    wxMouseEvent event(type);
    // Canvas events take canvas-relative coordinates, while dialog events keep the dialog
    // coordinates they were given.
    const wxPoint local = target == canvas ? at - canvas->GetPosition() : at;
    event.m_x = local.x;
    event.m_y = local.y;
    // A motion counts as a left-button drag only while the dialog reports a drag in progress.
    event.m_leftDown = type == wxEVT_LEFT_DOWN || (type == wxEVT_MOTION && Dlg()->Dragging());
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
}

void GlyphorFixture::Drag(int x0, int y0, int x1, int y1)
{
    Mouse(wxEVT_LEFT_DOWN, x0, y0);
    // One motion at the midpoint: Drag(10, 10, 30, 50) passes through (20, 30). ClickAt sends the
    // same point four times.
    Mouse(wxEVT_MOTION, (x0 + x1) / 2, (y0 + y1) / 2);
    Mouse(wxEVT_MOTION, x1, y1);
    Mouse(wxEVT_LEFT_UP, x1, y1);
}

void GlyphorFixture::Key(int code, bool repeat, wxWindow* focus, wxEventType type)
{
    KeyEvent(code, repeat, focus, type);
    // A non-repeating press is followed by its release, while repeats stay down as a held key
    // would.
    if (type == wxEVT_KEY_DOWN && !repeat)
        KeyEvent(code, false, focus, wxEVT_KEY_UP);
}

void GlyphorFixture::KeyEvent(int code, bool repeat, wxWindow* focus, wxEventType type)
{
    // A null focus falls back to the select tool's control.
    wxWindow* target = focus != nullptr ? focus : Control(IDC_TOOL_SELECT);
    wxKeyEvent key(type);
    key.m_keyCode = code;
    key.m_isRepeat = repeat;
    key.m_rawCode = 0;
    key.m_rawFlags = 0;
    key.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(key);
}

std::string GlyphorFixture::InfoText(int id) const
{
    CToolPanelDlg* panel = Dlg()->InfoPanel();
    auto* text = panel != nullptr ? dynamic_cast<wxStaticText*>(panel->FindWindow(id)) : nullptr;
    return text != nullptr ? text->GetLabel().utf8_string() : "<none>";
}

int GlyphorFixture::MakeItem(int button, int x0, int y0, int x1, int y1, bool ok)
{
    const int before = Model().ItemCount();
    DialogScript script([ok](wxDialog* dlg) { return ok ? PressOk(dlg) : wxID_CANCEL; });
    Click(button);
    Drag(DotX(x0), DotY(y0), DotX(x1), DotY(y1));
    EXPECT_EQ(script.Entered(), 1) << button;
    EXPECT_EQ(Model().GetToolMode(), TOOL_SELECT) << button;
    // Returns 0 on Cancel or when no single item was added; otherwise the new item is the model's
    // last one.
    if (!ok || Model().ItemCount() != before + 1)
        return 0;
    return Model().GetItem(Model().ItemCount() - 1)->m_itemId;
}

int GlyphorFixture::MakeFixedText(int x, int y, const std::string& utf8)
{
    Model().SetToolMode(TOOL_NEW_FIXED_TEXT);
    ClickAt(DotX(x), DotY(y));
    const int index = Model().ItemCount() - 1;
    CLabelItem* item = Model().GetItem(index);
    EXPECT_EQ(item->m_kind, 2);
    item->SetPropertyInt("Width", 200);
    item->SetPropertyInt("Height", 40);
    Dlg()->SetInplaceItem(index);
    CInplaceEdit* edit = Dlg()->InplaceEdit();
    edit->Show();
    edit->ChangeValue(wxString::FromUTF8(utf8));
    // Return on key-up commits the typed text, and the checks that follow expect the in-place
    // editor closed.
    Key(WXK_RETURN, false, edit, wxEVT_KEY_UP);
    EXPECT_FALSE(edit->IsShown());
    EXPECT_EQ(Dlg()->InplaceItem(), -1);
    return item->m_itemId;
}

std::vector<std::uint8_t> GlyphorFixture::RingRows()
{
    // Centred on the bitmap's dot (16, 16), counted from the bottom row.
    std::vector<std::uint8_t> rows(32 * 4, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // up flips the row index so the ring is measured from the bottom row.
            const int up = 31 - y;
            const int d = (x - 16) * (x - 16) + (up - 16) * (up - 16);
            // Black where the squared distance lies strictly between 81 and 225. For example, x =
            // 16 and up = 26 gives 100, which is black.
            if (d < 15 * 15 && d > 9 * 9)
                rows[static_cast<std::size_t>(y) * 4 + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    return rows;
}

void GlyphorFixture::WritePicture(int number) { WritePicture(number, 32, 32, RingRows()); }

void GlyphorFixture::WritePicture(int number, int width, int height, const std::vector<std::uint8_t>& rows)
{
    // The library's bitmap: bottom row first, rows of whole 32-bit words, bit 0 black.
    const std::size_t row = static_cast<std::size_t>((width + 7) / 8);
    // Rows are padded to whole 32-bit words: a width of 120 gives row = 15 and stride = 16.
    const std::size_t stride = static_cast<std::size_t>((width - 1) / 32 + 1) * 4;
    ASSERT_EQ(rows.size(), row * static_cast<std::size_t>(height));
    // The 0xFF fill leaves the padding past each row white.
    std::vector<std::uint8_t> bits(stride * static_cast<std::size_t>(height), 0xFF);
    for (int y = 0; y < height; ++y)
        for (std::size_t i = 0; i < row; ++i)
            bits[stride * static_cast<std::size_t>(height - 1 - y) + i] =
                static_cast<std::uint8_t>(~rows[row * static_cast<std::size_t>(y) + i]);
    const auto rvx = LabelImage::BitsToRvx(number, width, height, bits.data(), bits.size());
    ASSERT_FALSE(rvx.empty());
    fs::create_directories(m_dir / "Image");
    char name[32];
    // Picture 3 becomes LabelImage03.rvx.
    std::snprintf(name, sizeof name, "LabelImage%02d.rvx", number);
    std::ofstream(m_dir / "Image" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(rvx.data()), static_cast<std::streamsize>(rvx.size()));
}

// Glyphor loaded into the real host in-process: the fixture installs the built library (and
// the printer font file it needs) in the host's program directory and reaches the editor
// through its windows, the mouse, the keys and its entry points.
#pragma once

#include <string>
#include <vector>

#include "GlyphorIds.h"
#include "HostFixture.h"
#include "LabelEditDlg.h"
#include "Resources.h"

class GlyphorFixture : public EditorFixture {
protected:
    GlyphorFixture() : EditorFixture("Glyphor.so", 3, IDD_LABEL_EDIT) {}
    void SetUp() override;

    // Starts the host with Glyphor as the last editor and these extra settings lines.
    void StartGlyphor(const std::string& extraSettings = "") { StartEditor(extraSettings); }

    CLabelEditDlg* Dlg() const { return static_cast<CLabelEditDlg*>(EditorWindow()); }
    CLabelCanvasModel& Model() const { return Dlg()->Model(); }
    CLabelCanvas* Canvas() const { return Dlg()->Canvas(); }

    // A new label through File, New, with the name dialog answered.
    void NewLabel(const std::string& name = "Test", const std::string& width = "60", const std::string& height = "40");

    // The mouse at dialog coordinates: over the canvas the canvas gets the event.
    void Mouse(wxEventType type, int x, int y);
    void Drag(int x0, int y0, int x1, int y1);
    void ClickAt(int x, int y) { Drag(x, y, x, y); }
    // A label dot in dialog coordinates (no scrolling).
    static int DotX(int x) { return x + 81; }
    static int DotY(int y) { return y + 5; }
    // A key pressed (down, then up), repeating (while it is held down) or let go, with the
    // focus in `focus` (the select tool when null).
    void Key(int code, bool repeat = false, wxWindow* focus = nullptr, wxEventType type = wxEVT_KEY_DOWN);
    // Exactly one key event, as the toolkit would hand it on.
    void KeyEvent(int code, bool repeat, wxWindow* focus, wxEventType type);

    // Makes an item with a tool button and a drag over the canvas (label dots); the item's
    // dialog is answered with OK (its handler keeps the values) or Cancel. Its id, or 0.
    int MakeItem(int button, int x0, int y0, int x1, int y1, bool ok = true);
    // A fixed text at a dot, its text typed into the in-place editor.
    int MakeFixedText(int x, int y, const std::string& utf8);
    // Picture `number` into the library (Image\LabelImage%02d.rvx): a 32 x 32 ring, or the
    // given rows, top row first, (width + 7) / 8 bytes each, 1 = black.
    void WritePicture(int number);
    void WritePicture(int number, int width, int height, const std::vector<std::uint8_t>& rows);
    // The ring of WritePicture(number) as such rows.
    static std::vector<std::uint8_t> RingRows();

    std::string InfoText(int id) const;
};

// Presses a dialog's OK button (its own handler checks and keeps the values) and gives the
// result the modal run would have.
int PressOk(wxDialog* dialog);
void SetText(wxWindow* parent, int id, const std::string& utf8);

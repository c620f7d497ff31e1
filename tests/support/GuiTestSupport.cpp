#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <X11/extensions/XTest.h>
#include "BuildPaths.h"
#include "TimeFactor.h"
#include "XServerClient.h"

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <typeinfo>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "platform/strings.h"
#include "platform/toolkitlabels.h"
#include "platform/textconv.h"

// Last: Xlib's macros (None, Status, ...) must not meet the headers above.
#include <gdk/gdkx.h>

static bool PumpFor(bool (*pred)(void*), void* ctx, std::chrono::milliseconds limit);

void PumpEvents(int milliseconds)
{
    // A time to let pass, not a limit: it stays as given.
    PumpFor([](void*) { return false; }, nullptr, std::chrono::milliseconds(milliseconds));
}

bool PumpUntilImpl(bool (*pred)(void*), void* ctx, int milliseconds)
{
    return PumpFor(pred, ctx, test_time::Scaled(std::chrono::milliseconds(milliseconds)));
}

static bool PumpFor(bool (*pred)(void*), void* ctx, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    for (;;) {
        if (pred(ctx))
            return true;
        // A wait whose time ran out while this thread was not running still gives the loop one
        // round before it judges: on a busy machine the bound may pass before the first round.
        const bool last = std::chrono::steady_clock::now() >= end;
        if (loop != nullptr) {
            while (loop->Pending())
                loop->Dispatch();
        }
        if (wxTheApp != nullptr) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
        if (last)
            return pred(ctx);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool WaitForWindowSize(wxWindow* window, int milliseconds)
{
    wxWindow* top = wxGetTopLevelParent(window);
    if (top == nullptr)
        return false;
    return PumpUntil([top] {
        auto* widget = static_cast<GtkWidget*>(top->GetHandle());
        return widget != nullptr && gtk_widget_get_allocated_width(widget) == top->GetSize().x &&
               gtk_widget_get_allocated_height(widget) == top->GetSize().y;
    }, milliseconds);
}

std::string CutLabelText(wxWindow* label)
{
    auto* widget = label != nullptr ? static_cast<GtkWidget*>(label->GetHandle()) : nullptr;
    if (widget == nullptr || !GTK_IS_LABEL(widget))
        return "no label";
    // Sizes set since the last turn of the loop are given out first.
    if (GtkWidget* top = gtk_widget_get_toplevel(widget); top != nullptr && GTK_IS_CONTAINER(top))
        gtk_container_check_resize(GTK_CONTAINER(top));
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    // The layout the label draws, wrapped (or not) at the width it was given.
    int textWidth = 0, textHeight = 0;
    pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(widget)), &textWidth, &textHeight);
    if (textWidth <= width && textHeight <= height && width == label->GetSize().x && height == label->GetSize().y)
        return std::string();
    return "the text takes " + std::to_string(textWidth) + " x " + std::to_string(textHeight) + " in " +
           std::to_string(width) + " x " + std::to_string(height) + " (the window says " +
           std::to_string(label->GetSize().x) + " x " + std::to_string(label->GetSize().y) + ")";
}

int ShownIcon(wxListCtrl* list, long row, int column)
{
    wxListItem item;
    item.SetId(row);
    item.SetColumn(column);
    item.SetMask(wxLIST_MASK_IMAGE);
    return list != nullptr && list->GetItem(item) ? item.GetImage() : -1;
}

std::string ArtifactDir()
{
    const char* env = std::getenv("ARTIFACT_DIR");
    std::string dir = env != nullptr && *env != '\0' ? env : ARTIFACT_DIR_BUILD;
    std::filesystem::create_directories(dir);
    return dir;
}

KoreanEdition::KoreanEdition()
{
    SetUiLanguage(UiLanguage::Korean);
    UseToolkitLabels(UiLanguage::Korean);
}

KoreanEdition::~KoreanEdition()
{
    SetUiLanguage(UiLanguage::English);
    UseToolkitLabels(UiLanguage::English);
}

std::string SaveScreenshot(wxWindow* window, const std::string& name) { return SaveScreenshot(window, name, {}); }

namespace {

// Whether a window and every window shown in it are mapped with a size: what is drawn before
// then draws nothing (black). A page its notebook does not show is not waited for.
bool ReadyToDraw(wxWindow* window)
{
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    if (widget == nullptr || !gtk_widget_get_mapped(widget) || gtk_widget_get_allocated_width(widget) <= 1 ||
        gtk_widget_get_allocated_height(widget) <= 1)
        return false;
    for (wxWindow* child : window->GetChildren()) {
        auto* inner = static_cast<GtkWidget*>(child->GetHandle());
        if (child->IsTopLevel() || inner == nullptr || !child->IsShown() || !gtk_widget_get_visible(inner) ||
            !gtk_widget_get_child_visible(inner))
            continue;
        if (!gtk_widget_get_mapped(inner))
            return false;
        if (!ReadyToDraw(child) && gtk_widget_get_allocated_width(inner) > 1 && gtk_widget_get_allocated_height(inner) > 1)
            return false;
    }
    return true;
}

// A picture with nothing drawn in it: no size, or black all over (the surface as made).
bool Unpainted(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    if (w <= 1 || h <= 1)
        return true;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x)
            if ((row[x] & 0xFFFFFF) != 0)
                return false;
    }
    return true;
}

// The largest rectangle of the picture that is pure black (the surface as made), by the
// largest rectangle under each row's histogram of black runs: one pass over the picture.
long LargestBlackBlock(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<int> heights(static_cast<std::size_t>(w) + 1, 0);
    std::vector<int> stack;
    long largest = 0;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x)
            heights[static_cast<std::size_t>(x)] = (row[x] & 0xFFFFFF) == 0 ? heights[static_cast<std::size_t>(x)] + 1 : 0;
        stack.clear();
        for (int x = 0; x <= w; ++x) {
            const int height = heights[static_cast<std::size_t>(x)];  // heights[w] stays 0
            while (!stack.empty() && heights[static_cast<std::size_t>(stack.back())] >= height) {
                const int top = heights[static_cast<std::size_t>(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                largest = std::max(largest, static_cast<long>(top) * (x - left));
            }
            stack.push_back(x);
        }
    }
    return largest;
}

// Whether the toolkit's theme paints black where windows have no colour of their own: then a
// black block may be drawn rather than left unpainted.
bool ThemePaintsBlack()
{
    for (wxSystemColour c : {wxSYS_COLOUR_BTNFACE, wxSYS_COLOUR_WINDOW, wxSYS_COLOUR_APPWORKSPACE,
                             wxSYS_COLOUR_LISTBOX}) {
        const wxColour colour = wxSystemSettings::GetColour(c);
        if (colour.IsOk() && colour.Red() == 0 && colour.Green() == 0 && colour.Blue() == 0)
            return true;
    }
    return false;
}

// What of the picture looks left unpainted: "" when nothing does.
std::string UnpaintedBlock(cairo_surface_t* surface)
{
    const long w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    if (ThemePaintsBlack())
        return std::string();
    const long block = LargestBlackBlock(surface);
    if (block * 4 < w * h)
        return std::string();
    return "a pure black block of " + std::to_string(block) + " pixels in " + std::to_string(w) + " x " +
           std::to_string(h) + " was left unpainted";
}

}  // namespace

std::string SaveScreenshot(wxWindow* window, const std::string& name, const std::vector<wxWindow*>& floating)
{
    GtkWidget* widget = window != nullptr ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr;
    if (widget == nullptr || !gtk_widget_get_realized(widget)) {
        ADD_FAILURE() << name << ": the window is not on the screen";
        return std::string();
    }
    // Taken as the user sees the window: once it and its parts are mapped at their sizes, and
    // after the work the toolkit leaves for idle time (a list lays out its rows then).
    if (!PumpUntil([&] { return ReadyToDraw(window); }, 10000))
        ADD_FAILURE() << name << ": the window never showed whole at its size";
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        while (loop->Pending())
            loop->Dispatch();
    if (wxTheApp != nullptr) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
    // Sizes set since the last turn of the loop are given out first: a widget drawn before
    // that draws nothing.
    const auto allocate = [](GtkWidget* top) {
        if (top != nullptr && GTK_IS_CONTAINER(top))
            gtk_container_check_resize(GTK_CONTAINER(top));
    };
    for (wxWindow* w : floating)
        if (w != nullptr)
            allocate(gtk_widget_get_toplevel(static_cast<GtkWidget*>(w->GetHandle())));
    allocate(gtk_widget_get_toplevel(widget));
    // Drawn into a picture of its own rather than read back from the screen:
    // other test programs' windows share the virtual display and may cover it.
    const int w = gtk_widget_get_allocated_width(widget);
    const int h = gtk_widget_get_allocated_height(widget);
    if (w <= 1 || h <= 1) {
        ADD_FAILURE() << name << ": the window has no size to draw (" << w << " x " << h << ")";
        return std::string();
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(widget, cr);
    const wxPoint origin = window->GetScreenPosition();
    for (wxWindow* over : floating) {
        GtkWidget* overWidget = over != nullptr && over->IsShown() ? static_cast<GtkWidget*>(over->GetHandle()) : nullptr;
        if (overWidget == nullptr || !gtk_widget_get_realized(overWidget))
            continue;
        const wxPoint at = over->GetScreenPosition() - origin;
        cairo_save(cr);
        cairo_translate(cr, at.x, at.y);
        gtk_widget_draw(overWidget, cr);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    if (Unpainted(surface)) {
        ADD_FAILURE() << name << ": the capture is unpainted (" << w << " x " << h << ", black all over)";
        cairo_surface_destroy(surface);
        return std::string();
    }
    if (const std::string block = UnpaintedBlock(surface); !block.empty()) {
        ADD_FAILURE() << name << ": the capture is partly unpainted (" << block << ")";
        cairo_surface_destroy(surface);
        return std::string();
    }
    const std::string path = ArtifactDir() + "/" + name + ".png";
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok ? path : std::string();
}

namespace {
// The toolkit's own box, built but shown without a modal loop so that it can be drawn.
class RecordedBox : public wxGenericMessageDialog {
public:
    RecordedBox(wxWindow* parent, const MessageBoxCall& call)
        : wxGenericMessageDialog(parent, FromUtf8(call.text), FromUtf8(call.caption), MessageBoxStyle(call.type))
    {
        SetMessageBoxLabels(*this, call.type);
        DoCreateMsgdialog();
    }
};
}  // namespace

std::string SaveMessageBoxScreenshot(wxWindow* parent, const MessageBoxCall& call, const std::string& name)
{
    auto* box = new RecordedBox(parent, call);
    // The box outlives this call until the loop deletes it: its handler holds its own flag.
    const auto painted = std::make_shared<bool>(false);
    box->Bind(wxEVT_PAINT, [painted](wxPaintEvent& event) {
        *painted = true;
        event.Skip();
    });
    box->Show();
    // Drawn only after its first paint with every part mapped: before that it draws as black.
    const auto mapped = [](wxWindow* w) {
        auto* widget = static_cast<GtkWidget*>(w->GetHandle());
        return widget != nullptr && gtk_widget_get_mapped(widget) && w->IsShownOnScreen();
    };
    const bool ready = PumpUntil(
        [&] {
            if (!*painted || !mapped(box))
                return false;
            for (wxWindow* child : box->GetChildren())
                if (!mapped(child))
                    return false;
            return true;
        },
        10000);
    const std::string path = ready ? SaveScreenshot(box, name) : std::string();
    box->Destroy();
    return path;
}

std::vector<std::string> MessageBoxButtonTexts(wxWindow* parent, const MessageBoxCall& call)
{
    RecordedBox box(parent, call);
    std::vector<std::string> texts;
    std::function<void(wxWindow*)> collect = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            if (auto* button = dynamic_cast<wxButton*>(child))
                texts.push_back(wxStripMenuCodes(button->GetLabel(), wxStrip_Menu).utf8_string());
            collect(child);
        }
    };
    collect(&box);
    return texts;
}

CallLater::CallLater(std::function<void()> fn) : m_fn(std::make_shared<std::function<void()>>(std::move(fn)))
{
    wxTheApp->CallAfter([held = std::weak_ptr<std::function<void()>>(m_fn)] {
        if (const auto fn = held.lock())
            (*fn)();
    });
}

MessageBoxRecorder::MessageBoxRecorder()
{
    SetMessageBoxHook([this](const MessageBoxCall& call) -> int {
        m_shown.push_back(call);
        if (m_whileShown)
            m_whileShown(call);
        if (m_answers.empty())
            return IDOK;
        int answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        return answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHook(nullptr); }

std::vector<std::string> MessageBoxRecorder::Texts() const
{
    std::vector<std::string> texts;
    for (const MessageBoxCall& c : m_shown)
        texts.push_back(c.text);
    return texts;
}

void SetEdit(wxDialog* dialog, int id, const std::string& utf8)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->ChangeValue(wxString::FromUTF8(utf8));
}

bool KeyboardIsOurs() { return std::getenv("MORVANE_KEYBOARD") != nullptr; }

std::string EditText(wxDialog* dialog, int id)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
    return edit != nullptr ? edit->GetValue().utf8_string() : "<none>";
}

void PressButton(wxWindow* window)
{
    ASSERT_NE(window, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, window->GetId());
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

void PressKey(wxDialog* dialog, int keyCode, wxWindow* focus)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = keyCode;
    event.SetEventObject(focus);
    dialog->GetEventHandler()->ProcessEvent(event);
}

namespace XInput {
namespace {

// Counts the events of one type that the toolkit dispatches while it is installed. A key
// press shows first as the top level's char hook, which a dialog may take for itself (Enter,
// Esc), and then no key-down follows: for key-down the char hook counts as well.
class Counter : public wxEventFilter {
public:
    explicit Counter(wxEventType type) : m_type(type) { wxEvtHandler::AddFilter(this); }
    ~Counter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == m_type || (m_type == wxEVT_KEY_DOWN && type == wxEVT_CHAR_HOOK))
            ++m_count;
        return Event_Skip;
    }
    int Count() const { return m_count; }

private:
    wxEventType m_type;
    int m_count = 0;
};

constexpr int kWaitMs = 5000;

template <class Send>
bool SendAndWait(wxEventType type, Send send, int waitMs = kWaitMs)
{
    Counter counter(type);
    wxUIActionSimulator sim;
    if (!send(sim))
        return false;
    return PumpUntil([&] { return counter.Count() > 0; }, waitMs);
}

}  // namespace

bool Focus(wxWindow* window)
{
    if (window == nullptr)
        return false;
    wxWindow* top = wxGetTopLevelParent(window);
    top->Show();
    top->Raise();
    // Without a window manager the server may send keys to the window under the pointer.
    wxUIActionSimulator sim;
    sim.MouseMove(top->GetScreenRect().GetPosition() + wxPoint(5, 5));
    window->SetFocus();
    return PumpUntil([&] { return wxWindow::FindFocus() == window; }, kWaitMs);
}

bool Activate(wxWindow* window)
{
    auto* top = window != nullptr ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window)) : nullptr;
    if (top == nullptr)
        return false;
    top->Show();
    top->Raise();
    wxUIActionSimulator sim;
    sim.MouseMove(top->GetScreenRect().GetPosition() + wxPoint(5, 5));
    GdkWindow* gdk = gtk_widget_get_window(top->GetHandle());
    if (gdk == nullptr)
        return false;
    // Without a window manager on the server this sets the input focus itself.
    gdk_window_focus(gdk, GDK_CURRENT_TIME);
    return PumpUntil([&] { return top->IsActive(); }, kWaitMs);
}

bool KeyDown(int keyCode)
{
    return SendAndWait(wxEVT_KEY_DOWN, [&](wxUIActionSimulator& sim) { return sim.KeyDown(keyCode); });
}

bool KeyUp(int keyCode)
{
    return SendAndWait(wxEVT_KEY_UP, [&](wxUIActionSimulator& sim) { return sim.KeyUp(keyCode); });
}

bool Key(int keyCode)
{
    // Up goes out with down, as a quick press sends them: a key left down while a slow
    // handler runs would make the server repeat it, and each repeat run the handler again.
    Counter down(wxEVT_KEY_DOWN), up(wxEVT_KEY_UP);
    wxUIActionSimulator sim;
    if (!sim.KeyDown(keyCode) || !sim.KeyUp(keyCode))
        return false;
    if (!PumpUntil([&] { return down.Count() > 0; }, kWaitMs))
        return false;
    // A key that closed its window comes up where no window of ours may have the focus.
    PumpUntil([&] { return up.Count() > 0; }, 1000);
    return true;
}

bool Click(wxWindow* window) { return Click(window, wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2)); }

bool Click(wxWindow* window, const wxPoint& at)
{
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(at));
    return SendAndWait(wxEVT_LEFT_UP, [&](wxUIActionSimulator& s) { return s.MouseDown() && s.MouseUp(); });
}

bool DoubleClick(wxWindow* window, const wxPoint& at)
{
    // The move and the four button events go to the server at once, on the toolkit's own
    // connection, so that the server takes them in this order. Sent one at a time, each after
    // the toolkit has handled the one before (as the simulator sends them), the two clicks can
    // lie further apart than the double-click time on a busy machine, and then count as two; a
    // move sent on another connection can reach the server after the clicks.
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    const wxPoint screen = window->ClientToScreen(at);
    Counter counter(wxEVT_LEFT_DCLICK);
    if (XTestFakeMotionEvent(display, -1, screen.x, screen.y, CurrentTime) == 0)
        return false;
    for (const Bool down : {True, False, True, False}) {
        if (XTestFakeButtonEvent(display, 1, down, CurrentTime) == 0)
            return false;
    }
    XFlush(display);
    return PumpUntil([&] { return counter.Count() > 0; }, kWaitMs);
}

bool KeyFor(int keyCode, int modifiers, wxEventType awaited)
{
    return SendAndWait(awaited, [&](wxUIActionSimulator& s) { return s.Char(keyCode, modifiers); });
}

bool ClickFor(const wxPoint& screen, wxEventType awaited)
{
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    return SendAndWait(awaited, [&](wxUIActionSimulator& s) { return s.MouseDown() && s.MouseUp(); });
}

bool MoveScreen(const wxPoint& screen)
{
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    if (XTestFakeMotionEvent(display, -1, screen.x, screen.y, CurrentTime) == 0)
        return false;
    XSync(display, False);
    return true;
}

bool ClickScreen()
{
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    for (const Bool down : {True, False}) {
        if (XTestFakeButtonEvent(display, 1, down, CurrentTime) == 0)
            return false;
    }
    XSync(display, False);
    return true;
}

bool CloseWindow(wxWindow* topLevel)
{
    GtkWidget* widget = topLevel != nullptr ? static_cast<GtkWidget*>(topLevel->GetHandle()) : nullptr;
    GdkWindow* window = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    if (window == nullptr || !GDK_IS_X11_WINDOW(window))
        return false;
    return SendAndWait(wxEVT_CLOSE_WINDOW, [&](wxUIActionSimulator&) {
        return xserver::SendCloseRequest(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window));
    });
}

}  // namespace XInput

std::string Cp949(const char* utf8) { return ToCp949(wxString::FromUTF8(utf8)); }

std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The generic list (the toolkit's on GTK) draws a cell's text up to 8 pixels before the
// column's end, a caption 6 pixels in from both sides, a row's check box 5 pixels in from both
// sides of its room at the start of column 0 and an icon 5 pixels before the text.
int ListCheckBoxRight(wxListCtrl* list) { return wxRendererNative::Get().GetCheckBoxSize(list).x + 2 * 5; }

std::vector<std::string> CutListTexts(wxListCtrl* list, const std::vector<int>& iconColumns, long first, long last)
{
    std::vector<std::string> cut;
    wxWindow* header = list;
    for (wxWindow* child : list->GetChildren())
        if (std::string(typeid(*child).name()).find("wxListHeaderWindow") != std::string::npos)
            header = child;
    int iconWidth = 0;
    int iconHeight = 0;
    if (const wxImageList* images = list->GetImageList(wxIMAGE_LIST_SMALL))
        images->GetSize(0, iconWidth, iconHeight);
    if (last < 0 || last >= list->GetItemCount())
        last = list->GetItemCount() - 1;
    for (int c = 0; c < list->GetColumnCount(); ++c) {
        const int width = list->GetColumnWidth(c);
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(c, column);
        if (header->GetTextExtent(column.GetText()).x + 2 * 6 > width)
            cut.push_back("-1," + std::to_string(c) + ": " + column.GetText().utf8_string());
        int room = width - 8;
        if (c == 0 && list->HasCheckBoxes())
            room -= ListCheckBoxRight(list);
        const bool icons = std::find(iconColumns.begin(), iconColumns.end(), c) != iconColumns.end();
        // The widest text of the column decides; a column wider than every text of it is whole.
        int widest = 0;
        long widestRow = -1;
        for (long r = first; r <= last; ++r) {
            int w = list->GetTextExtent(list->GetItemText(r, c)).x;
            wxListItem cell;
            cell.SetId(r);
            cell.SetColumn(c);
            cell.SetMask(wxLIST_MASK_IMAGE);
            // An icon is drawn before the text, inside the same room.
            if (icons && list->GetItem(cell) && cell.GetImage() >= 0)
                w += w > 0 ? iconWidth + 5 : iconWidth;
            if (w > widest) {
                widest = w;
                widestRow = r;
            }
        }
        if (widestRow >= 0 && widest > room)
            cut.push_back(std::to_string(widestRow) + "," + std::to_string(c) + ": " +
                          list->GetItemText(widestRow, c).utf8_string());
    }
    return cut;
}

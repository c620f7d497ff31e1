// The toolkit's own labels in Korean from GTK's own catalog: stock buttons, the buttons of the
// message boxes and of the file dialogs show the catalog's text as Python's gettext reads it
// from the same file, and English comes back with the English edition. And a message box's
// button answers at the first click, whatever window held the mouse when it opened.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stockitem.h>

#include "GuiTestSupport.h"
#include "PythonScript.h"
#include "platform/toolkitlabels.h"
#include "platform/ui.h"

namespace {

// The label a GTK button shows: the text of the label inside it.
std::string ShownLabel(GtkWidget* widget)
{
    if (widget == nullptr)
        return "<none>";
    if (GTK_IS_LABEL(widget))
        return gtk_label_get_label(GTK_LABEL(widget));
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        std::string found;
        for (GList* c = children; c != nullptr && found.empty(); c = c->next)
            if (std::string text = ShownLabel(GTK_WIDGET(c->data)); text != "<none>")
                found = text;
        g_list_free(children);
        return found.empty() ? "<none>" : found;
    }
    return "<none>";
}

// The catalog's translation of a GTK stock label, as Python's gettext reads the same file.
std::string CatalogText(const std::string& label)
{
    std::string out = RunPython(
        "import sys, gettext\n"
        "t = gettext.GNUTranslations(open(sys.argv[1], \"rb\"))\n"
        "print(t.pgettext(\"Stock label\", sys.argv[2]), end=\"\")\n",
        ToolkitCatalogPath() + " \"" + label + "\"");
    return out;
}

class EnglishAfter {
public:
    ~EnglishAfter() { UseToolkitLabels(UiLanguage::English); }
};

// The message box shown now (GTK's own dialog, which the toolkit keeps off its list).
GtkWidget* ShownMessageBox()
{
    GtkWidget* found = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t != nullptr; t = t->next)
        if (GTK_IS_MESSAGE_DIALOG(t->data) && gtk_widget_get_visible(GTK_WIDGET(t->data)))
            found = GTK_WIDGET(t->data);
    g_list_free(tops);
    return found;
}

struct BoxSeen {
    std::string buttons[3];  // the buttons of the responses asked for
    bool shown = false;
};

// Shows a box of the type, reads the labels of the responses' buttons and answers the last.
int ShowBox(UINT type, const std::vector<GtkResponseType>& responses, BoxSeen& seen)
{
    const CallLater drive([&] {
        GtkWidget* box = nullptr;
        PumpUntil([&] { return (box = ShownMessageBox()) != nullptr; }, 10000);
        if (box == nullptr)
            return;
        seen.shown = true;
        for (std::size_t i = 0; i < responses.size(); ++i)
            seen.buttons[i] = ShownLabel(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), responses[i]));
        gtk_dialog_response(GTK_DIALOG(box), responses.back());
    });
    // Shown as to a user, not logged: the test answers it.
    const char* log = std::getenv("PLATFORM_MSGBOX_LOG");
    const std::string kept = log != nullptr ? log : "";
    unsetenv("PLATFORM_MSGBOX_LOG");
    const int answer = MessageBox(nullptr, "text", "caption", type);
    if (log != nullptr)
        setenv("PLATFORM_MSGBOX_LOG", kept.c_str(), 1);
    return answer;
}

TEST(ToolkitLabels, KoreanFromTheToolkitsCatalog)
{
    if (!std::filesystem::exists(ToolkitCatalogPath()))
        GTEST_SKIP() << "GTK's Korean catalog (" << ToolkitCatalogPath()
                     << ", package libgtk-3-common) is not installed: nothing to show the labels in";
    const std::string ok = CatalogText("_OK"), cancel = CatalogText("_Cancel"), yes = CatalogText("_Yes"),
                      no = CatalogText("_No"), open = CatalogText("_Open"), save = CatalogText("_Save");
    // The catalog has them in Korean: else this test would show nothing.
    for (const std::string& text : {ok, cancel, yes, no, open, save})
        ASSERT_EQ(text.find('_'), text.size() - 3) << text;

    EnglishAfter english;
    ASSERT_TRUE(UseToolkitLabels(UiLanguage::Korean));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "labels");
    // Buttons made with a stock id and no label.
    for (const auto& [id, text] : {std::pair{wxID_OK, ok}, std::pair{wxID_CANCEL, cancel}}) {
        auto* button = new wxButton(frame, id);
        EXPECT_EQ(ShownLabel(static_cast<GtkWidget*>(button->GetHandle())), text);
    }
    // The toolkit's labels as it asks for them: with the catalog's mnemonic where its own label
    // has one, with the dots of a label that opens a dialog, and without a mnemonic where its
    // label has none ("Add").
    struct StockCase {
        int id;
        const char* gtk;
        bool mnemonic;
        const char* tail;
    };
    for (const StockCase& c : {StockCase{wxID_OPEN, "_Open", true, "..."}, StockCase{wxID_SAVEAS, "Save _As", true, "..."},
                               StockCase{wxID_ADD, "_Add", false, ""}, StockCase{wxID_YES, "_Yes", true, ""}}) {
        std::string expected = CatalogText(c.gtk);
        const std::size_t mark = expected.find("(_");
        ASSERT_NE(mark, std::string::npos) << expected;
        if (c.mnemonic)
            expected[mark + 1] = '&';
        else
            expected.erase(mark);
        EXPECT_EQ(wxGetStockLabel(c.id).utf8_string(), expected + c.tail) << c.gtk;
    }
    // Message boxes, the way every box of the program is shown.
    struct BoxCase {
        UINT type;
        std::vector<GtkResponseType> responses;
        std::vector<std::string> labels;
        int answer;
    };
    const BoxCase boxes[] = {
        {MB_YESNO, {GTK_RESPONSE_YES, GTK_RESPONSE_NO}, {yes, no}, IDNO},
        {MB_YESNOCANCEL, {GTK_RESPONSE_YES, GTK_RESPONSE_NO, GTK_RESPONSE_CANCEL}, {yes, no, cancel}, IDCANCEL},
        {MB_OKCANCEL, {GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL}, {ok, cancel}, IDCANCEL},
        {MB_OK, {GTK_RESPONSE_OK}, {ok}, IDOK},
    };
    for (const BoxCase& c : boxes) {
        SCOPED_TRACE(c.type);
        BoxSeen seen;
        EXPECT_EQ(ShowBox(c.type, c.responses, seen), c.answer);
        ASSERT_TRUE(seen.shown);
        for (std::size_t i = 0; i < c.labels.size(); ++i)
            EXPECT_EQ(seen.buttons[i], c.labels[i]);
    }
    // The file dialogs' buttons.
    for (const auto& [style, accept] : {std::pair{wxFD_OPEN, open}, std::pair{wxFD_SAVE, save}}) {
        wxFileDialog dlg(frame, "files", "/tmp", "", "*", style);
        auto* chooser = GTK_DIALOG(dlg.GetHandle());
        EXPECT_EQ(ShownLabel(gtk_dialog_get_widget_for_response(chooser, GTK_RESPONSE_ACCEPT)), accept);
        EXPECT_EQ(ShownLabel(gtk_dialog_get_widget_for_response(chooser, GTK_RESPONSE_CANCEL)), cancel);
    }

    // The English edition's labels are the toolkit's own again.
    ASSERT_TRUE(UseToolkitLabels(UiLanguage::English));
    auto* button = new wxButton(frame, wxID_CANCEL);
    EXPECT_EQ(ShownLabel(static_cast<GtkWidget*>(button->GetHandle())), "_Cancel");
    BoxSeen seen;
    EXPECT_EQ(ShowBox(MB_YESNO, {GTK_RESPONSE_YES, GTK_RESPONSE_NO}, seen), IDNO);
    EXPECT_EQ(seen.buttons[0], "_Yes");
    frame->Destroy();
    PumpEvents(20);
}

// A catalog that is missing or damaged leaves the toolkit's English labels.
TEST(ToolkitLabels, AMissingOrDamagedCatalogLeavesEnglish)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("labels-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir / "damaged.mo", std::ios::binary) << std::string("\xde\x12\x04\x95\0\0\0\0\xff\xff\xff\x7f", 12)
                                                            << std::string(40, '\0');
    }
    EnglishAfter english;
    for (const std::string& path : {(dir / "missing.mo").string(), (dir / "damaged.mo").string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(UseToolkitLabels(UiLanguage::Korean, path));
        auto* frame = new wxFrame(nullptr, wxID_ANY, "labels");
        auto* button = new wxButton(frame, wxID_CANCEL);
        EXPECT_EQ(ShownLabel(static_cast<GtkWidget*>(button->GetHandle())), "_Cancel");
        frame->Destroy();
    }
    PumpEvents(20);
    std::filesystem::remove_all(dir);
}

// A box opened while a window holds the mouse (a press whose release has not come, as when a
// grid's click commits an edit that asks) takes its Yes at the first click, as a user expects.
TEST(MessageBoxes, YesTakesOneClickWhileAWindowHoldsTheMouse)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "held", wxDefaultPosition, wxSize(300, 200));
    auto* panel = new wxPanel(frame);
    frame->Show();
    panel->Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
    ASSERT_TRUE(WaitForWindowSize(panel, 5000));
    panel->CaptureMouse();
    ASSERT_EQ(wxWindow::GetCapture(), panel);
    std::string failure;
    bool responded = false;
    const CallLater drive([&] {
        GtkWidget* box = nullptr;
        GtkWidget* yes = nullptr;
        const bool up = PumpUntil(
            [&] {
                box = ShownMessageBox();
                yes = box != nullptr ? gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_YES) : nullptr;
                return yes != nullptr && gtk_widget_get_mapped(yes) && gtk_widget_get_allocated_width(yes) > 1;
            },
            10000);
        if (!up) {
            failure = "no box with a Yes button came up";
            return;
        }
        g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog*, gint, gpointer flag) {
                             *static_cast<bool*>(flag) = true;
                         }),
                         &responded);
        // The button's middle on the screen, through its dialog's window.
        int mx = 0, my = 0, x = 0, y = 0;
        gtk_widget_translate_coordinates(yes, box, gtk_widget_get_allocated_width(yes) / 2,
                                         gtk_widget_get_allocated_height(yes) / 2, &mx, &my);
        gdk_window_get_origin(gtk_widget_get_window(box), &x, &y);
        // As a user's hand, the pointer comes onto the button before it presses.
        if (!XInput::MoveScreen(wxPoint(x + mx, y + my)) ||
            !PumpUntil([&] { return (gtk_widget_get_state_flags(yes) & GTK_STATE_FLAG_PRELIGHT) != 0; }, 5000) ||
            !XInput::ClickScreen()) {
            failure = "the pointer did not come onto the button";
            gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_NO);
            return;
        }
        // The box ends once this call returns to its loop; what the click did shows as its response.
        if (!PumpUntil([&] { return responded; }, 5000)) {
            failure = "the first click left the box up";
            gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_NO);
        }
    });
    const char* log = std::getenv("PLATFORM_MSGBOX_LOG");
    const std::string kept = log != nullptr ? log : "";
    unsetenv("PLATFORM_MSGBOX_LOG");
    const int answer = MessageBox(nullptr, "Save the changes?", "caption", MB_YESNO | MB_ICONQUESTION);
    if (log != nullptr)
        setenv("PLATFORM_MSGBOX_LOG", kept.c_str(), 1);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(answer, IDYES);
    if (panel->HasCapture())
        panel->ReleaseMouse();
    frame->Destroy();
}

}  // namespace

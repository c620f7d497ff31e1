// File dialog filters as the toolkit's dialog applies them: every editor's filter matches its
// extensions in any case, asked of the dialog's own GTK filter.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <string>

#include <wx/filedlg.h>

#include "platform/ui.h"

namespace {

// Whether the filter the dialog shows first lets a file of this name through.
bool Shown(wxFileDialog& dlg, const char* name)
{
    GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dlg.GetHandle()));
    if (filter == nullptr)
        return false;
    GtkFileFilterInfo info{};
    info.contains = static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME);
    info.filename = name;
    info.display_name = name;
    return gtk_file_filter_filter(filter, &info) != 0;
}

}  // namespace

TEST(FileFilter, PatternsMatchInAnyCase)
{
    struct Case {
        const char* filter;
        const char* shown[3];
        const char* hidden;
    };
    const Case cases[] = {
        {"Bitmap File (*.BMP)|*.BMP|All File (*.*)|*.*||", {"lower.bmp", "UPPER.BMP", "Mixed.Bmp"}, "picture.png"},
        {"LabelFormat (*.lfm)|*.lfm||", {"label.lfm", "LABEL.LFM", "Label.Lfm"}, "label.lfm.bak"},
        {"Excel (*.xls;*.xlsx)|*.xls;*.xlsx||", {"keys.XLSX", "keys.xls", "Keys.Xls"}, "keys.csv"},
        {"Portable Network Graphics (*.PNG)|*.PNG", {"a.png", "B.PNG", "c.pNg"}, "d.gif"},
    };
    for (const Case& c : cases) {
        wxFileDialog dlg(nullptr, "Open", wxString(), wxString(), wxString::FromUTF8(ToolkitFileFilter(c.filter)),
                         wxFD_OPEN);
        for (const char* name : c.shown)
            EXPECT_TRUE(Shown(dlg, name)) << c.filter << " " << name;
        EXPECT_FALSE(Shown(dlg, c.hidden)) << c.filter << " " << c.hidden;
    }
    // The descriptions stay as they are; only the patterns change.
    EXPECT_EQ(ToolkitFileFilter("LabelFormat (*.lfm)|*.lfm||"), "LabelFormat (*.lfm)|*.[lL][fF][mM]");
    EXPECT_EQ(ToolkitFileFilter(""), "*.*|*.*");
}

#include "platform/toolkitlabels.h"

#include <memory>
#include <utility>

#include <wx/arrstr.h>
#include <wx/defs.h>
#include <wx/stockitem.h>
#include <wx/translation.h>
#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "platform/mocatalog.h"

#ifndef TOOLKIT_LOCALE_DIR
#define TOOLKIT_LOCALE_DIR "/usr/share/locale"
#endif

namespace {

// The contexts the toolkit's stock labels are translated in, first the plain buttons', and the
// domains that GTK looks their translations up under.
struct StockContext {
    const char* context;
    const char* domain;
};
constexpr StockContext kStockContexts[] = {
    {"Stock label", "gtk30"},
    {"Stock label, navigation", "gtk30-navigation"},
    {"Stock label, media", "gtk30-media"},
};

// The stock translations in force: kept for the process's life, since GTK holds on to the
// texts its translate function gives back.
struct StockLabels {
    bool active = false;
    MoEntries entries;  // "context\x04label" -> translation, GTK's own forms
};
StockLabels& Stock()
{
    static auto* labels = new StockLabels;
    return *labels;
}

// "_Cancel" (GTK) as the toolkit's "&Cancel", and back.
std::string GtkToWx(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_' && i + 1 < text.size() && text[i + 1] == '_') {
            out += '_';
            ++i;
        } else if (text[i] == '_') {
            out += '&';
        } else if (text[i] == '&') {
            out += "&&";
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string WithoutMnemonic(const std::string& text, char mark)
{
    std::string out;
    for (char c : text)
        if (c != mark)
            out += c;
    return out;
}

// GTK's translations of its stock labels, under their contexts ("context\x04label").
MoEntries StockEntries(const MoEntries& gtk)
{
    MoEntries stock;
    for (const StockContext& c : kStockContexts) {
        const std::string prefix = std::string(c.context) + '\x04';
        for (auto it = gtk.lower_bound(prefix); it != gtk.end() && it->first.compare(0, prefix.size(), prefix) == 0;
             ++it)
            stock.insert(*it);
    }
    return stock;
}

// The toolkit's stock labels (its own catalog's originals) with their translations from GTK's
// stock labels (StockEntries): the same label with its mnemonic where both mark the same
// letter, else the one that reads the same without it.
MoEntries StockLabelCatalog(const MoEntries& stock)
{
    std::map<std::string, std::string> exact, plain;
    for (const auto& [key, translation] : stock) {
        if (translation.empty())
            continue;
        const std::string label = key.substr(key.find('\x04') + 1);
        exact.emplace(GtkToWx(label), GtkToWx(translation));
        plain.emplace(WithoutMnemonic(label, '_'), GtkToWx(translation));
    }
    MoEntries catalog;
    catalog[""] = "Content-Type: text/plain; charset=UTF-8\n";
    for (int id = wxID_LOWEST; id <= wxID_HIGHEST; ++id) {
        if (!wxIsStockID(id))
            continue;
        // Asked while no catalog is in force: the toolkit's original label.
        std::string label = wxGetStockLabel(id, wxSTOCK_WITH_MNEMONIC).utf8_string();
        std::string dots;
        for (const std::string tail : {"...", "\xE2\x80\xA6"})
            if (label.size() > tail.size() && label.compare(label.size() - tail.size(), tail.size(), tail) == 0) {
                dots = tail;
                label.erase(label.size() - tail.size());
            }
        std::string translated;
        if (auto e = exact.find(label); e != exact.end())
            translated = e->second;
        else if (auto p = plain.find(WithoutMnemonic(label, '&')); p != plain.end())
            translated = p->second;
        if (translated.empty())
            continue;
        // The translation without its mnemonic ("취소(&C)" as "취소"), for a label that has none
        // and for the places that ask for the label without it.
        const std::size_t open = translated.rfind("(&");
        const std::string bare = open != std::string::npos && translated.back() == ')'
                                     ? translated.substr(0, open)
                                     : WithoutMnemonic(translated, '&');
        const bool marked = label.find('&') != std::string::npos;
        catalog[label + dots] = (marked ? translated : bare) + dots;
        catalog.emplace(WithoutMnemonic(label, '&') + dots, bare + dots);
    }
    return catalog;
}

// Hands the toolkit our catalog for its own texts' domain.
class StockLabelLoader : public wxTranslationsLoader {
public:
    explicit StockLabelLoader(std::vector<unsigned char> mo) : m_mo(std::move(mo)) {}
    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override
    {
        if (!domain.StartsWith("wxstd") || lang != "ko")
            return nullptr;
        wxScopedCharBuffer data = wxScopedCharBuffer::CreateNonOwned(reinterpret_cast<const char*>(m_mo.data()),
                                                                     m_mo.size());
        return wxMsgCatalog::CreateFromData(data, domain);
    }
    wxArrayString GetAvailableTranslations(const wxString&) const override
    {
        wxArrayString languages;
        languages.push_back("ko");
        return languages;
    }

private:
    std::vector<unsigned char> m_mo;
};

#ifdef __WXGTK__
// GTK's stock buttons (the toolkit's buttons with a stock id, the file dialogs') look their
// labels up through this, in place of the process's locale, which may have no Korean.
gchar* TranslateStockLabel(const gchar* label, gpointer context)
{
    const StockLabels& stock = Stock();
    if (stock.active) {
        auto it = stock.entries.find(std::string(static_cast<const char*>(context)) + '\x04' + label);
        if (it != stock.entries.end())
            return const_cast<gchar*>(it->second.c_str());
    }
    return const_cast<gchar*>(g_dpgettext2("gtk30", static_cast<const char*>(context), label));
}

void InstallStockTranslation()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    // The stock table sets up its own translate functions when first used: ours come after.
    GtkStockItem item;
    gtk_stock_lookup("gtk-ok", &item);
    for (const StockContext& c : kStockContexts)
        gtk_stock_set_translate_func(c.domain, TranslateStockLabel, const_cast<char*>(c.context), nullptr);
    G_GNUC_END_IGNORE_DEPRECATIONS
}
#endif

}  // namespace

std::string ToolkitCatalogPath() { return TOOLKIT_LOCALE_DIR "/ko/LC_MESSAGES/gtk30.mo"; }

bool UseToolkitLabels(UiLanguage language, const std::string& catalogPath)
{
    StockLabels& stock = Stock();
    stock.active = false;
    wxTranslations::Set(nullptr);
    if (language != UiLanguage::Korean)
        return true;
    MoEntries gtk;
    if (!ReadMoCatalogFile(catalogPath.empty() ? ToolkitCatalogPath() : catalogPath, gtk))
        return false;
    const MoEntries kept = StockEntries(gtk);
    if (kept.empty())
        return false;
    const MoEntries labels = StockLabelCatalog(kept);
    auto* translations = new wxTranslations;
    translations->SetLoader(new StockLabelLoader(WriteMoCatalog(labels)));
    translations->SetLanguage("ko");
    wxTranslations::Set(translations);
    if (!translations->AddStdCatalog()) {
        wxTranslations::Set(nullptr);
        return false;
    }
#ifdef __WXGTK__
    InstallStockTranslation();
#endif
    // Texts GTK already handed out stay valid: entries are only ever added.
    for (auto& entry : kept)
        stock.entries.insert(entry);
    stock.active = true;
    return true;
}

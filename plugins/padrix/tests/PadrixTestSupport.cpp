/*
 * Helpers for the Padrix fixture that read the loaded editor dialog's controls by id and build the
 * key tables and page-0 labels that tests compare against.
 */
#include "PadrixTestSupport.h"

#include <fstream>
#include <iterator>

#include <wx/listctrl.h>

#include "platform/textconv.h"

using namespace padrix;

wxListCtrl* PadrixFixture::ScaleList() const { return dynamic_cast<wxListCtrl*>(Control(IDC_SCALE_LIST)); }

std::string PadrixFixture::Label(int id) const
{
    wxWindow* w = Control(id);
    return w != nullptr ? w->GetLabel().utf8_string() : "<none>";
}

std::vector<std::string> PadrixFixture::KeyLabels() const
{
    std::vector<std::string> labels;
    // Label ids are taken as consecutive from IDC_KEY_LABEL, one per key on the page.
    for (int i = 0; i < kKeysPerPage; ++i)
        labels.push_back(Label(IDC_KEY_LABEL + i));
    return labels;
}

std::vector<std::string> ExpectedLabels(const KeyTable& keys)
{
    std::vector<std::string> labels;
    for (int i = 0; i < kKeysPerPage; ++i)
        labels.push_back(keys[static_cast<std::size_t>(i)] == 0 ? "[no]" : std::to_string(keys[static_cast<std::size_t>(i)]));
    return labels;
}


KeyTable SampleKeys(int base)
{
    KeyTable keys{};
    for (int n = 1; n <= kKeyCount; ++n)
        keys[static_cast<std::size_t>(n - 1)] = base + 3 * n - 160;
    return keys;
}

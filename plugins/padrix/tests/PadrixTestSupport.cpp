#include "PadrixTestSupport.h"

#include <fstream>
#include <iterator>

#include <wx/listctrl.h>

#include "platform/textconv.h"

using namespace padrix;

void PadrixFixture::SetUp()
{
    HostFixture::SetUp();
    const fs::path built = fs::path(PROGRAM_DIR_BUILD) / "Padrix.so";
    ASSERT_TRUE(fs::exists(built)) << built;
    fs::create_symlink(built, m_dir / "Padrix.so");
    SetBeepHook([this](const BeepCall& call) { m_beeps.push_back(call); });
    SetFileDialogHook([this](const FileDialogRequest& request, std::string& path) {
        m_fileRequests.push_back(request);
        if (m_fileAnswers.empty())
            return false;
        path = m_fileAnswers.front();
        m_fileAnswers.erase(m_fileAnswers.begin());
        return !path.empty();
    });
}

void PadrixFixture::TearDown()
{
    HostFixture::TearDown();
    SetBeepHook(nullptr);
    SetFileDialogHook(nullptr);
}

void PadrixFixture::StartPadrix(const std::string& extraSettings)
{
    WriteSettings("[STARTUP]\nLASTID=2\n[COMMUNICATION]\nNetwork Type=1\n" + extraSettings);
    WriteScaleList("[IPLIST]\nIP000=127.0.0.1:15001,Scale.One\nIP001=10.0.0.2:15002,Counter.Two\n"
                   "IP002=10.0.0.3:15003,Scale.Three\n");
    ASSERT_NE(Start(), nullptr);
    ASSERT_EQ(View()->CurrentEditor(), 2);
    ASSERT_NE(Dlg(), nullptr);
}

wxWindow* PadrixFixture::Dlg() const
{
    wxWindow* form = View() != nullptr ? View()->FormWindow() : nullptr;
    return form != nullptr ? form->FindWindow(IDD_PRESET_KEY) : nullptr;
}

wxWindow* PadrixFixture::Control(int id) const
{
    wxWindow* dlg = Dlg();
    return dlg != nullptr ? dlg->FindWindow(id) : nullptr;
}

wxListCtrl* PadrixFixture::ScaleList() const { return dynamic_cast<wxListCtrl*>(Control(IDC_SCALE_LIST)); }

void PadrixFixture::Click(int id) { PressButton(Control(id)); }

std::string PadrixFixture::Label(int id) const
{
    wxWindow* w = Control(id);
    return w != nullptr ? w->GetLabel().utf8_string() : "<none>";
}

std::vector<std::string> PadrixFixture::KeyLabels() const
{
    std::vector<std::string> labels;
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

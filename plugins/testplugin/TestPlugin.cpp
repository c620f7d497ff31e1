// An editor plug-in for tests: it exports the entry points, records every call
// with its arguments in the file named by TESTPLUGIN_LOG, and keeps a child
// window and a timer alive between CodeInit and CodeExit like a real editor.
// Linked several times, each build's version script leaving out some of the optional entry points.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <wx/panel.h>
#include <wx/timer.h>

#include "common/FrameChecksum.h"
#include "common/IpHelpers.h"
#include "common/PluginApi.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void Log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* fmt, ...)
{
    const char* path = std::getenv("TESTPLUGIN_LOG");
    if (path == nullptr || *path == '\0')
        return;
    FILE* f = std::fopen(path, "ab");
    if (f == nullptr)
        return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(f, fmt, ap);
    va_end(ap);
    std::fputc('\n', f);
    std::fclose(f);
}

[[maybe_unused]] std::string EntryText(const ScaleEntry& e)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.32s addr=%08X port=%u tag=%u kind=%u state=%u", e.addressText, e.address,
                  e.port, e.commandTag, e.kindFlag, e.state);
    return buf;
}

// The editor's window: a panel with a timer, both gone at CodeExit.
class EditorPanel : public wxPanel {
public:
    explicit EditorPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY), m_timer(this)
    {
        SetBackgroundColour(wxColour(230, 240, 255));
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ++m_ticks; });
        m_timer.Start(5);
    }
    ~EditorPanel() override { m_timer.Stop(); }

private:
    wxTimer m_timer;
    int m_ticks = 0;
};

HWND g_view = nullptr;
HWND g_commandTarget = nullptr;
UINT g_commandMessage = 0;
UINT g_localMessage = 0;
EditorPanel* g_panel = nullptr;

}  // namespace

EXPORT void SetWindow(HWND hwnd)
{
    g_view = hwnd;
    Log("SetWindow %s", hwnd != nullptr && hwnd->window != nullptr ? "window" : "null");
}

EXPORT void SetRoot(const char* root) { Log("SetRoot %s", root); }

EXPORT void SetCommandEvent(HWND hwnd, UINT msg)
{
    g_commandTarget = hwnd;
    g_commandMessage = msg;
    Log("SetCommandEvent %s %u", hwnd != nullptr ? "panel" : "null", msg);
}

EXPORT void CodeInit()
{
    Log("CodeInit");
    if (g_view != nullptr && g_view->window != nullptr)
        g_panel = new EditorPanel(static_cast<wxWindow*>(g_view->window));
}

EXPORT void CodeSize()
{
    if (g_panel != nullptr && g_view != nullptr) {
        wxSize size = static_cast<wxWindow*>(g_view->window)->GetClientSize();
        g_panel->SetSize(size);
        Log("CodeSize %dx%d", size.x, size.y);
    } else {
        Log("CodeSize");
    }
}

EXPORT void CodeExit()
{
    Log("CodeExit");
    if (g_panel != nullptr) {
        // Gone at once: nothing of ours may run once the library is freed.
        delete g_panel;
        g_panel = nullptr;
    }
    g_view = nullptr;
    g_commandTarget = nullptr;
}

EXPORT void SetLocalEvent(UINT msg)
{
    g_localMessage = msg;
    Log("SetLocalEvent %u", msg);
}

EXPORT void LocalParameter(int code, int* value)
{
    Log("LocalParameter %d %s", code, value != nullptr ? "ptr" : "null");
}

EXPORT void SetNetList(int mode, int count, int index, ScaleEntry entry)
{
    Log("SetNetList %d %d %d %s", mode, count, index, EntryText(entry).c_str());
}

EXPORT void SetNetStatus(int index, ScaleEntry entry, int state)
{
    Log("SetNetStatus %d %d %s", index, state, EntryText(entry).c_str());
}

EXPORT int GetLocalIP(std::uint32_t* addresses)
{
    // TESTPLUGIN_IPS: the checked scales, "a.b.c.d,a.b.c.d".
    const char* list = std::getenv("TESTPLUGIN_IPS");
    int n = 0;
    std::string all = list != nullptr ? list : "";
    size_t pos = 0;
    while (pos < all.size() && n < 200) {
        size_t comma = all.find(',', pos);
        std::string one = all.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        addresses[n++] = ParseIpAddress(one.c_str());
        pos = comma == std::string::npos ? all.size() : comma + 1;
    }
    Log("GetLocalIP %d", n);
    return n;
}

EXPORT int GetCheckedScales(int* indices)
{
    // TESTPLUGIN_SCALE_INDICES: the checked scales by list index, "0,2".
    const char* list = std::getenv("TESTPLUGIN_SCALE_INDICES");
    int n = 0;
    std::string all = list != nullptr ? list : "";
    size_t pos = 0;
    while (pos < all.size() && n < MAX_CHECKED_SCALES) {
        size_t comma = all.find(',', pos);
        indices[n++] = std::atoi(all.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos).c_str());
        pos = comma == std::string::npos ? all.size() : comma + 1;
    }
    Log("GetCheckedScales %d", n);
    return n;
}

EXPORT int DataCheckSave()
{
    const char* answer = std::getenv("TESTPLUGIN_CHECKSAVE");
    int r = answer != nullptr ? std::atoi(answer) : 0;
    Log("DataCheckSave %d", r);
    return r;
}

EXPORT int DataConfirmSave()
{
    Log("DataConfirmSave");
    return 0;
}

namespace {

// TESTPLUGIN_AUTOSEND=n: like a real editor, every acknowledgement sends that scale's next
// frame from inside the callback, n frames a scale in all, then LOCAL_DONE for the scale.
int g_autoSent[256] = {};

[[maybe_unused]] void AutoSend(int scale, int letter)
{
    const char* env = std::getenv("TESTPLUGIN_AUTOSEND");
    const int total = env != nullptr ? std::atoi(env) : 0;
    if (total <= 0 || letter != 'G' || scale < 0 || scale >= 256)
        return;
    const int n = ++g_autoSent[scale];
    if (n >= total) {
        SendMessage(g_commandTarget, g_localMessage, LOCAL_DONE, scale);
        return;
    }
    // "W", "F", address, ",", length, ":", 16 data bytes, ":", checksum, CR, then the tag.
    unsigned char frame[32 + 4];
    const std::uint32_t address = 0x100000u + static_cast<std::uint32_t>(scale) * 0x10000u +
                                  static_cast<std::uint32_t>(n % 4096) * 16u;
    int k = 0;
    frame[k++] = 'W';
    frame[k++] = 'F';
    for (int shift = 24; shift >= 0; shift -= 8)
        frame[k++] = static_cast<unsigned char>(address >> shift);
    frame[k++] = ',';
    frame[k++] = 0;
    frame[k++] = 16;
    frame[k++] = ':';
    for (int i = 0; i < 16; ++i)
        frame[k++] = static_cast<unsigned char>(n + i);
    frame[k++] = ':';
    frame[k] = FrameChecksum(frame + 2, static_cast<std::size_t>(k - 3));
    ++k;
    frame[k++] = 13;
    const std::uint32_t tag = static_cast<std::uint32_t>(n);
    std::memcpy(frame + k, &tag, 4);
    SendMessage(g_commandTarget, g_commandMessage, MakeCommandWParam(k, scale), reinterpret_cast<LPARAM>(frame));
}

}  // namespace

EXPORT void CodeSetResult(int scale, int letter, int code, int status)
{
    Log("CodeSetResult %d %d %d %d", scale, letter, code, status);
    AutoSend(scale, letter);
}

// Frames that TESTPLUGIN_AUTOSEND has counted for the scale; a negative index starts every count afresh.
EXPORT int TestPlugin_AutoSent(int scale)
{
    if (scale < 0) {
        std::memset(g_autoSent, 0, sizeof g_autoSent);
        return 0;
    }
    return scale < 256 ? g_autoSent[scale] : 0;
}

EXPORT void CodeWrite(int scale, int letter, int value, int tag, const void* data, int length)
{
    std::string hex;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (int i = 0; bytes != nullptr && i < length; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, "%02X", bytes[i]);
        hex += b;
    }
    Log("CodeWrite %d %d %d %d %d %s", scale, letter, value, tag, length, hex.c_str());
}

#define SIMPLE_ENTRY(name) \
    EXPORT void name() { Log(#name); }

SIMPLE_ENTRY(Upload)
SIMPLE_ENTRY(Download)
SIMPLE_ENTRY(Delete)
SIMPLE_ENTRY(DataSave)
SIMPLE_ENTRY(DataSaveAs)
SIMPLE_ENTRY(DataOpen)
SIMPLE_ENTRY(DataNew)
SIMPLE_ENTRY(PLUImport)
SIMPLE_ENTRY(PLUImport_Vk1000)
SIMPLE_ENTRY(PLUExport)

// Lets a test hand a frame to the host the way an editor does.
EXPORT LRESULT TestPlugin_SendCommand(int scaleIndex, const void* frame, int length)
{
    return SendMessage(g_commandTarget, g_commandMessage, MakeCommandWParam(length, scaleIndex),
                       reinterpret_cast<LPARAM>(frame));
}

EXPORT LRESULT TestPlugin_SendLocal(int code, int scaleIndex)
{
    return SendMessage(g_commandTarget, g_localMessage, static_cast<WPARAM>(code), scaleIndex);
}

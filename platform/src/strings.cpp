#include "platform/strings.h"

#include <iterator>

#include "platformtexts.h"

const char* StringTable::Find(unsigned id) const
{
    for (std::size_t i = 0; i < ownCount; ++i)
        if (own[i].id == id)
            return CurrentUiLanguage() == UiLanguage::Korean ? own[i].korean : own[i].english;
    for (std::size_t i = 0; i < count; ++i)
        if (entries[i].id == id)
            return entries[i].text;
    return nullptr;
}

namespace {
// Held in the one shared copy of this layer, so plug-ins see what the host set.
UiLanguage g_language = UiLanguage::English;
}  // namespace

void SetUiLanguage(UiLanguage language) { g_language = language; }

UiLanguage CurrentUiLanguage() { return g_language; }

namespace {
const OwnString kPlatformTexts[] = {
    {static_cast<unsigned>(PlatformText::SaveAsCaption), "Save As", "다른 이름으로 저장"},
    {static_cast<unsigned>(PlatformText::AlreadyExists), "%s already exists.\nDo you want to replace it?",
     "%s 파일이 이미 있습니다.\n바꾸시겠습니까?"},
    {static_cast<unsigned>(PlatformText::FieldLimit),
     "This field holds at most %s bytes (a Hangul character takes two); the text was cut to fit.",
     "이 칸에는 %s바이트까지 넣을 수 있습니다(한글은 한 글자에 2바이트). 넘치는 글자는 잘라 냈습니다."},
    {static_cast<unsigned>(PlatformText::CharRefused),
     "The character \"%s\" cannot be stored by the scale and was not entered.",
     "\"%s\" 문자는 저울에 저장할 수 없어 입력하지 않았습니다."},
    {static_cast<unsigned>(PlatformText::KeysUnknownError), "Unknown error of the keyboard service.",
     "키보드 서비스에 알 수 없는 오류가 있습니다."},
    {static_cast<unsigned>(PlatformText::KeysNoError), "No error.", "오류가 없습니다."},
    {static_cast<unsigned>(PlatformText::KeysNoToolkit),
     "The keyboard service needs the program's windows, which are not running.",
     "키보드 서비스에는 프로그램의 창이 필요한데 창이 실행되고 있지 않습니다."},
    {static_cast<unsigned>(PlatformText::KeysNotStarted), "The keyboard service has not been started.",
     "키보드 서비스가 시작되지 않았습니다."},
    {static_cast<unsigned>(PlatformText::KeysBadRecord), "The keyboard service was given no window or no message.",
     "키보드 서비스에 창이나 메시지가 주어지지 않았습니다."},
    {static_cast<unsigned>(PlatformText::KeysAlreadyRegistered), "Another window already takes the keyboard events.",
     "다른 창이 이미 키보드 이벤트를 받고 있습니다."},
};
}  // namespace

const StringTable& PlatformStringTable()
{
    static const StringTable table{nullptr, 0, kPlatformTexts, std::size(kPlatformTexts)};
    return table;
}

std::string PlatformString(PlatformText id, const std::string& what)
{
    const char* found = PlatformStringTable().Find(static_cast<unsigned>(id));
    std::string text = found != nullptr ? found : "";
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, what);
    return text;
}

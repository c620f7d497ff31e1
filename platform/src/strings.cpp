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

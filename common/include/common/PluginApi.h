// What host and editor plug-ins share across the plug-in boundary: window
// message numbers, the scale record and the entry point signatures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/winmsg.h"

// Messages an editor sends synchronously to the host's communication panel.
enum : UINT {
    UM_SERIAL_DATA = 1054,
    UM_SERIAL_CLOSED = 1055,
    UM_COMMAND_EVENT = 1056,
    UM_LOCAL_EVENT = 1057,
    UM_CANCEL_EVENT = 1058,
    UM_SOCK_RECEIVE = 1224,
    UM_SOCK_CLOSE = 1225,
    UM_SOCK_CONNECT = 1226,
    UM_SOCK_SEND = 1227,
};

// Local codes of UM_LOCAL_EVENT.
enum : int {
    LOCAL_OPEN = 1,
    LOCAL_RELOAD = 2,
    LOCAL_DONE = 9,
    LOCAL_DELETE = 10,
    // The scale's last answer could not be used (a record that does not parse): the request
    // is asked again as after a damaged answer, by the same backoff.
    LOCAL_UNUSABLE = 11,
};

// Scale index meaning "every scale" (any index of 100 or more does).
constexpr int SCALE_ALL = 255;
// The scales a link reaches: the list's first 100. An entry from the 101st on is listed only.
constexpr int MAX_LINKED_SCALES = 100;
// Entries GetLocalIP and GetCheckedScales may write.
constexpr int MAX_CHECKED_SCALES = 200;

enum ScaleState : std::uint8_t {
    SCALE_CLOSED = 0,
    SCALE_CONNECTED = 1,
    SCALE_COMMAND_SENT = 2,
    SCALE_REPLY_ARRIVING = 3,
    SCALE_CONNECT_ERROR = 5,
    // Reported once, never kept as a scale's state: a reply came damaged, or the scale's link
    // closed while it owed a reply.
    SCALE_REPLY_DAMAGED = 6,
    SCALE_LINK_LOST = 7,
    SCALE_STOPPED = 9,
    SCALE_NOT_SELECTED = 10,
};

#pragma pack(push, 1)
// One scale of the list, passed by value to SetNetList and SetNetStatus.
struct ScaleEntry {
    char addressText[32];    // "%d.%d.%d.%d", NUL-terminated, rest zero
    std::uint32_t address;   // first octet in the lowest byte
    std::uint16_t port;
    std::uint32_t commandTag;
    std::uint8_t kindFlag;   // 1 when the kind word begins with "C"
    std::uint8_t state;      // a ScaleState
};
#pragma pack(pop)
static_assert(sizeof(ScaleEntry) == 44, "ScaleEntry is a packed 44-byte record");
static_assert(offsetof(ScaleEntry, address) == 32);
static_assert(offsetof(ScaleEntry, port) == 36);
static_assert(offsetof(ScaleEntry, commandTag) == 38);
static_assert(offsetof(ScaleEntry, kindFlag) == 42);
static_assert(offsetof(ScaleEntry, state) == 43);

// WPARAM of UM_COMMAND_EVENT: frame length in the low word, scale index in the high word.
inline WPARAM MakeCommandWParam(int length, int scaleIndex)
{
    return static_cast<WPARAM>((static_cast<std::uint32_t>(scaleIndex & 0xFFFF) << 16) |
                               static_cast<std::uint32_t>(length & 0xFFFF));
}
inline int CommandLength(WPARAM w) { return static_cast<int>(w & 0xFFFF); }
inline int CommandScaleIndex(WPARAM w) { return static_cast<int>((w >> 16) & 0xFFFF); }

// Entry points an editor plug-in exports, with C linkage, under these names.
extern "C" {
typedef void (*PFN_SetWindow)(HWND);
typedef void (*PFN_SetRoot)(const char*);
typedef void (*PFN_Void)(void);
typedef int (*PFN_IntVoid)(void);
typedef void (*PFN_SetNetStatus)(int index, ScaleEntry entry, int state);
typedef void (*PFN_SetNetList)(int mode, int count, int index, ScaleEntry entry);
typedef void (*PFN_SetCommandEvent)(HWND, UINT);
typedef void (*PFN_SetLocalEvent)(UINT);
typedef void (*PFN_CodeSetResult)(int scale, int letter, int code, int status);
typedef void (*PFN_CodeWrite)(int scale, int letter, int value, int tag, const void* data, int length);
typedef void (*PFN_LocalParameter)(int, int*);
typedef int (*PFN_GetLocalIP)(std::uint32_t* addresses);
// The list indices of the checked scales (room for MAX_CHECKED_SCALES), in list order; the
// count. Addresses alone cannot tell apart scales that share one on different ports.
typedef int (*PFN_GetCheckedScales)(int* indices);
// The list indices of the scales whose last transfer failed (room for MAX_CHECKED_SCALES); the
// count. The host reads them before it lets the editor go and gives them to the next one, so
// that a failure shows until the next transfer starts, whichever editor runs it.
typedef int (*PFN_GetFailedScales)(int* indices);
typedef void (*PFN_SetFailedScales)(const int* indices, int count);
}

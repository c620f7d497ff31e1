// What the host tells an editor plug-in through its entry points, kept for as long as the
// plug-in is loaded: the program folder, the host's windows and messages, and its list of
// scales. Each plug-in keeps one and hands it to the editor that CodeInit makes.
#pragma once

#include <algorithm>
#include <cstring>

#include "common/PluginApi.h"

struct PluginLink {
    // Every entry the list file may hold: those beyond the host's links are shown out of reach.
    static constexpr int kScaleTableSize = 200;
    // The host hands GetLocalIP room for this many addresses.
    static constexpr int kHostAddressCapacity = 200;

    char root[512] = {};
    HWND parent = nullptr;
    HWND panel = nullptr;
    UINT commandMessage = 0;
    UINT localMessage = 0;
    ScaleEntry scales[kScaleTableSize] = {};
    int netMode = 0;
    int netCount = 0;

    void SetRoot(const char* text)
    {
        std::memset(root, 0, sizeof root);
        if (text != nullptr)
            std::strncpy(root, text, sizeof root - 1);
    }

    // One entry of the host's list, which holds up to 200. True when the entry was the list's last, so the list is whole.
    bool StoreScale(int mode, int count, int index, const ScaleEntry& entry)
    {
        if (index >= 0 && index < kScaleTableSize)
            scales[index] = entry;
        netMode = mode;
        netCount = count;
        return index == count - 1;
    }

    // The scales the table holds of those the host listed.
    int StoredScales() const { return std::clamp(netCount, 0, kScaleTableSize); }

    // The editor is gone: its window and the list the host gave for it no longer hold.
    void Forget()
    {
        parent = nullptr;
        panel = nullptr;
        netMode = 0;
        netCount = 0;
    }
};

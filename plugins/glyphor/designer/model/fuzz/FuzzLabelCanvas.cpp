// libFuzzer target of the design canvas: any bytes as a label body, its
// items built and drawn on the canvas, then selected, hit, moved, resized
// and grouped. Ids must stay unique within 1 to 1000, the z-order must hold
// every item once, and every item's dots must match its size.
#include "glyphor/model/LabelCanvasModel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CLabelCanvasModel* canvas = [] {
        auto* c = new CLabelCanvasModel;
        std::strcpy(c->Engine().m_programDir, "/nonexistent");
        c->Engine().m_fontFilePath = "/nonexistent/none.rom";
        c->Engine().Reset();
        c->SetClientSize(500, 400);
        c->SetShown(true);
        return c;
    }();
    CLabelCanvasModel& c = *canvas;
    c.ResetLabel();
    c.RunFormatStream(data, size);

    // A few gestures with points taken from the input's first bytes.
    const auto at = [&](std::size_t i) { return size > i ? static_cast<int>(data[i]) * 2 : 0; };
    c.SelectInRect(at(0), at(1), at(2), at(3));
    c.HitTest(at(4), at(5));
    c.MoveSelection(0, 0, at(6) - 256, at(7) - 256);
    c.ResizeSelection(0, 0, at(8) - 256, at(9) - 256, 1004 + at(10) % 8);
    c.GroupSelection(0);
    c.CycleSelection(1);
    c.OnItemDoubleClick(at(11), at(12), 1);
    c.DragOutlines(0, 0, 5, 5, 1002);

    std::set<int> ids;
    for (int i = 0; i < c.ItemCount(); ++i) {
        const int id = c.GetItem(i)->m_itemId;
        if (id < 1 || id > 1000 || !ids.insert(id).second)
            std::abort();
        const ItemDots& d = *c.GetItemDots(i);
        if (d.bits.size() != static_cast<std::size_t>(d.Stride()) * static_cast<std::size_t>(d.Rows()))
            std::abort();
    }
    std::vector<std::uint16_t> z = c.ZOrder();
    std::sort(z.begin(), z.end());
    if (z.size() != ids.size() || !std::equal(z.begin(), z.end(), ids.begin()))
        std::abort();
    return 0;
}

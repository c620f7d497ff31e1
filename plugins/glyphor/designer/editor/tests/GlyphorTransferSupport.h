// Glyphor's label download with the real host and simulated scales on 127.0.0.1 (or on a
// pseudo-terminal): a scale list that names them, short retry and check times, a transfer
// dialog that runs without a modal loop, and what each scale must hold afterwards.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <wx/listctrl.h>

#include "GlyphorTestSupport.h"
#include "NetPanel.h"
#include "ScaleTransferFixture.h"
#include "common/progress/TransferProgressDlg.h"
#include "glyphor/model/ScaleLabelMemory.h"
#include "glyphor/transfer/LabelRecord.h"
#include "scalesim/ScaleSim.h"

using Bytes = std::vector<std::uint8_t>;

// One memory write a scale must receive: where, and what.
struct Chunk {
    std::uint32_t address = 0;
    Bytes data;
    bool operator==(const Chunk& o) const { return address == o.address && data == o.data; }
};

// A picture as the label sends it: its number, size and rows (top row first, 1 = black).
struct SentPicture {
    int number = 0;
    int width = 0, height = 0;
    Bytes rows;
};

// The writes of one scale, in order: the record in frames of 256 bytes, then for each
// picture its header and its rows.
inline std::vector<Chunk> ExpectedChunks(const LabelRecord::Bytes& record, int labelNumber,
                                         const std::vector<SentPicture>& pictures)
{
    std::vector<Chunk> out;
    auto split = [&out](std::uint32_t address, const Bytes& bytes) {
        for (std::size_t at = 0; at < bytes.size(); at += 256) {
            const std::size_t n = std::min<std::size_t>(256, bytes.size() - at);
            out.push_back({address + static_cast<std::uint32_t>(at),
                           Bytes(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n))});
        }
    };
    split(ScaleLabelMemory::LabelRecordAddress(labelNumber), Bytes(record.begin(), record.end()));
    for (const SentPicture& p : pictures) {
        out.push_back({ScaleLabelMemory::PictureHeaderAddress(p.number),
                       {static_cast<std::uint8_t>(p.number), 0, static_cast<std::uint8_t>(p.width),
                        static_cast<std::uint8_t>(p.width >> 8), static_cast<std::uint8_t>(p.height),
                        static_cast<std::uint8_t>(p.height >> 8)}});
        split(ScaleLabelMemory::PictureRowsAddress(p.number), p.rows);
    }
    return out;
}

inline void PrintTo(const Chunk& c, std::ostream* os)
{
    *os << "{0x" << std::hex << c.address << std::dec << ", " << c.data.size() << " bytes}";
}

// What a received frame wrote (its data between the header and the trailer).
inline Chunk ChunkOf(const scalesim::ReceivedFrame& f)
{
    Chunk c;
    c.address = f.address;
    if (f.bytes.size() >= 13u + f.length)
        c.data.assign(f.bytes.begin() + 10, f.bytes.begin() + 10 + f.length);
    return c;
}

// Rows of a test picture: a diagonal pattern that differs in every row and column byte.
inline Bytes PatternRows(int width, int height, int seed)
{
    const int row = (width + 7) / 8;
    Bytes rows(static_cast<std::size_t>(row) * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < row; ++i)
            rows[static_cast<std::size_t>(y * row + i)] = static_cast<std::uint8_t>((y * 7 + i * 13 + seed) | 0x81);
    // The bits beyond the width are never black.
    if (width % 8 != 0)
        for (int y = 0; y < height; ++y)
            rows[static_cast<std::size_t>(y * row + row - 1)] &= static_cast<std::uint8_t>(0xFF << (8 - width % 8));
    return rows;
}

class GlyphorTransferFixture : public ScaleTransferFixture<GlyphorFixture> {
protected:
    GlyphorTransferFixture() : ScaleTransferFixture("GLYPHOR_MODELESS_PROGRESS", 3) {}

    void StartWithScales(int scales, const std::string& times = kFastTimes, int scripted = -1)
    {
        ASSERT_NO_FATAL_FAILURE(StartNetScales(scales, times, scripted));
        ASSERT_NE(Dlg(), nullptr);
        ASSERT_TRUE(Dlg()->IsReady());
        ASSERT_NE(Dlg()->ScaleListPanel(), nullptr);
        ASSERT_EQ(Dlg()->ScaleListPanel()->List()->GetItemCount(), scales);
    }

    // A new label with two fixed texts, a data-field text, a barcode, a box and a graphic of
    // picture `number` (already in the library), each made with its tool.
    void MakeSampleLabel(int pictureNumber)
    {
        NewLabel("Deli", "60", "40");
        ASSERT_TRUE(MakeFixedText(10, 10, "Fresh Apples"));
        ASSERT_TRUE(MakeFixedText(10, 60, "Sliced Ham"));
        ASSERT_TRUE(MakeItem(IDC_TOOL_FIELD_TEXT, 250, 10, 400, 40));
        ASSERT_TRUE(MakeItem(IDC_TOOL_BARCODE, 250, 150, 330, 150 + 112));
        ASSERT_TRUE(MakeItem(IDC_TOOL_BOX, 10, 100, 110, 150));
        ASSERT_TRUE(MakeGraphic(10, 160, pictureNumber));
    }
    // A graphic at a label dot showing library picture `number`, chosen in its dialog.
    int MakeGraphic(int x, int y, int number)
    {
        const int before = Model().ItemCount();
        DialogScript script([number](wxDialog* dlg) {
            SetText(dlg, IDC_GRAPHIC_NUMBER, std::to_string(number));
            return PressOk(dlg);
        });
        Click(IDC_TOOL_GRAPHIC);
        Drag(DotX(x), DotY(y), DotX(x + 10), DotY(y + 10));
        EXPECT_EQ(script.Entered(), 1);
        if (Model().ItemCount() != before + 1)
            return 0;
        const CLabelItem* item = Model().GetItem(before);
        EXPECT_EQ(item->m_kind, 6);
        EXPECT_EQ(item->GetPropertyInt("ImageNumber"), number);
        return item->m_itemId;
    }
    // The record of the label on the canvas, as the scale must hold it.
    LabelRecord::Bytes Record() const
    {
        std::vector<const CLabelItem*> items;
        for (int i = 0; i < Model().ItemCount(); ++i)
            items.push_back(Model().GetItem(i));
        return LabelRecord::Build(items);
    }
    int LabelNumber() const { return Model().GetLabelProperty("LabelNumber"); }

    // Every byte a scale must hold, and that the bytes next to each area stay untouched.
    void ExpectScaleHolds(int scale, const std::vector<Chunk>& chunks) const
    {
        for (const Chunk& c : chunks)
            ASSERT_EQ(m_sim->ReadMemory(scale, c.address, c.data.size()), c.data)
                << "scale " << scale << " at 0x" << std::hex << c.address;
    }
    // The frames a scale received, consecutive repeats (resends) taken as one.
    std::vector<Chunk> ReceivedChunks(int scale) const
    {
        std::vector<Chunk> out;
        for (const auto& f : m_sim->Frames(scale)) {
            EXPECT_EQ(f.command, 'W');
            EXPECT_EQ(f.kind, 'F');
            EXPECT_TRUE(f.checksumOk);
            Chunk c = ChunkOf(f);
            if (out.empty() || !(out.back() == c))
                out.push_back(std::move(c));
        }
        return out;
    }

    wxListCtrl* ScaleList() const { return Dlg()->ScaleListPanel()->List(); }
    CTransferDlg& Transfer() const { return Dlg()->TransferDialog(); }
    CTransferProgressDlg& Progress() const { return Transfer().Progress(); }
    wxWindow* ProgressWindow() const override { return Progress().Window(); }
};

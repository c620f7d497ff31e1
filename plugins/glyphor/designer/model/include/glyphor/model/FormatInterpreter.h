// The label-format interpreter: runs a label's command stream against the
// engine's attributes and, for every placing command, builds an item with
// those attributes on the label being loaded.
#pragma once

#include "glyphor/model/LabelItem.h"

#include <glyphor/render/LabelPrintEngine.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What the interpreter needs of the label being loaded (the design canvas).
class LabelFormatTarget {
public:
    virtual ~LabelFormatTarget() = default;
    // A new item of `kind` with the next free id, made the last item; nullptr
    // when the label can take no more.
    virtual CLabelItem* AddItem(int kind) = 0;
    // Draws an item with the engine, setting the engine's attributes from the
    // item's properties as it needs.
    virtual void DrawItem(CLabelItem& item) = 0;
    virtual double GetLabelProperty(std::string_view name) const = 0;
    virtual int SetLabelPropertyInt(std::string_view name, std::int32_t value) = 0;
};

// One ring of a stream: a write and a read index over a buffer.
struct FormatRing {
    std::uint8_t* buffer = nullptr;
    std::uint16_t size = 0;
    std::uint16_t write = 0, read = 0;

    std::uint16_t Count() const { return size == 0 ? 0 : static_cast<std::uint16_t>((write + size - read) % size); }
};

struct FormatStream {
    std::uint8_t kind = 4;
    FormatRing reply;
    FormatRing command;
};

enum StepResult : std::uint8_t { STEP_INCOMPLETE = 0, STEP_DONE = 1, STEP_REJECTED = 2 };
enum CommandFamily : std::uint8_t {
    FAMILY_ESC = 1,
    FAMILY_GS = 2,
    FAMILY_TEXT = 5,
    FAMILY_BARCODE = 6,
    FAMILY_LINE = 7,
    FAMILY_GRAPHIC = 8,
};

class CFormatInterpreter {
public:
    explicit CFormatInterpreter(CLabelPrintEngine& engine) : m_engine(engine) {}

    // Resets the engine and runs `data` until it is used up or a step is left
    // incomplete (the rest is not interpreted). Returns 1.
    int LoadFormatStream(LabelFormatTarget& target, const std::uint8_t* data, std::size_t length);

    void RunCommand();

    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    bool HasData() const { return m_stream.command.Count() > 0; }
    bool HasBytes(int n) const { return m_stream.command.Count() >= n; }

    void ApplyModelLabelSize();

    void BuildTextItem(const char* text, std::uint8_t field);
    void BuildBarcodeItem(const char* data, std::uint8_t field);
    void BuildHLineItem(std::int16_t x, std::int16_t xe, std::int16_t y, std::uint8_t thickness, std::uint8_t black);
    void BuildVLineItem(std::int16_t y, std::int16_t ye, std::int16_t x, std::uint8_t thickness, std::uint8_t black);
    void BuildBoxItem(std::int16_t x, std::int16_t y, std::int16_t xe, std::int16_t ye, std::uint8_t thickness,
                      std::uint8_t black);
    void BuildFilledBoxItem(std::int16_t x, std::int16_t y, std::int16_t xe, std::int16_t ye, std::uint8_t black);
    void BuildGraphicItem(std::uint8_t number);

    // Takes what ESC 'E' and ESC 'e' left in the reply ring.
    std::string TakeReply();

    FormatStream m_stream;
    std::uint16_t m_stepBytes = 0;
    std::uint8_t m_stepResult = STEP_INCOMPLETE;
    std::uint8_t m_lastFamily = 0;

private:
    friend struct FormatCommands;

    // Reads the letter of a command of `family` (FAMILY_...) and runs it
    // from the family's table; an unknown letter or family is rejected.
    void RunFamily(std::uint8_t family);
    // Reads a text up to its zero byte into `buffer` (cut to size - 1 bytes);
    // false, with nothing read, when the zero byte has not arrived.
    bool ReadText(char* buffer, std::size_t size);
    void PutReply(std::string_view text);
    void Done() { m_stepResult = STEP_DONE; }
    void Reject();
    // Sets the builders' common rows, then draws the item with the engine's
    // attributes kept as the stream left them.
    void Finish(CLabelItem& item);

    CLabelPrintEngine& m_engine;
    LabelFormatTarget* m_target = nullptr;
    // The three barcode heights as the stream gave them: the engine pulls the
    // overall height up to the guard bars, but the item keeps what was saved.
    std::int16_t m_barHeight = 0, m_guardBarHeight = 0, m_hriHeight = 0;
};

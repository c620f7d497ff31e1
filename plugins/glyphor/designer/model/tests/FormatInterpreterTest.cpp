// The label-format interpreter: items built back from their records, the
// losses a round trip may have (and no others), and malformed streams.
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

namespace {

using mt::B;
using mt::Bytes;
using mt::ESC;
using mt::GS;
using mt::W;

// engine is declared first because interpreter and label take it by reference in their
// initialisers, and members are built in declaration order.
struct Interpreter : ::testing::Test {
    CLabelPrintEngine engine;
    CFormatInterpreter interpreter{engine};
    mt::TestLabel label{engine};

    void SetUp() override { mt::SetUpEngine(engine); }

    // Runs a body that begins with the default records.
    void Load(const Bytes& records)
    {
        // StreamOf with no items yields the leading default records, and the test's records are
        // appended after them.
        Bytes stream = mt::StreamOf({});
        stream.insert(stream.end(), records.begin(), records.end());
        LoadRaw(stream);
    }
    void LoadRaw(const Bytes& stream)
    {
        // Every load, malformed ones included, must report 1; the tests then judge what was built.
        EXPECT_EQ(interpreter.LoadFormatStream(label, stream.data(), stream.size()), 1);
    }
    // at() throws on a missing item, so a short item list fails the test instead of reading past
    // the end.
    CLabelItem& Item(std::size_t i) { return *label.items.at(i); }
};

// ---- round trip: items -> stream -> items -> stream ----

struct RoundTripCase {
    const char* what;
    int kind;
    std::function<void(CLabelItem&)> set;
    // The text kinds 2 and 3 both come back as kind 3, so only the expectation for texts differs
    // from the kind set.
    int kindAfter;  // the stream alone reads every text back as kind 3
    int subKindAfter;  // the data-field group of texts, 0 for the other kinds
    // The only rows allowed to come back changed, with their values then.
    std::map<std::string, std::string> losses;
};

// Every value must be accepted. Because ASSERT_EQ in a helper returns only from the helper, the
// failure names the row, and the case still runs.
void SetBytes(CLabelItem& i, std::initializer_list<std::pair<const char*, int>> rows)
{
    for (const auto& [name, value] : rows)
        ASSERT_EQ(i.SetPropertyByte(name, static_cast<std::uint8_t>(value)), 1) << name;
}

void SetInts(CLabelItem& i, std::initializer_list<std::pair<const char*, int>> rows)
{
    for (const auto& [name, value] : rows)
        ASSERT_EQ(i.SetPropertyInt(name, value), 1) << name;
}

std::vector<RoundTripCase> RoundTripCases()
{
    return {
        {"fixed text, every setting changed", 2,
         [](CLabelItem& i) {
             // The text mixes ASCII with bytes above 0x7F, which must survive the stream
             // unchanged.
             i.SetPropertyString("Text", "Fresh milk 1L \xC0\xAF\xC0\xAF");
             SetInts(i, {{"PosX", 20}, {"PosY", 30}, {"Width", 200}, {"Height", 40}});
             SetBytes(i, {{"Rotation", 1}, {"Overwrite", 1}, {"WordWrap", 0}, {"PlainStyle", 0}, {"Italic", 1},
                          {"Underline", 1}, {"StrikeThrough", 1}, {"Shading", 1}, {"Bold", 1}, {"Inverse", 1},
                          {"DoubleStrike", 1}, {"Outline", 1}, {"DoubleByteText", 0}, {"MagnifyX", 2},
                          {"MagnifyY", 3}, {"CharSpacing", 2}, {"LineSpacing", 5}, {"Justify", 1},
                          {"SingleByteFont", 4}, {"DoubleByteFont", 5}, {"FixedPitch", 1}, {"ReverseLayout", 1},
                          {"ShrinkToFit", 1}, {"VerticalCenter", 1}, {"CharRotation", 2}});
         },
         3, 20, {}},
        {"fixed text, one style", 2,
         [](CLabelItem& i) {
             i.SetPropertyString("Text", "Sale");
             SetBytes(i, {{"PlainStyle", 0}, {"Underline", 1}});
         },
         3, 20, {}},
        {"data-field text, price", 3,
         [](CLabelItem& i) {
             // Field 36 falls in group 9. Its text is replaced by the engine's price sample, which
             // with m_priceDecimals 2 reads "12.34".
             i.SetPropertyByte("FieldNumber", 36);
             i.SetPropertyString("Text", "typed");
             SetInts(i, {{"PosX", 300}});
         },
         3, 9, {{"Text", "12.34"}}},
        {"data-field text of field 0", 3, [](CLabelItem& i) { i.SetPropertyString("Text", "Item name"); }, 3, 20,
         {}},
        {"barcode with its data, every setting changed", 1,
         [](CLabelItem& i) {
             i.SetPropertyByte("FieldNumber", 0);
             i.SetPropertyString("BarcodeData", "490123456789");
             SetInts(i, {{"PosX", 100}, {"PosY", 200}, {"BarHeight", 150}, {"GuardBarHeight", 130},
                         {"HriHeight", 20}});
             SetBytes(i, {{"Rotation", 2}, {"Overwrite", 1}, {"Symbology", 15}, {"HriPosition", 1}, {"ShowHri", 0},
                          {"HriCheckDigit", 0}, {"HriStartStop", 0}, {"BarWidth", 3}, {"GuardBars", 0},
                          {"BearerBar", 4}, {"HriAutoFont", 0}, {"AutoCheckDigit", 0}, {"MagnifyX", 2},
                          {"MagnifyY", 2}, {"CharSpacing", 1}, {"LineSpacing", 0}, {"Justify", 1},
                          {"SingleByteFont", 5}, {"DoubleByteFont", 4}, {"FixedPitch", 1}, {"ReverseLayout", 1},
                          {"ShrinkToFit", 1}, {"VerticalCenter", 1}, {"CharRotation", 3}});
         },
         1, 0, {}},
        {"new barcode", 1, [](CLabelItem&) {}, 1, 0, {}},
        // The engine draws such bars as tall as the guard bars; the item keeps what was set.
        {"barcode lower than its guard bars", 1, [](CLabelItem& i) { SetInts(i, {{"BarHeight", 100}}); }, 1, 0, {}},
        {"barcode with every height below the guard bars' default", 1,
         [](CLabelItem& i) { SetInts(i, {{"BarHeight", 60}, {"GuardBarHeight", 90}, {"HriHeight", 0}}); }, 1, 0, {}},
        {"barcode of the scale's barcode 2", 1,
         [](CLabelItem& i) {
             // Field 2's data is not carried by the stream, so it comes back as the table's
             // default data.
             i.SetPropertyByte("FieldNumber", 2);
             i.SetPropertyString("BarcodeData", "999");
             SetBytes(i, {{"Justify", 0}});
         },
         1, 0, {{"BarcodeData", "012345678912"}}},
        {"graphic", 6,
         [](CLabelItem& i) {
             // The file name is not in the stream; only the picture number travels, so ImageFile
             // comes back empty.
             i.SetPropertyString("ImageFile", "/pictures/logo.bmp");
             SetInts(i, {{"PosX", 16}, {"PosY", 24}});
             SetBytes(i, {{"ImageNumber", 7}, {"MagnifyX", 2}, {"MagnifyY", 3}, {"Rotation", 1}, {"Overwrite", 1}});
         },
         6, 0, {{"ImageFile", ""}}},
        {"horizontal line", 4,
         [](CLabelItem& i) {
             // A horizontal line carries no height, so Height returns to its default of 10. The
             // vertical line below likewise loses Width.
             SetInts(i, {{"PosX", 20}, {"PosY", 40}, {"Width", 100}, {"Height", 30}});
             SetBytes(i, {{"Thickness", 3}, {"Black", 0}, {"Overwrite", 1}});
         },
         4, 0, {{"Height", "10"}}},
        {"vertical line", 4,
         [](CLabelItem& i) {
             SetInts(i, {{"Shape", 1}, {"PosX", 50}, {"Height", 200}, {"Width", 4}});
             SetBytes(i, {{"Thickness", 2}});
         },
         4, 0, {{"Width", "10"}}},
        {"box", 5,
         [](CLabelItem& i) {
             SetInts(i, {{"Shape", 2}, {"PosX", 10}, {"PosY", 12}, {"Width", 300}, {"Height", 150}});
             SetBytes(i, {{"Thickness", 4}});
         },
         5, 0, {}},
        {"filled box", 5,
         [](CLabelItem& i) {
             // Shape 3 passes only because SetPropertyInt skips the 0..2 range. A filled box
             // carries no thickness, so Thickness comes back as 1.
             SetInts(i, {{"Shape", 3}, {"PosX", 5}, {"Width", 60}, {"Height", 20}});
             SetBytes(i, {{"Thickness", 5}, {"Black", 1}});
         },
         5, 0, {{"Thickness", "1"}}},
    };
}

// String rows compare by text and the rest by Value() printed in decimal, which is why the
// expected losses are written as strings.
std::string ValueText(const ItemProperty& p)
{
    return p.type == PROP_STRING ? p.stringValue : std::to_string(p.Value());
}

// Builds each case's item, streams them all, loads the stream and compares every row with its
// original or its allowed loss. It then checks that streaming the reread items reproduces the
// first stream byte for byte.
TEST_F(Interpreter, RoundTripLosesOnlyWhatTheStreamCannotCarry)
{
    engine.m_priceDecimals = 2;
    const auto cases = RoundTripCases();
    std::vector<std::unique_ptr<CLabelItem>> originals;
    std::vector<const CLabelItem*> pointers;
    for (const RoundTripCase& c : cases) {
        originals.push_back(std::make_unique<CLabelItem>(c.kind));
        c.set(*originals.back());
        pointers.push_back(originals.back().get());
    }
    const Bytes first = mt::StreamOf(pointers);
    LoadRaw(first);
    ASSERT_EQ(label.items.size(), cases.size());
    // One draw per item loaded.
    EXPECT_EQ(label.draws, static_cast<int>(cases.size()));

    std::vector<const CLabelItem*> reread;
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const RoundTripCase& c = cases[n];
        SCOPED_TRACE(c.what);
        const CLabelItem& before = *originals[n];
        const CLabelItem& after = Item(n);
        reread.push_back(&after);
        EXPECT_EQ(after.m_kind, c.kindAfter);
        // Ids are given in load order starting at 1.
        EXPECT_EQ(after.m_itemId, static_cast<int>(n) + 1);
        EXPECT_EQ(after.m_subKind, c.subKindAfter);
        const auto& rowsBefore = before.Table()->rows;
        const auto& rowsAfter = after.Table()->rows;
        // Equal row counts also confirm that the reread item uses the same table as the original.
        ASSERT_EQ(rowsBefore.size(), rowsAfter.size());
        for (std::size_t r = 0; r < rowsBefore.size(); ++r) {
            const std::string name = rowsBefore[r].name;
            const auto loss = c.losses.find(name);
            if (loss != c.losses.end())
                EXPECT_EQ(ValueText(rowsAfter[r]), loss->second) << name;
            else
                EXPECT_EQ(ValueText(rowsAfter[r]), ValueText(rowsBefore[r])) << name;
        }
    }
    // What was lost is nothing the stream carries: the second stream is the first.
    EXPECT_EQ(mt::StreamOf(reread), first);
}

// ---- items built back, case by case ----

TEST_F(Interpreter, EmptyTextBuildsNoItem)
{
    // An empty text builds nothing, and the line after it still gets id 1, so ids count only the
    // items actually built.
    CLabelItem empty(2);
    empty.SetPropertyString("Text", "");
    CLabelItem after(4);
    Bytes records;
    empty.Serialize(records);
    after.Serialize(records);
    Load(records);
    ASSERT_EQ(label.items.size(), 1u);
    EXPECT_EQ(Item(0).m_kind, 4);
    EXPECT_EQ(Item(0).m_itemId, 1);
}

// With three weight decimals, field 24's sample reads "01.234" and is in group 10. Field 17 is a
// date in the DD.MM.YY format, in group 11.
TEST_F(Interpreter, DataFieldSamplesTakeTheScaleSettings)
{
    engine.m_weightDecimals = 3;
    engine.m_dateFormat = "DD.MM.YY";
    Load(B({ESC, 'S', 'F', 24, ESC, 'S', 'F', 17, ESC, 'S', 'F', 0}));
    // 'F' 0 with no text read before places nothing.
    ASSERT_EQ(label.items.size(), 2u);
    EXPECT_EQ(Item(0).GetPropertyString("Text"), "01.234");
    EXPECT_EQ(Item(0).m_subKind, 10);
    EXPECT_EQ(Item(1).GetPropertyString("Text"), "10.11.04");
    EXPECT_EQ(Item(1).m_subKind, 11);
}

TEST_F(Interpreter, BoldComesBackBoldAndNotPlain)
{
    CLabelItem bold(2);
    bold.SetPropertyString("Text", "t");
    bold.SetPropertyByte("Bold", 1);
    bold.SetPropertyByte("PlainStyle", 0);
    CLabelItem plain(2);
    plain.SetPropertyString("Text", "u");
    Bytes records;
    bold.Serialize(records);
    plain.Serialize(records);
    Load(records);
    ASSERT_EQ(label.items.size(), 2u);
    EXPECT_EQ(Item(0).GetProperty("Bold"), 1);
    EXPECT_EQ(Item(0).GetProperty("PlainStyle"), 0);
    // The reset '@' leaves the next text plain.
    EXPECT_EQ(Item(1).GetProperty("Bold"), 0);
    EXPECT_EQ(Item(1).GetProperty("PlainStyle"), 1);
}

// Each command gives an inclusive end, so the size is end - start + 1. The horizontal line from X
// 20 to 119 is 100 wide. The vertical line from Y 5 to 104 is 100 high. The box from (10,10) to
// (59,39) is 50 by 30. The filled box at (0,0) to (9,19) is 10 by 20. The bytes after 'H', 'V' and
// 'B' are thickness and black; the trailing ',' 'X' W(0) resets the position for the next record.
TEST_F(Interpreter, LinesAndBoxesFromTheirCommands)
{
    Load(B({ESC, 'L', 'X', W(20), ',', 'H', 2, 1, W(119), ',', 'X', W(0),  //
            ESC, 'L', 'Y', W(5), ',', 'V', 1, 0, W(104), ',', 'Y', W(0),   //
            ESC, 'L', 'X', W(10), ',', 'Y', W(10), ',', 'B', 3, 1, W(59), W(39), ',', 'X', W(0), ',', 'Y', W(0),
            ESC, 'L', 'F', 1, W(9), W(19)}));
    ASSERT_EQ(label.items.size(), 4u);
    const struct {
        int kind, shape, x, y, width, height, thickness, black;
    } expected[] = {{4, 0, 20, 0, 100, 10, 2, 1}, {4, 1, 0, 5, 10, 100, 1, 0}, {5, 2, 10, 10, 50, 30, 3, 1},
                    {5, 3, 0, 0, 10, 20, 1, 1}};
    for (std::size_t n = 0; n < 4; ++n) {
        const auto& e = expected[n];
        const CLabelItem& i = Item(n);
        SCOPED_TRACE(n);
        EXPECT_EQ(i.m_kind, e.kind);
        EXPECT_EQ(i.GetProperty("Shape"), e.shape);
        EXPECT_EQ(i.GetProperty("PosX"), e.x);
        EXPECT_EQ(i.GetProperty("PosY"), e.y);
        EXPECT_EQ(i.GetProperty("Width"), e.width);
        EXPECT_EQ(i.GetProperty("Height"), e.height);
        EXPECT_EQ(i.GetProperty("Thickness"), e.thickness);
        EXPECT_EQ(i.GetProperty("Black"), e.black);
    }
}

TEST_F(Interpreter, LabelCommands)
{
    LoadRaw(B({GS, 'W', W(320), GS, 'H', W(400), GS, 'T', W(8), GS, 'B', W(8), GS, 'L', W(8), GS, 'R', W(8),
               GS, 'A', GS, 'E', GS, 'I', 1, GS, 'P', 2, ESC, 'E', ESC, 'e', ESC, 'C'}));
    EXPECT_EQ(engine.m_labelWidth, 320);
    EXPECT_EQ(engine.m_labelLength, 400);
    // The four margin commands are refused by the label and recorded in order.
    EXPECT_EQ(label.refusedLabelSets,
              (std::vector<std::string>{"TopMargin", "BottomMargin", "LeftMargin", "RightMargin"}));
    EXPECT_EQ(interpreter.TakeReply(), "Test RenderTest Load");
    EXPECT_TRUE(label.items.empty());
    // GS 'S' takes the label's size (mm) from the label being loaded.
    label.widthMm = 50;
    label.heightMm = 30;
    // GS 'S' converts at 8 per millimetre: 50 mm gives a width of 400 and 30 mm a length of 240.
    LoadRaw(B({GS, 'S', 0}));
    EXPECT_EQ(engine.m_labelWidth, 400);
    EXPECT_EQ(engine.m_labelLength, 240);
}

// ---- faults mended ----

// Drawing an item sets the engine from the item; the next record relies on
// the defaults the stream set, not on what the drawing left.
TEST_F(Interpreter, DrawingAnItemLeavesTheStreamsAttributes)
{
    // The barcode and the text before it set non-default attributes while being drawn. b and c
    // must still read back every row from PosX on with its default, and the barcode its own
    // defaults.
    CLabelItem a(2), b(2), code(1), c(2);
    a.SetPropertyString("Text", "first");
    a.SetPropertyInt("PosX", 40);
    b.SetPropertyString("Text", "second");
    code.SetPropertyByte("FieldNumber", 0);
    code.SetPropertyString("BarcodeData", "123");
    c.SetPropertyString("Text", "third");
    Bytes records;
    for (const CLabelItem* i : {&a, &code, &b, &c})
        i->Serialize(records);
    Load(records);
    ASSERT_EQ(label.items.size(), 4u);
    for (std::size_t n : {2u, 3u}) {
        const CLabelItem& item = Item(n);
        SCOPED_TRACE(item.GetPropertyString("Text"));
        const CLabelItem fresh(2);
        // Starts at 2 to skip FieldNumber and Text, which the test set itself.
        for (std::size_t r = 2; r < item.m_textTable.rows.size(); ++r)
            EXPECT_EQ(item.m_textTable.rows[r].Value(), fresh.m_textTable.rows[r].defaultValue)
                << item.m_textTable.rows[r].name;
    }
    const CLabelItem& barcode = Item(1);
    EXPECT_EQ(barcode.GetProperty("Symbology"), 0);
    EXPECT_EQ(barcode.GetProperty("BarWidth"), 1);
    EXPECT_EQ(barcode.GetProperty("GuardBars"), 1);
    EXPECT_EQ(barcode.GetProperty("PosX"), 0);
    EXPECT_EQ(barcode.GetPropertyString("BarcodeData"), "123");
}

// Every byte is there from the start: a step that cannot complete ends the
// load, and what follows it is not interpreted.
TEST_F(Interpreter, EndsAtTheFirstIncompleteStep)
{
    // Each tail follows a complete text record. The load must keep that one item and nothing built
    // from the broken tail. items is cleared per case because every load appends to the same
    // label.
    CLabelItem text(2);
    text.SetPropertyString("Text", "kept");
    Bytes good;
    text.Serialize(good);
    const struct {
        const char* what;
        Bytes tail;
    } cases[] = {
        {"half a 16-bit value", B({ESC, 'S', 'X', 0x01})},
        {"three of six height bytes", B({ESC, 'B', 'H', W(100), 0})},
        {"a text without its zero", B({ESC, 'S', '[', "no end"})},
        {"a tab outside line mode", B({9, ESC, 'S', '[', "after", 0})},
        {"a lone ESC", B({ESC})},
        {"a comma at the end", B({ESC, 'S', 'X', W(3), ','})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        label.items.clear();
        Bytes stream = good;
        stream.insert(stream.end(), c.tail.begin(), c.tail.end());
        Load(stream);
        ASSERT_EQ(label.items.size(), 1u);
        EXPECT_EQ(Item(0).GetPropertyString("Text"), "kept");
    }
}

TEST_F(Interpreter, UnknownLettersAreDroppedAndACommaStartsAGsCommand)
{
    // ESC 'Z' is no command; the "," after it is read as GS, ',' 'A' as GS 'A'.
    Load(B({ESC, 'Z', ',', 'A', 0x7F, ESC, 'S', '[', "after", 0}));
    ASSERT_EQ(label.items.size(), 1u);
    EXPECT_EQ(Item(0).GetPropertyString("Text"), "after");
}

// The text stops at 999 characters even though its row allows 1023, and the barcode data stops at
// its row's 30. The engine's barcode buffer is zero at byte 49, so its copy of the 60 digits ends
// within 50 bytes.
TEST_F(Interpreter, TextsAreCutToTheEnginesBuffers)
{
    const std::string longText(1500, 'L');
    const std::string longData(60, '7');
    Load(B({ESC, 'S', '[', longText.c_str(), 0, ESC, 'B', '[', longData.c_str(), 0, ESC, 'L', 'F', 1, W(9), W(9)}));
    ASSERT_EQ(label.items.size(), 3u);
    EXPECT_EQ(Item(0).GetPropertyString("Text"), std::string(999, 'L'));
    EXPECT_EQ(Item(1).GetPropertyString("BarcodeData"), std::string(30, '7'));
    EXPECT_EQ(engine.m_barcodeData[49], 0);
    EXPECT_EQ(Item(2).m_kind, 5);  // the stream goes on after the cut texts
}

TEST_F(Interpreter, LongStreamsAreFedThroughTheRing)
{
    // More records than the 4,100-byte ring holds at once.
    Bytes records;
    // 400 line records must exceed the 4,100-byte ring. The ASSERT_GT keeps the test from passing
    // without ever wrapping the ring, should the records shrink.
    for (int n = 0; n < 400; ++n) {
        CLabelItem line(4);
        line.SetPropertyInt("PosY", n);
        line.Serialize(records);
    }
    ASSERT_GT(records.size(), 4100u);
    Load(records);
    ASSERT_EQ(label.items.size(), 400u);
    EXPECT_EQ(Item(399).GetProperty("PosY"), 399);
}

TEST_F(Interpreter, ALabelTakesAtMostAThousandItems)
{
    Bytes records;
    // 1005 records are sent, but only the first 1000 become items, with ids 1 to 1000.
    for (int n = 0; n < 1005; ++n)
        CLabelItem(4).Serialize(records);
    label.scribble = false;
    Load(records);
    EXPECT_EQ(label.items.size(), 1000u);
    EXPECT_EQ(Item(999).m_itemId, 1000);
}

TEST_F(Interpreter, RandomStreamsEndAndStayInBounds)
{
    // The fixed seed makes every run replay the same 200 streams of 0 to 599 bytes. About two
    // bytes in three come from the command alphabet, so commands and their arguments are hit
    // often. LoadRaw still requires each load to return 1.
    std::mt19937 rng(11);
    const Bytes alphabet = B({ESC, GS, ',', '[', '{', 0, 'S', 'B', 'L', 'G', 'F', 'H', 'X', 'W', 'O', 1, 9, 200});
    for (int round = 0; round < 200; ++round) {
        Bytes stream(rng() % 600);
        for (auto& b : stream)
            b = rng() % 3 ? alphabet[rng() % alphabet.size()] : static_cast<std::uint8_t>(rng());
        label.items.clear();
        LoadRaw(stream);
        EXPECT_LE(label.items.size(), 1000u);
    }
}

}  // namespace

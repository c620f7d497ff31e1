// Feeds arbitrary scale bytes to both parser instances and checks what reaches the plug-in.
#include "parser/ReplyParser.h"

#include <cstdlib>

namespace {

struct CheckingSink : NetReplySink {
    unsigned sink = 0;
    void ForwardCodeSetResult(int, char, int, int) override {}
    void ForwardCodeWrite(int, char letter, int, int, const void* data, int length) override
    {
        if (letter != 'W' || length < 0 || length > REPLY_MAX_DATA || (length > 0 && data == nullptr))
            std::abort();
        // Touch every byte a plug-in may read, so the sanitizer sees any overrun; past the
        // length the buffer must read as 0.
        const auto* p = static_cast<const unsigned char*>(data);
        for (int i = 0; i < REPLY_DATA_BUFFER; ++i) {
            if (i >= length && p[i] != 0)
                std::abort();
            sink += p[i];
        }
    }
    void ResendSlot(int) override {}
    int CommandTag(int) override { return 7; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReplyParserState net;
    ReplyParserState serial;
    CheckingSink sink;
    // Every byte goes to both: parsing on after a "drop the block" result is the harder case.
    for (std::size_t i = 0; i < size; ++i) {
        (void)ParseReplyByte(net, sink, 3, data[i]);
        (void)ParseSerialReplyByte(serial, sink, 0, data[i]);
    }
    return 0;
}

#include "parser/ReplyParser.h"

#include <cstring>

namespace {

constexpr std::uint8_t CR = 13;

void Accumulate(std::int32_t& number, std::uint8_t b)
{
    // Shift in 32 unsigned bits: long or odd "digits" wrap instead of overflowing.
    const auto digit = static_cast<std::uint32_t>(static_cast<std::int32_t>(HexDigitValue(b)));
    number = static_cast<std::int32_t>((static_cast<std::uint32_t>(number) << 4) | digit);
}

int DataLength(const ReplyParserState& st)
{
    // Taken unsigned: a length with its top bit set is a huge length, not a negative one.
    return (st.header[7] << 8) | st.header[8];
}

bool ChecksumMatches(const ReplyParserState& st, int length)
{
    unsigned sum = 0x3A;
    for (int i = 2; i <= 9; ++i)
        sum += st.header[i];
    for (int i = 0; i < length; ++i)
        sum += st.data[i];
    return static_cast<std::uint8_t>(sum) == st.trailer[1];
}

// A damaged reply: the network panel sends the kept frame again, the serial one only forgets it.
int Fail(ReplyParserState& st, NetReplySink* net, int scale)
{
    st.state = ReplyParseState::Idle;
    if (net)
        net->ResendSlot(scale);
    return REPLY_DROP_BLOCK;
}

// Both instances share the grammar; net is null for the serial instance.
int Parse(ReplyParserState& st, ReplySink& sink, NetReplySink* net, int scale, std::uint8_t b)
{
    const bool serial = net == nullptr;
    switch (st.state) {
    case ReplyParseState::Idle:
        st.letter = b;
        st.value = 0;
        switch (b) {
        case 'G': st.state = ReplyParseState::AckKind; break;
        case 'N': st.state = ReplyParseState::RejectCode; break;
        case 'W': st.state = ReplyParseState::DataKind; break;
        case 'w': st.state = ReplyParseState::ValueFirst; break;
        default: break;  // noise between replies is dropped byte by byte
        }
        return REPLY_CONTINUE;

    case ReplyParseState::AckKind:
        switch (b) {
        case 'F': st.state = ReplyParseState::AckF; break;
        case 'L': st.state = ReplyParseState::AckL; break;
        case 'M': st.state = ReplyParseState::AckM; break;
        default: st.state = ReplyParseState::Idle; break;
        }
        return REPLY_CONTINUE;

    case ReplyParseState::AckF:
    case ReplyParseState::AckL:
    case ReplyParseState::AckM: {
        if (b != CR)
            return REPLY_CONTINUE;
        const char kind = st.state == ReplyParseState::AckF ? 'F' : st.state == ReplyParseState::AckL ? 'L' : 'M';
        st.state = ReplyParseState::Idle;
        sink.ForwardCodeSetResult(scale, 'G', kind, 'G');
        // The plug-in has already sent its next PLU frame; what follows in this block is stale.
        return kind == 'L' ? REPLY_DROP_BLOCK : REPLY_CONTINUE;
    }

    case ReplyParseState::RejectCode: {
        st.state = ReplyParseState::Idle;
        const int code = serial ? static_cast<int>(static_cast<std::int8_t>(b)) : static_cast<int>(b);
        sink.ForwardCodeSetResult(scale, 'N', code, 'N');
        return REPLY_DROP_BLOCK;
    }

    case ReplyParseState::DataKind:
        if (b != 'F' && b != 'L' && b != 'M')
            return Fail(st, net, scale);
        std::memset(st.header, 0, sizeof st.header);
        std::memset(st.trailer, 0, sizeof st.trailer);
        st.addressCount = 0;
        st.lengthCount = 0;
        st.dataCount = 0;
        st.header[0] = 'W';
        st.header[1] = b;
        st.state = ReplyParseState::DataAddress;
        return REPLY_CONTINUE;

    case ReplyParseState::DataAddress:
        if (st.addressCount < 4) {
            st.header[2 + st.addressCount++] = b;
            return REPLY_CONTINUE;
        }
        if (b != ',')
            return Fail(st, net, scale);
        st.header[6] = ',';
        st.state = ReplyParseState::DataLength;
        return REPLY_CONTINUE;

    case ReplyParseState::DataLength:
        if (st.lengthCount < 2) {
            st.header[7 + st.lengthCount++] = b;
            return REPLY_CONTINUE;
        }
        if (b != ':')
            return Fail(st, net, scale);
        st.header[9] = ':';
        st.dataCount = 0;
        std::memset(st.data, 0, sizeof st.data);
        st.state = ReplyParseState::DataBody;
        return REPLY_CONTINUE;

    case ReplyParseState::DataBody: {
        const int length = DataLength(st);
        if (length > REPLY_MAX_DATA)
            return Fail(st, net, scale);
        if (st.dataCount < length) {
            st.data[st.dataCount++] = b;
            return REPLY_CONTINUE;
        }
        st.trailer[0] = b;  // the trailer's ":"; the checksum decides whether the reply is sound
        st.dataCount = 1;
        st.state = ReplyParseState::DataTrailer;
        return REPLY_CONTINUE;
    }

    case ReplyParseState::DataTrailer: {
        if (st.dataCount < 2) {
            st.trailer[st.dataCount++] = b;
            return REPLY_CONTINUE;
        }
        st.trailer[2] = b;
        const int length = DataLength(st);
        if (!ChecksumMatches(st, length))
            return Fail(st, net, scale);
        st.state = ReplyParseState::Idle;
        // The plug-in may start a new transfer from inside CodeWrite, which resets this
        // state; it gets its own copy so that the bytes stay put meanwhile. Plug-ins read a
        // whole record whatever the length, so the copy is the full, zero-padded buffer.
        std::uint8_t data[REPLY_DATA_BUFFER];
        std::memcpy(data, st.data, sizeof data);
        sink.ForwardCodeWrite(scale, 'W', 0, sink.CommandTag(scale), data, length);
        return REPLY_CONTINUE;
    }

    case ReplyParseState::ValueFirst:
        if (b == ':') {
            st.second = 0;
            st.state = ReplyParseState::ValueSecond;
        } else {
            Accumulate(st.value, b);
        }
        return REPLY_CONTINUE;

    case ReplyParseState::ValueSecond:
        if (b != CR) {
            Accumulate(st.second, b);
            return REPLY_CONTINUE;
        }
        st.state = ReplyParseState::Idle;
        sink.ForwardCodeSetResult(scale, 'w', serial ? sink.CommandTag(scale) : 13, st.value);
        return REPLY_CONTINUE;
    }
    // Not reached with a valid state; start over rather than guess.
    st.state = ReplyParseState::Idle;
    return REPLY_CONTINUE;
}

}  // namespace

std::int8_t HexDigitValue(std::uint8_t b)
{
    if (b >= 'a' && b <= 'f')
        return static_cast<std::int8_t>(b - 'a' + 10);
    if (b >= 'A' && b <= 'F')
        return static_cast<std::int8_t>(b - 'A' + 10);
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(b - 0x30));
}

int ParseReplyByte(ReplyParserState& st, NetReplySink& sink, int scale, std::uint8_t b)
{
    return Parse(st, sink, &sink, scale, b);
}

int ParseSerialReplyByte(ReplyParserState& st, ReplySink& sink, int scale, std::uint8_t b)
{
    return Parse(st, sink, nullptr, scale, b);
}

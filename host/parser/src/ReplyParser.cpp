#include "parser/ReplyParser.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t CR = 13;

bool IsHexDigit(std::uint8_t b)
{
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F');
}

bool IsKind(std::uint8_t b) { return b == 'F' || b == 'L' || b == 'M'; }

// Returns false when the number already has all the digits a value reply may carry.
bool Accumulate(std::int32_t& number, int& digits, std::uint8_t b)
{
    if (digits >= REPLY_MAX_DIGITS)
        return false;
    ++digits;
    const auto digit = static_cast<std::uint32_t>(static_cast<std::int32_t>(HexDigitValue(b)));
    number = static_cast<std::int32_t>((static_cast<std::uint32_t>(number) << 4) | digit);
    return true;
}

int DataLength(const ReplyParserState& st)
{
    // Taken unsigned: a length with its top bit set is a huge length, not a negative one.
    return (st.header[7] << 8) | st.header[8];
}

std::uint32_t DataAddress(const ReplyParserState& st)
{
    return static_cast<std::uint32_t>(st.header[2]) << 24 | static_cast<std::uint32_t>(st.header[3]) << 16 |
           static_cast<std::uint32_t>(st.header[4]) << 8 | static_cast<std::uint32_t>(st.header[5]);
}

bool ChecksumMatches(const ReplyParserState& st, int length)
{
    unsigned sum = FrameChecksum(st.header + 2, 8);
    for (int i = 0; i < length; ++i)
        sum += st.data[i];
    return static_cast<std::uint8_t>(sum) == st.trailer[1];
}

// A damaged reply: the network panel sends the kept frame again; the serial one is told.
int Fail(ReplyParserState& st, ReplySink& sink, NetReplySink* net, int scale)
{
    st.state = ReplyParseState::Idle;
    if (net)
        net->ResendSlot(scale);
    else
        sink.ReplyDamaged(scale);
    return REPLY_DROP_BLOCK;
}

int Parse(ReplyParserState& st, ReplySink& sink, NetReplySink* net, int scale, std::uint8_t b);

// A byte that cannot continue the reply begun (noise before it, or a reply cut short): the
// reply is given up without a call, and the byte is read again as a possible start.
int Restart(ReplyParserState& st, ReplySink& sink, NetReplySink* net, int scale, std::uint8_t b)
{
    st.state = ReplyParseState::Idle;
    return Parse(st, sink, net, scale, b);
}

// Both instances share the grammar; net is null for the serial instance.
int Parse(ReplyParserState& st, ReplySink& sink, NetReplySink* net, int scale, std::uint8_t b)
{
    const bool serial = net == nullptr;
    switch (st.state) {
    case ReplyParseState::Idle:
        st.letter = b;
        st.value = 0;
        st.digits = 0;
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
        case 'G':
        case 'N':
        case 'W':
        case 'w': return Restart(st, sink, net, scale, b);  // a stray "G" before a reply
        default: return Fail(st, sink, net, scale);         // an acknowledgement that came damaged
        }
        return REPLY_CONTINUE;

    case ReplyParseState::AckF:
    case ReplyParseState::AckL:
    case ReplyParseState::AckM: {
        if (b != CR) {
            // An acknowledgement that never ends would swallow every reply after it.
            if (++st.digits > REPLY_MAX_ACK_BYTES)
                st.state = ReplyParseState::Idle;
            return REPLY_CONTINUE;
        }
        const char kind = st.state == ReplyParseState::AckF ? 'F' : st.state == ReplyParseState::AckL ? 'L' : 'M';
        st.state = ReplyParseState::Idle;
        if (sink.CreditReply(scale, ReplyInfo{'G', kind, 0}))
            sink.ForwardCodeSetResult(scale, 'G', kind, 'G');
        // The plug-in has already sent its next PLU frame; what follows in this block is stale.
        return kind == 'L' ? REPLY_DROP_BLOCK : REPLY_CONTINUE;
    }

    case ReplyParseState::RejectCode: {
        st.state = ReplyParseState::Idle;
        const int code = serial ? static_cast<int>(static_cast<std::int8_t>(b)) : static_cast<int>(b);
        if (sink.CreditReply(scale, ReplyInfo{'N', 0, 0}))
            sink.ForwardCodeSetResult(scale, 'N', code, 'N');
        return REPLY_DROP_BLOCK;
    }

    case ReplyParseState::DataKind:
        // "W" and no kind was never a data reply: a stray byte, read past.
        if (!IsKind(b))
            return Restart(st, sink, net, scale, b);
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
            return Fail(st, sink, net, scale);
        st.header[6] = ',';
        st.state = ReplyParseState::DataLength;
        return REPLY_CONTINUE;

    case ReplyParseState::DataLength:
        if (st.lengthCount < 2) {
            st.header[7 + st.lengthCount++] = b;
            return REPLY_CONTINUE;
        }
        if (b != ':')
            return Fail(st, sink, net, scale);
        st.header[9] = ':';
        st.dataCount = 0;
        std::memset(st.data, 0, sizeof st.data);
        st.state = ReplyParseState::DataBody;
        return REPLY_CONTINUE;

    case ReplyParseState::DataBody: {
        const int length = DataLength(st);
        if (length > REPLY_MAX_DATA)
            return Fail(st, sink, net, scale);
        if (st.dataCount < length) {
            st.data[st.dataCount++] = b;
            return REPLY_CONTINUE;
        }
        if (b != ':')
            return Fail(st, sink, net, scale);
        st.trailer[0] = b;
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
        if (b != CR || !ChecksumMatches(st, length))
            return Fail(st, sink, net, scale);
        st.state = ReplyParseState::Idle;
        if (!sink.CreditReply(scale, ReplyInfo{'W', static_cast<char>(st.header[1]), DataAddress(st), length}))
            return REPLY_CONTINUE;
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
            st.digits = 0;
            st.state = ReplyParseState::ValueSecond;
            return REPLY_CONTINUE;
        }
        // Only digits belong here: anything else (a CR before the ":", the start of the
        // next reply) means this was no value reply.
        if (!IsHexDigit(b) || !Accumulate(st.value, st.digits, b))
            return Restart(st, sink, net, scale, b);
        return REPLY_CONTINUE;

    case ReplyParseState::ValueSecond:
        if (b != CR) {
            if (!IsHexDigit(b) || !Accumulate(st.second, st.digits, b))
                return Restart(st, sink, net, scale, b);
            return REPLY_CONTINUE;
        }
        st.state = ReplyParseState::Idle;
        if (sink.CreditReply(scale, ReplyInfo{'w', 0, 0}))
            sink.ForwardCodeSetResult(scale, 'w', serial ? sink.CommandTag(scale) : 13, st.value);
        return REPLY_CONTINUE;
    }
    // Not reached with a valid state; start over rather than guess.
    st.state = ReplyParseState::Idle;
    return REPLY_CONTINUE;
}

}  // namespace

void RequestGate::Sent(const std::uint8_t* frame, int length)
{
    Request request;
    if (frame != nullptr && length >= 9 && (frame[0] == 'W' || frame[0] == 'R')) {
        request.command = static_cast<char>(frame[0]);
        request.kind = static_cast<char>(frame[1]);
        request.address = static_cast<std::uint32_t>(frame[2]) << 24 | static_cast<std::uint32_t>(frame[3]) << 16 |
                          static_cast<std::uint32_t>(frame[4]) << 8 | static_cast<std::uint32_t>(frame[5]);
        if (request.command == 'R')
            request.length = frame[7] << 8 | frame[8];
    }
    // A copy of the same request keeps the one before as it was.
    if (!(request == m_current))
        m_previous = m_current;
    m_current = request;
    m_outstanding = true;
    ++m_generation;
}

bool RequestGate::Request::AnsweredBy(const ReplyInfo& reply, bool exactly) const
{
    if (command == 0)
        return true;
    switch (reply.letter) {
    case 'G': return command == 'W' && reply.kind == kind;
    case 'W':
        return command == 'R' && reply.kind == kind && reply.address == address &&
               (!exactly || length < 0 || reply.length < 0 || reply.length == length);
    default: return true;  // a rejection or a value answers either
    }
}

RequestGate::Verdict RequestGate::Judge(const ReplyInfo& reply)
{
    if (!m_outstanding)
        return Verdict::Stale;
    if (m_current.AnsweredBy(reply, true)) {
        m_outstanding = false;
        return Verdict::Credited;
    }
    // What would have answered the request before is that one's late or repeated answer.
    if (m_previous.command != 0 && m_previous.AnsweredBy(reply, false))
        return Verdict::Stale;
    if (m_current.AnsweredBy(reply, false) && reply.length >= 0)
        return Verdict::Unusable;  // the record asked for, of another length
    return reply.letter == 'G' || reply.letter == 'W' ? Verdict::Unusable : Verdict::Stale;
}

void ResendPacer::SetPeriods(std::chrono::milliseconds retry, std::chrono::milliseconds check, Clock::duration gap)
{
    m_period = retry;
    m_check = std::min(check, retry);
    m_gap = std::max(gap, Clock::duration(1));
}

ResendPacer::Clock::duration ResendPacer::NextWait(Clock::duration first) const
{
    if (m_wait <= Clock::duration::zero())
        return std::min<Clock::duration>(first, m_period);
    return std::min<Clock::duration>(2 * m_wait, m_period);
}

bool ResendPacer::Same(const std::uint8_t* frame, int length) const
{
    return frame != nullptr && length >= 0 && static_cast<std::size_t>(length) == m_last.size() &&
           std::equal(m_last.begin(), m_last.end(), frame);
}

ResendPacer::Clock::time_point ResendPacer::NotBefore(const std::uint8_t* frame, int length) const
{
    if (!m_failed || !Same(frame, length))
        return Clock::time_point::min();
    return m_failedAt + m_failWait;
}

void ResendPacer::Sent(const std::uint8_t* frame, int length, Clock::time_point at)
{
    if (frame == nullptr || length < 0)
        return;
    if (m_answered || !Same(frame, length))
        m_wait = Clock::duration::zero();  // a new request
    else
        m_wait = m_failed ? m_failWait : SilenceWait();  // a resend, after a failure or silence
    m_last.assign(frame, frame + length);
    m_sentAt = at;
    m_failed = false;
    m_answered = false;
}

void ResendPacer::Failed(Clock::time_point at)
{
    // One failure for each copy sent: a copy answered damaged and then refused waits once.
    if (m_last.empty() || m_failed)
        return;
    m_answered = false;
    m_failed = true;
    m_failedAt = at;
    m_failWait = NextWait(m_gap);
}

void ResendPacer::Answered()
{
    // The wait is kept until the next request goes: an editor may yet find the answer unusable.
    m_answered = true;
    m_failed = false;
}

void ResendPacer::Forget()
{
    m_last.clear();
    m_failed = false;
    m_answered = true;
    m_wait = Clock::duration::zero();
    m_sentAt = Clock::time_point::min();
}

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

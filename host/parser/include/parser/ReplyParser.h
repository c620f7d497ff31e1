// The host's reader of scale replies: one byte at a time, state kept between
// received blocks, results handed to the plug-in through a ReplySink.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/FrameChecksum.h"
#include "common/PluginApi.h"

// A complete, sound reply as the parser read it, before it reaches the plug-in.
struct ReplyInfo {
    char letter = 0;             // 'G', 'N', 'W' or 'w'
    char kind = 0;               // data kind of 'G' and 'W' replies
    std::uint32_t address = 0;   // of a 'W' data reply
};

// What the reply parser calls back into. The view forwards the two results to
// the loaded plug-in; the panel that owns the link knows the kept CommandTag.
struct ReplySink {
    virtual ~ReplySink() = default;
    // Asked before a reply is forwarded: a reply that answers no request the scale owes
    // (late, repeated, or for another address) is dropped unseen.
    virtual bool CreditReply(int /*scale*/, const ReplyInfo& /*reply*/) { return true; }
    // A reply came damaged: the scale has answered and will say no more to that request.
    virtual void ReplyDamaged(int /*scale*/) {}
    virtual void ForwardCodeSetResult(int scale, char letter, int code, int status) = 0;
    // data: REPLY_DATA_BUFFER bytes, zero after the first length (0..512), valid during the call.
    virtual void ForwardCodeWrite(int scale, char letter, int value, int tag, const void* data, int length) = 0;
    // The CommandTag kept with the scale's last frame: the ScaleEntry tag on the
    // network panel, the kept tag on the serial panel.
    virtual int CommandTag(int scale) = 0;
};

// The network panel also resends the scale's kept frame after a damaged reply.
struct NetReplySink : ReplySink {
    virtual void ResendSlot(int scale) = 0;
};

enum class ReplyParseState : std::uint8_t {
    Idle,
    AckKind,
    AckF,
    AckL,
    AckM,
    RejectCode,
    DataKind,
    DataAddress,
    DataLength,
    DataBody,
    DataTrailer,
    ValueFirst,
    ValueSecond,
};

constexpr int REPLY_MAX_DATA = 512;     // a data reply carries at most this much
constexpr int REPLY_DATA_BUFFER = 1024;
constexpr int REPLY_MAX_DIGITS = 8;     // hexadecimal digits of one number of a value reply
constexpr int REPLY_MAX_ACK_BYTES = 32; // bytes an acknowledgement may carry before its CR

// One parser instance: one per scale index on the network panel, one on the serial panel.
struct ReplyParserState {
    ReplyParseState state = ReplyParseState::Idle;
    std::uint8_t letter = 0;
    std::int32_t value = 0;
    std::int32_t second = 0;
    std::uint8_t header[10] = {};   // "W", kind, address (4), ",", length (2, high first), ":"
    int addressCount = 0;
    int lengthCount = 0;
    std::uint8_t data[REPLY_DATA_BUFFER] = {};
    int dataCount = 0;              // data bytes taken, then the position in the trailer
    int digits = 0;                 // digits of the current value number, or bytes of an acknowledgement
    std::uint8_t trailer[4] = {};   // ":", checksum, final byte

    // Back to Idle with every field cleared (panel start, a new transfer, a reconnect).
    void Reset() { *this = ReplyParserState{}; }
};

// Results of ParseReplyByte.
constexpr int REPLY_CONTINUE = 0;    // go on with the next byte of the block
constexpr int REPLY_DROP_BLOCK = 1;  // drop the rest of the received block

// "a".."f" and "A".."F" give 10..15; every other byte its code minus 0x30 as a signed byte.
std::int8_t HexDigitValue(std::uint8_t b);

// What the scale owes one link: the request last written to it. A reply is credited only
// when it answers that request (an acknowledgement of the kind written, a data reply of the
// kind and address read, a rejection or a value for either), and only once.
class RequestGate {
public:
    // A frame went out on the link: the scale now owes one reply to it.
    void Sent(const std::uint8_t* frame, int length);
    // True when reply answers the outstanding request, which is then settled.
    bool Credit(const ReplyInfo& reply);
    void Forget() { m_outstanding = false; }
    bool Outstanding() const { return m_outstanding; }
    // Counts the frames sent, so that a reader can tell that a request went out while it
    // was still reading bytes that arrived before it.
    unsigned Generation() const { return m_generation; }

private:
    bool m_outstanding = false;
    char m_command = 0;  // 'W' or 'R'; 0 for a frame of another shape, which any reply answers
    char m_kind = 0;
    std::uint32_t m_address = 0;
    unsigned m_generation = 0;
};

// When a request may go to one scale again. A request that the scale refused or answered
// damaged goes again no sooner than the retry period after that answer, and one it left
// unanswered no sooner than the retry period after it went; any other frame, and the same
// bytes once they were answered, go at once. A scale that refuses everything is then asked
// once a period, not as fast as the line carries frames.
class ResendPacer {
public:
    using Clock = std::chrono::steady_clock;

    void SetPeriod(std::chrono::milliseconds period) { m_period = period; }
    std::chrono::milliseconds Period() const { return m_period; }
    // The earliest moment this frame may go: a period after the answer that refused it (or
    // came damaged), long past for any other.
    Clock::time_point NotBefore(const std::uint8_t* frame, int length) const;
    // The earliest moment the frame that went may go again unanswered.
    Clock::time_point SilenceEnds() const { return m_since + m_period; }
    // The frame went out at that moment.
    void Sent(const std::uint8_t* frame, int length, Clock::time_point at);
    // The scale refused it or answered damaged: the period counts from the answer.
    void Failed(Clock::time_point at);
    // It was answered: the same bytes again are a new request.
    void Answered() { m_failed = false; }
    // A new transfer, or the scale's end: nothing waits.
    void Forget();

private:
    std::vector<std::uint8_t> m_last;
    Clock::time_point m_since = Clock::time_point::min();
    bool m_failed = false;
    std::chrono::milliseconds m_period{5000};
};

// The network instance: a damaged reply resends the scale's kept frame.
int ParseReplyByte(ReplyParserState& st, NetReplySink& sink, int scale, std::uint8_t b);

// The serial instance: index 0, the kept tag in value replies, signed rejection
// codes, and a damaged reply only returns to Idle. The panel ignores the result.
int ParseSerialReplyByte(ReplyParserState& st, ReplySink& sink, int scale, std::uint8_t b);

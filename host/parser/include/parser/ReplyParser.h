// The host's reader of scale replies: one byte at a time, state kept between
// received blocks, results handed to the plug-in through a ReplySink.
#pragma once

#include <algorithm>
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
    int length = -1;             // data bytes of a 'W' data reply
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
// kind, address and length read, a rejection or a value for either), and only once.
class RequestGate {
public:
    enum class Verdict : std::uint8_t {
        Credited,  // the answer to the outstanding request, now settled
        Stale,     // owed to nothing now: late, repeated, or the answer to the request before
        Unusable,  // an answer to the outstanding request that cannot be used: of another kind
                   // or address, or a record of another length; the request stays owed
    };
    // A frame went out on the link: the scale now owes one reply to it.
    void Sent(const std::uint8_t* frame, int length);
    Verdict Judge(const ReplyInfo& reply);
    // True when reply answers the outstanding request, which is then settled.
    bool Credit(const ReplyInfo& reply) { return Judge(reply) == Verdict::Credited; }
    void Forget() { m_outstanding = false; }
    bool Outstanding() const { return m_outstanding; }
    // Counts the frames sent, so that a reader can tell that a request went out while it
    // was still reading bytes that arrived before it.
    unsigned Generation() const { return m_generation; }

private:
    struct Request {
        char command = 0;  // 'W' or 'R'; 0 for a frame of another shape, which any reply answers
        char kind = 0;
        std::uint32_t address = 0;
        int length = -1;   // of the record a read asks for
        bool operator==(const Request&) const = default;
        bool AnsweredBy(const ReplyInfo& reply, bool exactly) const;
    };
    bool m_outstanding = false;
    Request m_current;
    Request m_previous;  // the request before: a late answer to it is stale, not unusable
    unsigned m_generation = 0;
};

// A link takes a write at most once this often: the shortest wait before a resend.
inline constexpr std::chrono::milliseconds kLinkWriteGap{1};

// When a request may go to one scale again: one backoff for every resend of the same frame.
// After a refusal, a damaged answer or one that cannot be used, the first resend waits only
// the link's write gap and each further one twice the wait before, up to the retry period;
// after silence the first waits the check period and doubles the same way. Any usable answer
// starts the next request afresh. A scale that never recovers is then asked about once a
// period, and one that fails once loses no more than a moment.
class ResendPacer {
public:
    using Clock = std::chrono::steady_clock;

    void SetPeriods(std::chrono::milliseconds retry, std::chrono::milliseconds check, Clock::duration gap);
    std::chrono::milliseconds Period() const { return m_period; }
    // The earliest moment this frame may go: after the wait that its failed answer set, long
    // past for any other frame.
    Clock::time_point NotBefore(const std::uint8_t* frame, int length) const;
    // The earliest moment the frame that went may go again unanswered.
    Clock::time_point SilenceEnds() const { return m_sentAt + SilenceWait(); }
    // The frame went out at that moment.
    void Sent(const std::uint8_t* frame, int length, Clock::time_point at);
    // The scale refused it, answered damaged, or answered with something not to be used
    // (also after the answer was taken for a usable one): the wait counts from the answer.
    void Failed(Clock::time_point at);
    // It was answered usably: the same bytes again are a new request.
    void Answered();
    // A new transfer, or the scale's end: nothing waits.
    void Forget();

private:
    Clock::duration NextWait(Clock::duration first) const;
    // Never sooner than the check period after a copy went, even one that followed a refusal.
    Clock::duration SilenceWait() const { return std::max<Clock::duration>(NextWait(m_check), m_check); }
    bool Same(const std::uint8_t* frame, int length) const;

    std::vector<std::uint8_t> m_last;
    Clock::time_point m_sentAt = Clock::time_point::min();
    Clock::time_point m_failedAt = Clock::time_point::min();
    bool m_failed = false;
    bool m_answered = true;
    Clock::duration m_wait{0};      // before the last resend of this request; 0 before any
    Clock::duration m_failWait{0};  // the wait the last failure set
    std::chrono::milliseconds m_period{5000};
    std::chrono::milliseconds m_check{1500};
    Clock::duration m_gap{kLinkWriteGap};
};

// The network instance: a damaged reply resends the scale's kept frame.
int ParseReplyByte(ReplyParserState& st, NetReplySink& sink, int scale, std::uint8_t b);

// The serial instance: index 0, the kept tag in value replies, signed rejection
// codes, and a damaged reply only returns to Idle. The panel ignores the result.
int ParseSerialReplyByte(ReplyParserState& st, ReplySink& sink, int scale, std::uint8_t b);

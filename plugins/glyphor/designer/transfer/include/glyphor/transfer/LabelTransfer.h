// The label download without its windows: the label record and the label's
// pictures written into every checked scale's memory, one frame at a time,
// each scale advancing only on the acknowledgement of the frame it was sent.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "glyphor/transfer/LabelRecord.h"

class CLabelTransfer {
public:
    static constexpr int kMaxScales = 100;
    static constexpr int kMaxData = 256;
    static constexpr int kPictureSlots = 5;
    static constexpr int kMonoHeaderSize = 32;
    static constexpr int kAllScales = 255;

    // Sends a frame (kept in a buffer with room for the tag behind it) to a scale, or to
    // every scale for kAllScales; 0 when the host took it.
    using SendFn = std::function<int(int scale, std::uint8_t* frame, std::size_t bufferSize, int length)>;
    // The host is told that a scale (or every scale, kAllScales) is done.
    using NotifyFn = std::function<void(int scale)>;
    // The transfer has ended: "100%", or "Error#6" with FailedScale() naming the scale and
    // IncompleteScales() every scale it stopped short.
    using FinishFn = std::function<void(const std::string& text)>;
    // A picture's size as the working label file gives it; false when it has none.
    using PictureSizeFn = std::function<bool(int number, int& width, int& height)>;
    // A picture's MonoImage: its 32-byte header and its rows.
    using PictureBlockFn = std::function<std::vector<std::uint8_t>(int number)>;

    struct Hooks {
        SendFn send;
        NotifyFn notify;
        FinishFn finish;
        PictureSizeFn pictureSize;
        PictureBlockFn pictureBlock;
    };

    enum class Refusal { None, NoScale, LabelNumber, PictureNumber };

    explicit CLabelTransfer(Hooks hooks) : m_hooks(std::move(hooks)) {}

    // Sets up a download of the record as label `labelNumber` to the given scale indices
    // (network) or to the one scale of the port (serial: scales holds index 0), with the
    // pictures of the label ({item index, picture number} pairs). Nothing is sent; a label
    // or picture number outside the memory the scale keeps for it is refused.
    Refusal Prepare(const LabelRecord::Bytes& record, int labelNumber, const std::vector<int>& scales, bool network,
                    const std::vector<std::pair<int, int>>& pictures);
    // The first frame, to every scale at once. Its result is the host's.
    int SendFirst();
    // A short reply of a scale: ('G', 'F', 'G') acknowledges a memory write, ('N', code, 'N')
    // rejects one. A reply from a scale that owes none is ignored.
    void OnReply(int scale, int letter, int code, int status);
    // The dialog has closed: later replies are ignored.
    void Close() { m_running = false; m_closed = true; }

    bool Running() const { return m_running; }
    bool Closed() const { return m_closed; }
    bool Network() const { return m_network; }
    int ScalesRunning() const { return m_scalesRunning; }
    int ScaleCount() const { return static_cast<int>(m_scales.size()); }
    std::uint64_t Total() const { return m_total; }
    std::uint64_t Done() const { return m_done; }
    // Done against the total, 0 to 100.
    int Percent() const;
    std::uint32_t LabelAddress() const { return m_base; }
    // The scale whose rejection ended the transfer, and its code; -1 and 0 when none did.
    int FailedScale() const { return m_failedScale; }
    int FailureCode() const { return m_failureCode; }
    // The scales that a rejection with code 6 left without the whole label (the refusing one
    // among them), by index; empty when none did.
    const std::vector<int>& IncompleteScales() const { return m_incomplete; }
    const std::vector<std::uint8_t>& FirstFrame() const { return m_first; }
    // The scales that take part and have not finished, by index.
    std::vector<int> UnfinishedScales() const;
    // The code of the scale's last refusal since it last took a frame; 0 for none.
    int RefusalCode(int scale) const { return InSlots(scale) ? m_slots[scale].refusal : 0; }
    // The scale took at least one frame of this transfer: it holds part of the label.
    bool TookAny(int scale) const { return InSlots(scale) && m_slots[scale].taken > 0; }

private:
    enum class Last { None, Data, Header };
    struct Slot {
        bool active = false;    // takes part and has not finished
        bool awaiting = false;  // a frame is out and its reply not yet in
        int refusal = 0;        // the code of the last refusal since the last frame taken
        int taken = 0;          // frames acknowledged
        int remaining = 0;
        std::uint32_t address = 0;
        bool fromPicture = false;  // next bytes from the picture buffer, else the record
        int offset = 0;            // into the record or the picture rows
        int lastLength = 0;
        Last last = Last::None;
        std::pair<int, int> pictures[kPictureSlots] = {};
        bool rows = false;
        int picture = 0;
        int pictureWidth = 0, pictureHeight = 0;
        // Header and rows of the picture being sent, shared by every scale.
        std::shared_ptr<const std::vector<std::uint8_t>> pictureBuffer;
    };
    // A picture as it is sent, read once for every scale of a transfer.
    struct Picture {
        int width = 0, height = 0;
        int rows = 0;
        std::shared_ptr<const std::vector<std::uint8_t>> block;
    };
    // The picture that goes under this number, or null when none does.
    const Picture* SentPicture(int number) const;
    static bool InSlots(int scale) { return scale >= 0 && scale < kMaxScales; }

    void SendData(int scale);
    void SendHeader(int scale);
    bool NextPicture(int scale);
    void ScaleDone(int scale);
    int Send(int scale, const std::uint8_t* data, int length, std::uint32_t address);

    Hooks m_hooks;
    LabelRecord::Bytes m_record{};
    std::vector<std::uint8_t> m_first;
    std::vector<std::uint8_t> m_frame;
    std::vector<int> m_scales;
    std::vector<std::pair<int, Picture>> m_pictures;  // by number
    Slot m_slots[kMaxScales];
    std::uint32_t m_base = 0;
    std::uint64_t m_total = 0;
    std::uint64_t m_done = 0;
    int m_scalesRunning = 0;
    std::vector<int> m_incomplete;
    int m_failedScale = -1;
    int m_failureCode = 0;
    bool m_network = true;
    bool m_running = false;
    bool m_closed = false;
};

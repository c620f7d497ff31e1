/*
 * Sends one label record, and the pictures it places, to a set of scales as memory-write frames,
 * with one frame in flight per scale. Prepare checks the numbers, builds the first frame and a
 * slot for each scale, and sizes the progress total. SendFirst then broadcasts that first frame to
 * every scale at once. After that, each reply passed to OnReply moves only its own scale's slot:
 * an acknowledgement sends the next record chunk, then each picture's header and rows, while a
 * refusal resends the last frame. A scale finishes when nothing is left for it, and code 6 from
 * any scale stops them all.
 */
#include "glyphor/transfer/LabelTransfer.h"

#include <algorithm>

#include "common/packet/ScalePacket.h"

// The outcome of any earlier run is reset first, so a refused call leaves Running() false with no
// failure recorded. A refusal returns before the record, the scales or the slots are replaced: a
// label number outside the memory's range, any nonzero picture number outside its range, or no
// usable scale index.
CLabelTransfer::Refusal CLabelTransfer::Prepare(const LabelRecord::Bytes& record, int labelNumber,
                                                const std::vector<int>& scales, bool network,
                                                const std::vector<std::pair<int, int>>& pictures)
{
    m_running = false;
    m_closed = false;
    m_failedScale = -1;
    m_failureCode = 0;
    m_incomplete.clear();
    if (labelNumber < ScaleLabelMemory::kFirstLabelNumber || labelNumber > ScaleLabelMemory::kLastLabelNumber)
        return Refusal::LabelNumber;
    std::vector<std::pair<int, int>> wanted;
    for (const auto& pair : pictures) {
        // Picture number 0 marks an empty place and is skipped before the range check, so it never
        // causes a refusal.
        if (pair.second == 0)
            continue;
        if (pair.second < ScaleLabelMemory::kFirstPictureNumber || pair.second > ScaleLabelMemory::kLastPictureNumber)
            return Refusal::PictureNumber;
        // Only the first kPictureSlots nonzero pairs are kept; later pairs are still
        // range-checked, then dropped.
        if (static_cast<int>(wanted.size()) < kPictureSlots)
            wanted.push_back(pair);
    }
    std::vector<int> indices;
    // Indices outside 0..kMaxScales-1 and repeats are dropped, and first-seen order is kept; for
    // example {7, 3, 7, 150} gives {7, 3}.
    for (int s : scales)
        if (s >= 0 && s < kMaxScales && std::find(indices.begin(), indices.end(), s) == indices.end())
            indices.push_back(s);
    if (indices.empty())
        return Refusal::NoScale;

    m_record = record;
    m_network = network;
    m_scales = indices;
    m_base = ScaleLabelMemory::LabelRecordAddress(labelNumber);
    // The first frame carries the record's first kMaxData bytes and is built once here, because
    // SendFirst broadcasts the same bytes to every scale.
    m_first.assign(WritePacketBufferSize(kMaxData), 0);
    BuildWritePacket(PACKET_KIND_MEMORY, m_base, m_record.data(), kMaxData, m_first.data(), m_first.size());

    // Every byte each scale will be sent: the record, and each picture that goes
    // (a header and its rows), so that the progress ends at its end. Each picture is read
    // once here; every scale is sent the same bytes.
    m_pictures.clear();
    std::uint64_t perScale = LabelRecord::kSize;
    for (const auto& pair : wanted) {
        const int number = pair.second;
        // m_pictures is searched before any read. An entry with no block means the picture was
        // checked and will not be sent, and the none_of test keeps such an entry from being read a
        // second time.
        const Picture* known = SentPicture(number);
        if (known == nullptr &&
            std::none_of(m_pictures.begin(), m_pictures.end(), [number](const auto& p) { return p.first == number; })) {
            Picture picture;
            int w = 0, h = 0;
            // A picture of 32 dots or fewer, or one whose size hook fails or reports a
            // non-positive side, gets no block and so is never sent.
            if (m_hooks.pictureSize && m_hooks.pictureSize(number, w, h) && w > 0 && h > 0 &&
                static_cast<long long>(w) * h > 32) {
                // Each line takes whole bytes; a 216 x 216 picture has 27 x 216 = 5,832 row bytes.
                const long long rows = static_cast<long long>((w + 7) / 8) * h;
                std::vector<std::uint8_t> block =
                    m_hooks.pictureBlock ? m_hooks.pictureBlock(number) : std::vector<std::uint8_t>();
                // A picture larger than its place in the scale, or with fewer rows than it
                // claims, is not sent.
                if (rows <= ScaleLabelMemory::kPictureRowsSize &&
                    block.size() >= static_cast<std::size_t>(kMonoHeaderSize + rows)) {
                    picture.width = w;
                    picture.height = h;
                    picture.rows = static_cast<int>(rows);
                    picture.block = std::make_shared<const std::vector<std::uint8_t>>(std::move(block));
                }
            }
            // Every checked number gets an entry, with or without a block, so a picture placed
            // twice is read only once.
            m_pictures.emplace_back(number, std::move(picture));
            known = SentPicture(number);
        }
        // Only sendable pictures add to the total: their header size plus their row bytes. The
        // total then counts every scale, so three scales with the record alone give 3 x kSize.
        if (known != nullptr)
            perScale += ScaleLabelMemory::kPictureHeaderSize + static_cast<std::uint64_t>(known->rows);
    }
    m_total = perScale * m_scales.size();
    m_done = 0;

    // Slots of scales that take no part are cleared too, so replies from those scales find an
    // inactive slot and are ignored.
    for (Slot& slot : m_slots)
        slot = Slot{};
    for (int s : m_scales) {
        Slot& slot = m_slots[s];
        slot.active = true;
        // Each slot starts past the first frame, as if it had just been sent, so the first
        // acknowledgement sends bytes from offset kMaxData on.
        slot.remaining = LabelRecord::kSize - kMaxData;
        slot.offset = kMaxData;
        slot.address = m_base + kMaxData;
        slot.lastLength = kMaxData;
        slot.last = Last::Data;
        // Every active slot gets the same picture list in the same order, and NextPicture empties
        // its own copy as it goes.
        for (std::size_t i = 0; i < wanted.size(); ++i)
            slot.pictures[i] = wanted[i];
    }
    m_scalesRunning = static_cast<int>(m_scales.size());
    m_running = true;
    return Refusal::None;
}

int CLabelTransfer::Percent() const
{
    // When there is nothing to send, for example before any Prepare, progress reads as complete.
    if (m_total == 0)
        return 100;
    // The result is an integer percent capped at 100; for example 768 of 9,120 bytes gives 76,800
    // / 9,120 = 8.
    return static_cast<int>(std::min<std::uint64_t>(100, m_done * 100 / m_total));
}

std::vector<int> CLabelTransfer::UnfinishedScales() const
{
    // These are the scales still active, meaning prepared and neither finished nor stopped, in
    // ascending order; after code 6 the list is empty.
    std::vector<int> out;
    for (int s : m_scales)
        if (m_slots[s].active)
            out.push_back(s);
    std::sort(out.begin(), out.end());
    return out;
}

int CLabelTransfer::Send(int scale, const std::uint8_t* data, int length, std::uint32_t address)
{
    // One buffer for every frame: the host has taken its bytes once the hook returns.
    m_frame.assign(WritePacketBufferSize(kMaxData), 0);
    const int n = BuildWritePacket(PACKET_KIND_MEMORY, address, data, length, m_frame.data(), m_frame.size());
    // Returns -1 when the packet cannot be built or no send hook is set; otherwise it returns the
    // hook's own result, where 0 means sent.
    if (n < 0 || !m_hooks.send)
        return -1;
    return m_hooks.send(scale, m_frame.data(), m_frame.size(), n);
}

int CLabelTransfer::SendFirst()
{
    // Works only after a successful Prepare. A nonzero hook result is returned with no slot marked
    // as owing a reply and nothing counted.
    if (!m_running || !m_hooks.send)
        return -1;
    const int result = m_hooks.send(kAllScales, m_first.data(), m_first.size(), WritePacketSize(kMaxData));
    if (result != 0)
        return result;
    for (int s : m_scales)
        m_slots[s].awaiting = true;
    // The broadcast counts kMaxData bytes for each scale; with three scales and 256-byte frames
    // that is 768.
    m_done += static_cast<std::uint64_t>(kMaxData) * m_scales.size();
    return 0;
}

void CLabelTransfer::SendData(int scale)
{
    Slot& slot = m_slots[scale];
    // The chunk is at most kMaxData bytes. The slot is advanced and lastLength stored before the
    // send, so a refusal can step back by exactly this chunk.
    const int length = std::min(slot.remaining, kMaxData);
    const std::uint8_t* source = nullptr;
    if (slot.fromPicture) {
        // The rows follow the picture's 32-byte header; their count was checked against the buffer.
        source = slot.pictureBuffer->data() + kMonoHeaderSize + slot.offset;
    } else {
        source = m_record.data() + slot.offset;
    }
    const std::uint32_t address = slot.address;
    slot.remaining -= length;
    slot.offset += length;
    slot.address += static_cast<std::uint32_t>(length);
    slot.lastLength = length;
    slot.last = Last::Data;
    slot.awaiting = true;
    // Progress grows only when the hook reports success, but the slot waits for a reply either
    // way.
    if (Send(scale, source, length, address) == 0)
        m_done += static_cast<std::uint64_t>(length);
}

void CLabelTransfer::SendHeader(int scale)
{
    Slot& slot = m_slots[scale];
    // The header is three 16-bit little-endian values: number, width and height. Picture 2 at 40 x
    // 10 gives {2, 0, 40, 0, 10, 0}.
    const std::uint8_t header[6] = {
        static_cast<std::uint8_t>(slot.picture & 0xFF),       static_cast<std::uint8_t>(slot.picture >> 8),
        static_cast<std::uint8_t>(slot.pictureWidth & 0xFF),  static_cast<std::uint8_t>(slot.pictureWidth >> 8),
        static_cast<std::uint8_t>(slot.pictureHeight & 0xFF), static_cast<std::uint8_t>(slot.pictureHeight >> 8)};
    slot.lastLength = 6;
    slot.last = Last::Header;
    slot.awaiting = true;
    // The header goes to the picture's own header address, which is apart from its rows.
    if (Send(scale, header, 6, ScaleLabelMemory::PictureHeaderAddress(slot.picture)) == 0)
        m_done += 6;
}

const CLabelTransfer::Picture* CLabelTransfer::SentPicture(int number) const
{
    // Returns the first entry for the number only if that entry holds a block; an entry recorded
    // as unsendable yields nullptr, the same as an unknown number.
    for (const auto& [n, picture] : m_pictures)
        if (n == number)
            return picture.block ? &picture : nullptr;
    return nullptr;
}

bool CLabelTransfer::NextPicture(int scale)
{
    Slot& slot = m_slots[scale];
    // Walks the slot's places in order and zeroes each number as it is taken, so the next call
    // moves on; a picture placed twice appears twice and is sent twice.
    for (auto& pair : slot.pictures) {
        const int number = pair.second;
        if (number == 0)
            continue;
        pair.second = 0;
        const Picture* picture = SentPicture(number);
        // An unsendable picture is used up and skipped without sending anything.
        if (picture == nullptr)
            continue;
        slot.picture = number;
        slot.pictureWidth = picture->width;
        slot.pictureHeight = picture->height;
        slot.pictureBuffer = picture->block;
        // The header goes first. The row state set after it is used only once the header is
        // acknowledged, and a refused header is resent by OnReply without touching that state.
        SendHeader(scale);
        slot.fromPicture = true;
        slot.offset = 0;
        slot.remaining = picture->rows;
        slot.address = ScaleLabelMemory::PictureRowsAddress(number);
        return true;
    }
    // Returning false means no places are left, which OnReply takes as the scale being finished.
    return false;
}

void CLabelTransfer::ScaleDone(int scale)
{
    Slot& slot = m_slots[scale];
    // Clearing both flags makes any later reply from this scale ignored.
    slot.active = false;
    slot.awaiting = false;
    if (m_hooks.notify)
        m_hooks.notify(scale);
    // The first notify names the scale. Only the last scale to finish also triggers the all-scales
    // notify and the "100%" finish, after which Running() is false.
    if (--m_scalesRunning > 0)
        return;
    m_running = false;
    if (m_hooks.notify)
        m_hooks.notify(kAllScales);
    if (m_hooks.finish)
        m_hooks.finish("100%");
}

void CLabelTransfer::OnReply(int scale, int letter, int code, int status)
{
    // Only a scale that takes part, has not finished and owes a reply is heard.
    if (!m_running || scale < 0 || scale >= kMaxScales)
        return;
    Slot& slot = m_slots[scale];
    if (!slot.active || !slot.awaiting)
        return;
    // A refusal has 'N' as both letter and status; code 6 ends the whole run, and any other code
    // resends the last frame.
    if (letter == 'N' && status == 'N') {
        if (code == 6) {
            m_running = false;
            m_failedScale = scale;
            m_failureCode = code;
            // Every scale still at work stops here, holding part of the label.
            m_incomplete.clear();
            // The refusing scale is included because it is still active, while scales that already
            // finished are left out.
            for (int s : m_scales)
                if (m_slots[s].active)
                    m_incomplete.push_back(s);
            std::sort(m_incomplete.begin(), m_incomplete.end());
            // Every slot becomes inactive, so later replies are ignored; there is no per-scale
            // notify, only the all-scales one.
            for (Slot& s : m_slots)
                s.active = s.awaiting = false;
            if (m_hooks.finish)
                m_hooks.finish("Error#6");
            if (m_hooks.notify)
                m_hooks.notify(kAllScales);
            return;
        }
        // The code stays on the slot until the next acknowledgement clears it.
        slot.refusal = code;
        // The same frame again: a header as a header, data as the same bytes to the same address.
        m_done -= std::min<std::uint64_t>(m_done, static_cast<std::uint64_t>(slot.lastLength));
        if (slot.last == Last::Header) {
            SendHeader(scale);
            return;
        }
        // Data is rewound by lastLength so that SendData rebuilds the same chunk at the same
        // address; for a refused first frame of 256 bytes, offset goes from 256 back to 0 and the
        // whole record remains.
        slot.remaining += slot.lastLength;
        slot.offset -= slot.lastLength;
        slot.address -= static_cast<std::uint32_t>(slot.lastLength);
        SendData(scale);
        return;
    }
    // Only the reply 'G', 'F', 'G' counts as an acknowledgement; any other reply is ignored and
    // the slot keeps waiting.
    if (letter != 'G' || status != 'G' || code != 'F')
        return;
    slot.awaiting = false;
    slot.refusal = 0;
    // taken counts the frames this scale has acknowledged.
    ++slot.taken;
    // While record or picture rows remain, the next chunk is sent; otherwise the next picture
    // starts, and with none left the scale is done.
    if (slot.remaining > 0) {
        SendData(scale);
        return;
    }
    if (!NextPicture(scale))
        ScaleDone(scale);
}

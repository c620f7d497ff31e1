// Who owes what in a parameter download or upload. The editor sends the frames and drives
// the progress dialog; this decides, for each reply, whether it counts and what follows.
// A reply counts only when it answers a frame that its scale still owes a reply to: late,
// repeated or stray replies never send anything, and never end the transfer.
#pragma once

#include <array>
#include <vector>

#include "tunavo/model/Parameters.h"

namespace tunavo {

// The scale's rejection code that leaves its download where it is.
inline constexpr int kRejectHold = 6;

struct TransferStep {
    bool credited = false;  // the reply answered what its scale owed
    bool moved = false;     // it moved the transfer on (a block stored or taken), not a refusal
    int block = -1;         // block to send (download) or ask for (upload) to that scale, -1 none
    bool scaleDone = false; // the scale stored its last block
    bool allDone = false;   // the transfer is over
};

class ParameterTransfer {
public:
    enum class Mode { Idle, Downloading, Uploading };
    static constexpr int kSlots = 100;

    // Every scale of the list gets the mask; the first block (to all of them at once), or -1
    // when there is nothing to send (no scale, empty mask): then no transfer runs.
    int StartDownload(unsigned mask, const std::vector<int>& scales);
    // Asks the one scale for every block in turn; the first block.
    int StartUpload(int scale);
    // The transfer was stopped: whatever comes later is ignored.
    void Stop();

    // An acknowledgement or rejection (status 'G' with code the data kind, or 'N' with code
    // the rejection code).
    TransferStep OnAck(int scale, int code, int status);
    // A data reply: during an upload, of the scale asked, with the length of the block asked
    // for, it goes into settings and the next block is asked for; a wrong length asks again.
    TransferStep OnData(int scale, const void* data, int length, ParameterSettings& settings);

    Mode CurrentMode() const { return m_mode; }
    unsigned Mask(int scale) const;
    unsigned UploadMask() const { return m_uploadMask; }
    int Downloading() const { return m_count; }
    int UploadScale() const { return m_uploadScale; }
    // The scales a running transfer has not finished with: those still owed blocks, or the
    // one an upload reads.
    std::vector<int> Unfinished() const;
    // The scale owes the running transfer a reply.
    bool Owes(int scale) const;
    // The scale is the one a running upload reads from: it owes the reply to the last read.
    bool Reads(int scale) const { return m_mode == Mode::Uploading && scale == m_uploadScale; }

private:

    Mode m_mode = Mode::Idle;
    std::array<unsigned, kSlots> m_masks{};
    std::array<bool, kSlots> m_owed{};
    int m_count = 0;
    unsigned m_uploadMask = 0;
    int m_uploadScale = -1;
};

}  // namespace tunavo

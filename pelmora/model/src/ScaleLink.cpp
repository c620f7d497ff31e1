#include "pelmora/model/ScaleLink.h"

#include <cstdio>
#include <utility>

namespace pelmora {

namespace {

std::string Format(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void PutNumber(std::vector<std::uint8_t>& out, int number)
{
    out.push_back(static_cast<std::uint8_t>((number >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(number & 0xFF));
}

}  // namespace

std::vector<std::uint8_t> PluWriteCommand(int number, const std::uint8_t* body, std::size_t bodyLength)
{
    std::vector<std::uint8_t> out{kCommandByte, 0x02};
    PutNumber(out, number);
    out.insert(out.end(), body, body + bodyLength);
    return out;
}

std::vector<std::uint8_t> IngredientWriteCommand(int number, const char* lines, std::size_t length)
{
    std::vector<std::uint8_t> out{kCommandByte, 0x00};
    PutNumber(out, number);
    out.insert(out.end(), reinterpret_cast<const std::uint8_t*>(lines),
               reinterpret_cast<const std::uint8_t*>(lines) + length);
    return out;
}

ScaleLink::ScaleLink(LinkEvents& events, LinkClock clock) : m_events(events), m_clock(std::move(clock))
{
    m_buffer.reserve(kSaleFrameBytes);
}

bool ScaleLink::Write(std::uint8_t b)
{
    return m_port != nullptr && m_port->WriteByte(b);
}

void ScaleLink::Disconnect()
{
    if (m_uploading) {
        m_events.Status("PLU-UPLOAD stopped: the port was closed");
        EndUpload();
    }
    if (m_downloading)
        EndDownload(false);
    m_buffer.clear();
    m_readyHalf = false;
    m_port = nullptr;
}

bool ScaleLink::StartUpload()
{
    if (m_port == nullptr || m_downloading)
        return false;
    m_uploading = true;
    m_uploadNumber = 1;
    m_emptyCount = 0;
    SendRead();
    return m_uploading;
}

void ScaleLink::SendRead()
{
    m_state = ReadSent;
    m_buffer.clear();
    m_readyHalf = false;
    m_events.Status("NET_MESSAGE[020]");
    m_answerDeadline = m_clock() + kAnswerTimeout;
    if (!Write(kCommandByte) || !Write(0x05)) {
        m_events.Status("PLU-UPLOAD stopped: the port could not be written");
        EndUpload();
    }
}

void ScaleLink::SendNumber()
{
    m_state = NumberSent;
    m_buffer.clear();
    m_events.Status(Format("PLU-UPLOAD [%04d]", m_uploadNumber));
    m_answerDeadline = m_clock() + kAnswerTimeout;
    if (!Write(static_cast<std::uint8_t>(m_uploadNumber >> 8)) || !Write(static_cast<std::uint8_t>(m_uploadNumber))) {
        m_events.Status("PLU-UPLOAD stopped: the port could not be written");
        EndUpload();
    }
}

void ScaleLink::Next()
{
    if (++m_uploadNumber > kUploadLastNumber) {
        EndUpload();
        return;
    }
    SendRead();
}

void ScaleLink::EndUpload()
{
    m_uploading = false;
    m_state = Idle;
    m_buffer.clear();
    m_readyHalf = false;
    m_events.UploadEnded();
}

void ScaleLink::Receive(const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        TakeByte(bytes[i]);
}

void ScaleLink::TakeByte(std::uint8_t b)
{
    switch (m_state) {
    case ReadSent:
        // Anything before the ready pair is line noise.
        if (m_readyHalf && b == 0x01) {
            m_readyHalf = false;
            SendNumber();
        } else {
            m_readyHalf = b == 'w';
        }
        return;
    case NumberSent:
        m_buffer.push_back(b);
        // An answer opens with the number asked, never 0: 0x00 0x00 says "no such PLU".
        if (m_buffer.size() == 2 && m_buffer[0] == 0 && m_buffer[1] == 0) {
            if (m_emptyCount >= kUploadEmptyLimit) {
                EndUpload();
                return;
            }
            ++m_emptyCount;
            Next();
        } else if (m_buffer.size() == kPluAnswerSize) {
            const int answered = (m_buffer[0] << 8) | m_buffer[1];
            if (answered == m_uploadNumber)
                m_events.UploadedPlu(m_buffer.data() + 2, kPluAnswerSize - 2);
            m_emptyCount = 0;
            Next();
        }
        return;
    case Idle:
        // A frame starts at 0xA5 and runs 84 bytes, whatever its data holds.
        if (m_buffer.empty() && b != kCommandByte)
            return;
        m_buffer.push_back(b);
        if (m_buffer.size() == kSaleFrameBytes) {
            m_events.SaleFrame(m_buffer.data(), m_buffer.size());
            m_buffer.clear();
        }
        return;
    }
}

bool ScaleLink::StartDownload(std::vector<DownloadRow> rows)
{
    if (m_port == nullptr || m_downloading || m_uploading)
        return false;
    m_rows = std::move(rows);
    m_rowIndex = 0;
    m_byteIndex = 0;
    m_downloading = true;
    m_due = m_clock();
    if (m_rows.empty())
        EndDownload(true);
    else
        Poll();
    return true;
}

void ScaleLink::EndDownload(bool ok)
{
    m_downloading = false;
    m_rows.clear();
    m_events.DownloadEnded(ok);
}

void ScaleLink::Poll()
{
    const auto now = m_clock();
    if (m_uploading && now >= m_answerDeadline) {
        m_events.Status(Format("PLU-UPLOAD [%04d] no answer from the scale", m_uploadNumber));
        EndUpload();
    }
    // Each byte is due a pause after the one before, not after the moment it was written:
    // a late timer does not stretch the whole download.
    while (m_downloading && now >= m_due) {
        const DownloadRow& row = m_rows[m_rowIndex];
        if (m_byteIndex < row.bytes.size()) {
            if (!Write(row.bytes[m_byteIndex])) {
                m_events.Status("Download failed: the port could not be written");
                EndDownload(false);
                return;
            }
            ++m_byteIndex;
            m_due += kBytePause;
            if (m_byteIndex == row.bytes.size())
                m_due += kRowPause;
            continue;
        }
        m_events.DownloadStep(row.row);
        if (!m_downloading)
            return;
        // The progress dialog's short pause after each step is kept here, on the schedule,
        // so that nothing sleeps on the user-interface thread.
        m_due += kStepPause;
        m_byteIndex = 0;
        if (++m_rowIndex == m_rows.size())
            EndDownload(true);
    }
}

std::optional<std::chrono::steady_clock::time_point> ScaleLink::NextDue() const
{
    if (m_downloading)
        return m_due;
    if (m_uploading)
        return m_answerDeadline;
    return std::nullopt;
}

}  // namespace pelmora

/*
 * Plays an older scale on a pseudo-terminal. Start opens the terminal and a wake pipe, then runs
 * Run on its own thread. Run reads what the host writes, logs each byte with its arrival time, and
 * feeds it to Take, which parses the protocol one byte at a time. Take stores PLU and ingredient
 * records and answers PLU reads through Answer, which alters each reply according to the fault set
 * with SetFault. All state is shared under m_mutex, and m_changed is signalled after each read so
 * that WaitUntil wakes.
 */
#include "scalesim/OlderScale.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "PtyEnds.h"

namespace scalesim {

namespace {

// Closes only a valid descriptor and marks it -1, so a second call on the same field does nothing.
void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

}  // namespace

OlderScale::OlderScale() = default;

OlderScale::~OlderScale()
{
    Stop();
}

std::string OlderScale::Start()
{
    std::lock_guard lock(m_mutex);
    // A second Start while running returns the same path and opens nothing new.
    if (m_thread.joinable())
        return m_path;
    PtyEnds ends;
    if (!OpenPty(ends))
        return "";
    // The wake pipe lets Stop end Run's unbounded poll; if the pipe cannot be had, the
    // pseudo-terminal just opened is closed again.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        CloseFd(ends.master);
        CloseFd(ends.hold);
        return "";
    }
    m_master = ends.master;
    m_hold = ends.hold;
    m_path = ends.path;
    m_stop = false;
    m_thread = std::thread(&OlderScale::Run, this);
    return m_path;
}

void OlderScale::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            return;
        m_stop = true;
        const char b = 1;
        // The byte only has to make poll return, since Run then sees m_stop under the lock, so the
        // write's result is not checked.
        [[maybe_unused]] auto n = ::write(m_wake[1], &b, 1);
    }
    // Joined outside the lock, because Run takes m_mutex after each poll and could not finish
    // otherwise.
    m_thread.join();
    std::lock_guard lock(m_mutex);
    CloseFd(m_master);
    CloseFd(m_hold);
    CloseFd(m_wake[0]);
    CloseFd(m_wake[1]);
}

void OlderScale::Run()
{
    std::uint8_t buffer[4096];
    for (;;) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        std::lock_guard lock(m_mutex);
        // Checked after every wakeup, so a pending Stop wins over data still waiting on the line.
        if (m_stop)
            return;
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0) {
            // The host's end may be closed for a moment: the held end keeps the line, so a
            // read error here is passing.
            if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO)
                return;
            continue;
        }
        const auto now = Clock::now();
        for (ssize_t i = 0; i < n; ++i) {
            m_received.push_back(buffer[i]);
            m_times.push_back(now);
            Take(buffer[i]);
        }
        m_changed.notify_all();
    }
}

// Called with the lock held.
void OlderScale::Take(std::uint8_t b)
{
    // After A5 05, the next two bytes are the PLU number asked for, high byte first. For example,
    // A5 05 00 07 asks for PLU 7 and, if it is stored, gets 00 07 00 07 followed by its body.
    if (m_numberAwaited) {
        m_command.push_back(b);
        if (m_command.size() < 2)
            return;
        const int number = (m_command[0] << 8) | m_command[1];
        m_command.clear();
        m_numberAwaited = false;
        m_asked.push_back(number);
        auto it = m_plus.find(number);
        // Reject answers 00 FF even for a stored PLU, and the number is still logged in m_asked.
        if (m_fault == OlderFault::Reject) {
            Answer({0x00, 0xFF});
            return;
        }
        if (it == m_plus.end()) {
            Answer({0x00, 0x00});
            return;
        }
        std::vector<std::uint8_t> answer{static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number)};
        // The record read back is the number again and the body as written.
        answer.push_back(static_cast<std::uint8_t>(number >> 8));
        answer.push_back(static_cast<std::uint8_t>(number));
        answer.insert(answer.end(), it->second.begin(), it->second.end());
        if (m_fault == OlderFault::Short)
            answer.resize(answer.size() > 10 ? answer.size() - 10 : 0);
        Answer(std::move(answer));
        return;
    }
    if (m_command.empty()) {
        // Outside a command only the start byte 0xA5 counts; every other byte adds one to m_stray.
        if (b == 0xA5)
            m_command.push_back(b);
        else
            ++m_stray;
        return;
    }
    m_command.push_back(b);
    if (m_command.size() == 2) {
        switch (b) {
        case 0x05:
            m_command.clear();
            m_numberAwaited = true;
            Answer({'w', 0x01});
            return;
        // A write is complete after the start byte, the command byte, two number bytes and the
        // body, and m_need holds that total.
        case 0x02: m_need = 4 + OLDER_PLU_BODY; return;
        case 0x00: m_need = 4 + OLDER_INGREDIENT_TEXT; return;
        default:
            // Both the start byte and the unknown command byte count as stray.
            m_stray += 2;
            m_command.clear();
            return;
        }
    }
    if (m_command.size() < m_need)
        return;
    const int number = (m_command[2] << 8) | m_command[3];
    std::vector<std::uint8_t> data(m_command.begin() + 4, m_command.end());
    // A write whose number is outside the range for its kind is read to the end and dropped, with
    // no answer either way.
    if (m_command[1] == 0x02 && number >= 1 && number <= OLDER_PLU_LAST)
        m_plus[number] = std::move(data);
    else if (m_command[1] == 0x00 && number >= 1 && number <= OLDER_INGREDIENT_LAST)
        m_ingredients[number] = std::move(data);
    m_command.clear();
}

// Called with the lock held.
void OlderScale::Answer(std::vector<std::uint8_t> bytes)
{
    // Silent sends nothing, and Damage inverts every bit of the last byte.
    if (m_fault == OlderFault::Silent)
        return;
    if (m_fault == OlderFault::Damage && !bytes.empty())
        bytes.back() = static_cast<std::uint8_t>(~bytes.back());
    if (m_fault == OlderFault::Slow) {
        // Byte by byte, the lock left to the other side meanwhile.
        for (std::uint8_t b : bytes) {
            // The caller's lock is released around each 30 ms sleep so that accessors and Send can
            // run, and m_stop is checked again after relocking.
            m_mutex.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            m_mutex.lock();
            if (m_stop)
                return;
            while (::write(m_master, &b, 1) < 0 && errno == EINTR) {
            }
        }
        return;
    }
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd out{m_master, POLLOUT, 0};
            ::poll(&out, 1, 100);
        } else if (n < 0 && errno != EINTR) {
            return;
        }
    }
}

void OlderScale::SetFault(OlderFault fault)
{
    std::lock_guard lock(m_mutex);
    m_fault = fault;
}

void OlderScale::SetPlu(int number, std::vector<std::uint8_t> body)
{
    // The body is padded with zeros or cut to OLDER_PLU_BODY, the size that a host write stores.
    body.resize(OLDER_PLU_BODY, 0);
    std::lock_guard lock(m_mutex);
    m_plus[number] = std::move(body);
}

std::optional<std::vector<std::uint8_t>> OlderScale::Plu(int number) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_plus.find(number);
    if (it == m_plus.end())
        return std::nullopt;
    return it->second;
}

std::map<int, std::vector<std::uint8_t>> OlderScale::Plus() const
{
    std::lock_guard lock(m_mutex);
    return m_plus;
}

std::optional<std::vector<std::uint8_t>> OlderScale::Ingredient(int number) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_ingredients.find(number);
    if (it == m_ingredients.end())
        return std::nullopt;
    return it->second;
}

std::map<int, std::vector<std::uint8_t>> OlderScale::Ingredients() const
{
    std::lock_guard lock(m_mutex);
    return m_ingredients;
}

std::vector<int> OlderScale::Asked() const
{
    std::lock_guard lock(m_mutex);
    return m_asked;
}

std::vector<std::uint8_t> OlderScale::Received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<OlderScale::Clock::time_point> OlderScale::ReceivedTimes() const
{
    std::lock_guard lock(m_mutex);
    return m_times;
}

std::size_t OlderScale::Stray() const
{
    std::lock_guard lock(m_mutex);
    return m_stray;
}

bool OlderScale::Send(const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard lock(m_mutex);
    // Before Start or after Stop there is no master end, so nothing is sent.
    if (m_master < 0)
        return false;
    // Clearing the fault also keeps Slow from unlocking this call's lock in the middle of Answer.
    const OlderFault fault = m_fault;
    m_fault = OlderFault::None;  // sale frames go out as they are
    Answer(bytes);
    m_fault = fault;
    return true;
}

std::vector<std::uint8_t> OlderScale::SaleFrame(const std::vector<std::uint8_t>& data)
{
    // The start byte, then as much of the data as the frame holds, zeros after it.
    std::vector<std::uint8_t> frame(OLDER_SALE_FRAME, 0);
    frame[0] = 0xA5;
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), frame.size() - 1), frame.begin() + 1);
    return frame;
}

bool OlderScale::WaitUntil(const std::function<bool(const OlderScale&)>& condition,
                           std::chrono::milliseconds timeout) const
{
    // The accessors take the lock themselves, so the condition is checked unlocked; the short
    // waits cover a change that comes while it is checked.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition(*this))
            return true;
        std::unique_lock lock(m_mutex);
        const auto now = Clock::now();
        if (now >= deadline) {
            lock.unlock();
            return condition(*this);
        }
        // Waits at most 20 ms at a time, so a change signalled while the condition ran unlocked is
        // caught on the next check.
        m_changed.wait_for(lock, std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(20)));
    }
}

}  // namespace scalesim

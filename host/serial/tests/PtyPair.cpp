/*
 * Test fixtures that stand in for a serial line and what surrounds it. A pseudo-terminal pair
 * gives the test a master end that it reads and writes without blocking. A throwaway program
 * directory holds a ComPorts.ini that maps COM numbers to device paths. An owner window drains the
 * port's receive ring on each data message and tallies what it saw. A thread streams a counted
 * byte sequence into a master end. Counts of /proc entries let tests compare threads and
 * descriptors before and after an action.
 */
#include "PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/profile.h"
#include "serial/Serial.h"

PtyPair::PtyPair()
{
    // O_NOCTTY keeps the new master from becoming the process's controlling terminal, and
    // O_CLOEXEC keeps it out of any child process.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return;
    const char* name = nullptr;
    // grantpt and unlockpt must both succeed before the slave end can be opened. Any failure
    // closes the master again and leaves m_master at -1, so Ok() reports false and no descriptor
    // stays open.
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 || (name = ::ptsname(m_master)) == nullptr) {
        ::close(m_master);
        m_master = -1;
        return;
    }
    // The slave path is kept for the tests to map into ComPorts.ini; the port under test opens
    // that end.
    m_slavePath = name;
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair() { CloseMaster(); }

void PtyPair::CloseMaster()
{
    // Safe to call twice, and the destructor calls it again after a test's CloseMaster; the guard
    // and the reset to -1 keep a second call from closing some other descriptor that reused the
    // number.
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

bool PtyPair::Write(const void* bytes, std::size_t count)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::size_t done = 0;
    // A partial write advances done and loops for the rest, so Write returns true only once every
    // byte was taken; a count of 0 returns true at once.
    while (done < count) {
        const ssize_t n = ::write(m_master, p + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd pfd{m_master, POLLOUT, 0};
            ::poll(&pfd, 1, 10);
        } else {
            return false;
        }
    }
    return true;
}

std::vector<std::uint8_t> PtyPair::Read(std::size_t count, int quietMs)
{
    std::vector<std::uint8_t> out;
    std::uint8_t buf[4096];
    // Read(0, ms) returns empty without polling.
    while (out.size() < count) {
        pollfd pfd{m_master, POLLIN, 0};
        // A poll that times out after quietMs of silence, or that fails, ends the read, so the
        // result may hold fewer than count bytes.
        if (::poll(&pfd, 1, quietMs) <= 0)
            break;
        // Each read asks for no more than is still missing, so bytes past count stay in the kernel
        // for a later Read.
        const ssize_t n = ::read(m_master, buf, std::min(sizeof buf, count - out.size()));
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            break;
        }
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

TempProgramDir::TempProgramDir()
{
    // mkdtemp replaces the six X characters in place, which is why the pattern is kept in a
    // writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "serialtest.XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr)
        m_path = pattern;
    std::filesystem::create_directories(m_path + "/Config");
}

TempProgramDir::~TempProgramDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

void TempProgramDir::MapPort(int number, const std::string& device)
{
    // Number 3 writes COM3 in the PORTS section of Config/ComPorts.ini under this directory.
    const std::string key = "COM" + std::to_string(number);
    WritePrivateProfileString("PORTS", key.c_str(), device.c_str(), (m_path + "\\Config\\ComPorts.ini").c_str());
}

// The owner pointer in the handle is this object, which Proc reads back. The hash of the creating
// thread's id is kept so Proc can tell when a message arrives on another thread.
OwnerWindow::OwnerWindow()
    : m_hwnd{&OwnerWindow::Proc, this, nullptr},
      m_thread(std::hash<std::thread::id>()(std::this_thread::get_id()))
{
}

void OwnerWindow::Reset()
{
    received.clear();
    blockSizes.clear();
    dataMessages = closedMessages = unexpected = 0;
    onData = nullptr;
}

LRESULT OwnerWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = static_cast<OwnerWindow*>(hwnd->owner);
    // Every message is expected on the creating thread with both parameters zero; any other call
    // counts as unexpected, in addition to whatever the message itself counts.
    if (std::hash<std::thread::id>()(std::this_thread::get_id()) != self->m_thread || wParam != 0 || lParam != 0)
        ++self->unexpected;
    if (msg == self->dataMessage) {
        ++self->dataMessages;
        std::size_t drained = 0;
        // The ring is drained until it reports RX_EMPTY. Bytes come out sign-widened, so 0x80
        // reads as -128, and the mask turns that back into 0x80.
        for (int v = self->port->GetRxByte(); v != Cserial::RX_EMPTY; v = self->port->GetRxByte()) {
            self->received.push_back(static_cast<std::uint8_t>(v & 0xFF));
            ++drained;
        }
        self->blockSizes.push_back(drained);
        if (self->onData)
            self->onData(*self);
    } else if (msg == self->closedMessage) {
        ++self->closedMessages;
    } else {
        ++self->unexpected;
    }
    return 0;
}

int ThreadCount()
{
    int n = 0;
    // One entry per thread of this process.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

int OpenDescriptorCount()
{
    int n = 0;
    // The listing holds a descriptor of its own while it runs, the same in every call, so only
    // differences between two counts mean anything.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

std::vector<std::uint8_t> Pattern(std::size_t n, unsigned seed)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>((i * 7 + (i >> 8) + seed) & 0xFF);
    return v;
}

// m_thread is declared last in the class, so the thread starts only after m_master, m_stop and
// m_written are initialized.
Streamer::Streamer(int master) : m_master(master), m_thread([this] { Run(); }) {}

Streamer::~Streamer()
{
    // Setting m_stop first lets Run leave its loop within about one poll of 1 ms, so the join does
    // not hang.
    m_stop = true;
    m_thread.join();
}

void Streamer::Run()
{
    std::uint8_t chunk[700];
    std::uint64_t next = 0;
    while (!m_stop) {
        for (std::size_t i = 0; i < sizeof chunk; ++i)
            chunk[i] = static_cast<std::uint8_t>((next + i) % kPeriod);
        const ssize_t n = ::write(m_master, chunk, sizeof chunk);
        if (n > 0) {
            next += static_cast<std::uint64_t>(n);
            // Written() publishes the total bytes taken, for a reader that checks how far the
            // stream went.
            m_written = next;
        } else {
            // Full, or the other end is between openings.
            pollfd pfd{m_master, POLLOUT, 0};
            ::poll(&pfd, 1, 1);
        }
    }
}

/*
 * Runs one serial line for a user-interface owner. OpenPort finds the device through the port map,
 * locks it, applies the line settings and starts a fresh Session. StartReader and then
 * ResumeReader run a reader thread that polls the line and a wake pipe, reads blocks into the
 * session's held list and finishes pending writes. Held blocks reach the user-interface thread
 * through CallAfter, where Deliver moves them into the receive ring and sends the owner data
 * messages; the owner then drains the ring with GetRxByte or GetRxBlock. ClosePort stops the
 * reader before it detaches the session, so hand-overs still queued for an ended opening do
 * nothing.
 */
#include "serial/Serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <system_error>

#include <wx/app.h>

#include "platform/paths.h"

using Clock = std::chrono::steady_clock;

SerialSettings MorvaneSerialSettings()
{
    // The plain defaults of SerialSettings.
    return SerialSettings{};
}

SerialSettings PelmoraSerialSettings()
{
    // Larger ring and read block, a fixed 1000 ms write timeout with no per-baud part, and DTR
    // dropped with the line flushed on close.
    SerialSettings s;
    s.ringSize = 2048;
    s.readBlockSize = 2048;
    s.writeMultiplierPerBaud = 0;
    s.writeConstantMs = 1000;
    s.dropLinesOnClose = true;
    // Recorded by WriteString when it is called on a port that is not open.
    s.notOpenText = "연결이 끊어졌읍니다";
    return s;
}

// The ring gets at least one byte, so the modulo steps in PutRx and TakeRx never divide by zero.
Cserial::Cserial(SerialSettings settings)
    : m_settings(std::move(settings)), m_ring(std::max<std::size_t>(m_settings.ringSize, 1))
{
}

Cserial::~Cserial()
{
    // ClosePort stops the reader only when a handle is open; the StopReader after it does nothing
    // when no reader thread is left.
    ClosePort();
    StopReader();
    if (m_log != nullptr)
        std::fclose(m_log);
}

void Cserial::SetNotify(HWND window, UINT dataMessage, UINT closedMessage)
{
    m_owner = window;
    m_dataMessage = dataMessage;
    m_closedMessage = closedMessage;
}

void Cserial::SetHandshake(int dtrDsr, int rtsCts, int xonXoff)
{
    // Only stored: these take effect at the next SetupConnection, that is, at the next OpenPort.
    m_dtrDsr = dtrDsr != 0;
    m_rtsCts = rtsCts != 0;
    m_xonXoff = xonXoff != 0;
}

void Cserial::SetLineParameters(int portIndex, int baudRate, int byteSize, int stopBits, int parity)
{
    // The index is zero-based: OpenPort asks the map for COM<portIndex+1>.
    m_portIndex = portIndex;
    m_baudRate = baudRate;
    m_byteSize = static_cast<std::uint8_t>(byteSize);
    m_stopBits = static_cast<std::uint8_t>(stopBits);
    m_parity = static_cast<std::uint8_t>(parity);
}

void Cserial::SetErrorText(const std::string& text)
{
    // The mutex is needed because the reader thread records failures too; the 131-character cut
    // matches FailureText.
    std::lock_guard<std::mutex> lock(m_errorLock);
    m_lastError = text.substr(0, 131);
}

void Cserial::RecordFailure(const char* name, int code, unsigned systemError)
{
    SetErrorText(FailureText(name, code, systemError));
}

std::string Cserial::LastErrorText() const
{
    std::lock_guard<std::mutex> lock(m_errorLock);
    return m_lastError;
}

std::size_t Cserial::HeldBytes() const
{
    // Bytes the reader has taken from the line but not yet handed to the user-interface thread; 0
    // when no opening is active.
    if (m_session == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(m_session->lock);
    std::size_t bytes = 0;
    for (const ReceivedBlock& block : m_session->held)
        bytes += block.bytes.size();
    return bytes;
}

int Cserial::OpenPort()
{
    // Opening again would lose the handle and the reader of the first opening.
    if (m_open)
        ClosePort();

    // Returns 1 on success, or 0 with the failure text set. The reader is not started here:
    // StartReader and then ResumeReader must follow.
    const std::string path = SerialPortPath(m_programDirectory, m_portIndex + 1);
    if (path.empty()) {
        RecordFailure("OpenPort", 1, ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // Non-blocking, so a read or write never stalls the thread that makes it; the reader waits in
    // poll instead.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        RecordFailure("OpenPort", 1, SystemErrorFromErrno(errno));
        return 0;
    }
    // Not shared: a port that another Cserial holds is refused, even to root.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        RecordFailure("OpenPort", 1, ERROR_ACCESS_DENIED);
        return 0;
    }
    ::ioctl(fd, TIOCEXCL);
    m_fd = fd;

    // Undoes the exclusive mode and the open on every later failure, and gives OpenPort's result
    // of 0.
    auto fail = [this]() {
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        m_fd = -1;
        m_open = 0;
        return 0;
    };
    termios probe;
    if (::tcgetattr(m_fd, &probe) != 0) {
        // Not a terminal: whatever the map named, it is no port.
        RecordFailure("OpenPort", 3, SystemErrorFromErrno(errno));
        return fail();
    }
    // SetupConnection records its own failure text.
    if (!SetupConnection())
        return fail();
    // Discards whatever the line queued before this opening.
    if (::tcflush(m_fd, TCIOFLUSH) != 0) {
        RecordFailure("OpenPort", 4, SystemErrorFromErrno(errno));
        return fail();
    }
    {
        std::lock_guard<std::mutex> lock(m_outLock);
        m_pending.clear();
    }
    // Empties the receive ring together with its time marks.
    m_rxWrite = m_rxRead = m_rxCount = 0;
    m_rxMarks.clear();
    m_open = 1;
    // Each opening gets a new Session. Calls queued for an earlier one hold only a weak pointer to
    // it, and that session's port is already null.
    m_session = std::make_shared<Session>();
    m_session->port = this;
    return 1;
}

int Cserial::SetupConnection()
{
    // Starts from the line's current settings, so every field that MakeLineSettings leaves alone
    // keeps its value.
    termios t;
    if (m_fd < 0 || ::tcgetattr(m_fd, &t) != 0) {
        SetErrorText("SetupConnection()->GetCommState");
        return 0;
    }
    LineParameters p;
    p.baudRate = m_baudRate;
    p.stopBits = m_stopBits;
    p.parity = m_parity;
    p.dtrDsr = m_dtrDsr != 0;
    p.rtsCts = m_rtsCts != 0;
    p.xonXoff = m_xonXoff != 0;
    // tcsetattr applies the named speed, then SetLineSpeed sets the exact rate. For 14400,
    // BaudConstant gives B0: tcsetattr keeps the old speed and SetLineSpeed sets BOTHER with
    // 14400.
    if (!MakeLineSettings(t, p) || ::tcsetattr(m_fd, TCSANOW, &t) != 0 ||
        !SetLineSpeed(m_fd, p.baudRate, BaudConstant(p.baudRate))) {
        SetErrorText("SetupConnection()->SetCommState()");
        return 0;
    }
    ApplyModemLines();
    return 1;
}

void Cserial::ApplyModemLines()
{
    // Without its handshake a line is held low. A pseudo-terminal has no
    // modem lines, so a refusal here is no failure.
    int dtr = TIOCM_DTR;
    int rts = TIOCM_RTS;
    ::ioctl(m_fd, m_dtrDsr ? TIOCMBIS : TIOCMBIC, &dtr);
    ::ioctl(m_fd, m_rtsCts ? TIOCMBIS : TIOCMBIC, &rts);
}

void Cserial::StartReader()
{
    // Needs an open port and no running reader. When the pipe or the thread cannot be made, no
    // reader runs and nothing is recorded.
    if (!m_open || m_reader.joinable())
        return;
    // Other threads write to this pipe to break the reader out of poll. It is non-blocking, so
    // neither waking nor draining can stall.
    if (::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        m_wake[0] = m_wake[1] = -1;
        return;
    }
    m_stop = 0;
    m_resumed = 0;
    // The thread keeps its own reference to the session; StopReader releases it only after the
    // join.
    m_readerSession = m_session;
    try {
        m_reader = std::thread(&Cserial::SerialWatchThread, this);
    } catch (const std::system_error&) {
        ::close(m_wake[0]);
        ::close(m_wake[1]);
        m_wake[0] = m_wake[1] = -1;
        m_readerSession.reset();
    }
}

void Cserial::ResumeReader()
{
    if (!m_reader.joinable())
        return;
    // Releases the suspended wait at the top of WatchLoop.
    m_resumed = 1;
    WakeReader();
}

void Cserial::StopReader()
{
    if (!m_reader.joinable())
        return;
    // The reader never waits for the user-interface thread, so this join
    // ends even when the owner closes the port from its data handler.
    m_stop = 1;
    // The flag is set before the wake-up, so the reader sees it when poll returns.
    WakeReader();
    m_reader.join();
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    m_wake[0] = m_wake[1] = -1;
    m_readerSession.reset();
    m_stop = 0;
    m_resumed = 0;
}

void Cserial::WakeReader()
{
    if (m_wake[1] >= 0) {
        // One byte is enough, because the reader drains the whole pipe on each wake-up.
        const char c = 1;
        // A full pipe already holds a wake-up.
        [[maybe_unused]] ssize_t n = ::write(m_wake[1], &c, 1);
    }
}

int Cserial::ClosePort()
{
    // Always returns 1, even when nothing was open. The reader is stopped first, so no thread uses
    // the handle or the session while they are torn down.
    if (m_fd >= 0) {
        StopReader();
        m_open = 0;
        if (m_session != nullptr) {
            std::lock_guard<std::mutex> lock(m_session->lock);
            // Clearing the port under the session's lock makes queued and running Deliver calls
            // stop.
            m_session->port = nullptr;
            m_session->held.clear();
        }
        m_session.reset();
        {
            std::lock_guard<std::mutex> lock(m_outLock);
            m_pending.clear();
        }
        if (m_settings.dropLinesOnClose) {
            int dtr = TIOCM_DTR;
            ::ioctl(m_fd, TIOCMBIC, &dtr);
            ::tcflush(m_fd, TCIOFLUSH);
        }
        // A pseudo-terminal keeps the exclusive mode past the close.
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        m_fd = -1;
    }
    return 1;
}

int Cserial::SerialWatchThread(Cserial* port)
{
    // Static entry point for std::thread.
    if (port == nullptr)
        return -1;
    return port->WatchLoop();
}

int Cserial::WatchLoop()
{
    char drain[64];
    // Created suspended: nothing is read before ResumeReader.
    while (!m_resumed) {
        pollfd w{m_wake[0], POLLIN, 0};
        ::poll(&w, 1, -1);
        while (::read(m_wake[0], drain, sizeof drain) > 0) {
        }
        if (m_stop)
            return 0;
    }

    // The cap keeps the block size within an int for ReadBlock.
    std::vector<std::uint8_t> block(std::max<std::size_t>(m_settings.readBlockSize, 1));
    const int blockSize = static_cast<int>(std::min<std::size_t>(block.size(), 1 << 30));
    Session& session = *m_readerSession;
    const short broken = POLLHUP | POLLERR | POLLNVAL;
    bool watchPort = true;
    short portEvents = 0;
    for (;;) {
        if (m_stop)
            return 0;
        // A full held list stops reading, which paces the line to the user-interface thread; the
        // kernel keeps buffering meanwhile.
        bool full = HeldFull(session);
        if (watchPort && !full) {
            // ReadBlock reads no more than FIONREAD reports, so it returns at once.
            const int n = ReadBlock(block.data(), blockSize);
            if (n > 0) {
                HoldBlock(session, block.data(), n);
                full = HeldFull(session);
            } else if ((portEvents & broken) != 0) {
                // The line is gone (the far end of a pseudo-terminal closed,
                // an adapter unplugged): polling it again would spin.
                watchPort = false;
                std::lock_guard<std::mutex> lock(m_outLock);
                m_pending.clear();
            }
        }

        // Each turn polls the wake pipe and, when needed, the port. POLLIN is asked for only with
        // room in the held list, and POLLOUT only while writes are pending, with the timeout
        // running to the first pending write's deadline.
        short want = 0;
        int timeout = -1;
        // poll reports a hangup even when no events are asked for. With the held list full and the
        // line broken, polling the port would wake the loop at once on every turn, so the port is
        // left out.
        if (watchPort && !(full && (portEvents & broken) != 0)) {
            if (!full)
                want |= POLLIN;
            std::lock_guard<std::mutex> lock(m_outLock);
            const Clock::time_point now = Clock::now();
            FlushPendingLocked(now);
            if (!m_pending.empty()) {
                want |= POLLOUT;
                timeout = PollTimeoutLocked(now);
            }
        }
        // poll ignores a negative descriptor, so with nothing wanted only the wake pipe is
        // watched.
        pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {want != 0 ? m_fd : -1, want, 0}};
        const int r = ::poll(fds, 2, timeout);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            // After a poll failure the port is no longer watched; the loop waits on the wake pipe
            // alone until StopReader.
            RecordFailure("WaitCommEvent Error!", 99, SystemErrorFromErrno(errno));
            watchPort = false;
            continue;
        }
        if (fds[0].revents != 0) {
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        // Events are updated only when the port was polled, so a hangup seen earlier is
        // remembered.
        if (fds[1].fd >= 0)
            portEvents = fds[1].revents;
    }
}

bool Cserial::HeldFull(Session& session)
{
    std::lock_guard<std::mutex> lock(session.lock);
    // kHeldBlocks bounds how many undelivered blocks one session holds.
    return session.held.size() >= kHeldBlocks;
}

void Cserial::HoldBlock(Session& session, const std::uint8_t* bytes, int count)
{
    if (wxTheApp == nullptr)
        return;  // no user-interface thread to hand it to
    ReceivedBlock block{std::vector<std::uint8_t>(bytes, bytes + count), Clock::now()};
    bool queue = false;
    {
        std::lock_guard<std::mutex> lock(session.lock);
        session.held.push_back(std::move(block));
        // At most one hand-over is queued at a time. While one is queued, or the session is
        // waiting for the loop's next turn, new blocks just pile up for that later call. batch
        // records how many blocks the queued call may take.
        if (!session.queued && !session.awaitingTurn) {
            session.queued = true;
            session.batch = session.held.size();
            queue = true;
        }
    }
    if (queue)
        QueueHandOver(m_readerSession);
}

void Cserial::QueueHandOver(const std::shared_ptr<Session>& session)
{
    // The call holds only a weak pointer, so a session ended by ClosePort or destruction turns it
    // into nothing.
    std::weak_ptr<Session> weak = session;
    wxTheApp->CallAfter([weak]() {
        if (const std::shared_ptr<Session> s = weak.lock())
            Deliver(s, false);
    });
}

void Cserial::DeliverReceived()
{
    // Hands over everything held so far, apart from any queued call; meant for the user-interface
    // thread, like Deliver.
    if (m_session != nullptr)
        Deliver(m_session, true);
}

// On the user-interface thread: the queued call's blocks, or every block held.
void Cserial::Deliver(const std::shared_ptr<Session>& s, bool all)
{
    // The blocks are moved out under the lock and delivered without it, so the reader can keep
    // holding blocks while the owner's handler runs.
    std::deque<ReceivedBlock> blocks;
    Cserial* port = nullptr;
    {
        std::lock_guard<std::mutex> lock(s->lock);
        if (s->port == nullptr)
            return;  // that opening has ended
        if (s->delivering) {
            // The owner's handler is still at work (a box of its own, say): the blocks wait
            // for it to return, in order.
            s->deferred = s->deferred || !all;
            return;
        }
        // With batch 3 and 5 blocks held, the queued call takes 3 and leaves 2 for the next turn.
        const std::size_t n = all ? s->held.size() : std::min(s->batch, s->held.size());
        std::move(s->held.begin(), s->held.begin() + static_cast<std::ptrdiff_t>(n), std::back_inserter(blocks));
        s->held.erase(s->held.begin(), s->held.begin() + static_cast<std::ptrdiff_t>(n));
        s->batch = 0;
        s->delivering = true;
        port = s->port;
    }
    // The reader may have stopped asking for input while the held list was full.
    port->WakeReader();  // there is room again
    port->DeliverBlocks(s, blocks);
    // The owner may have closed or destroyed the port meanwhile.
    {
        std::lock_guard<std::mutex> lock(s->lock);
        s->delivering = false;
        // A full hand-over with no deferred queued call ends here. Queued or deferred calls go on
        // to wait for the loop's next turn.
        if (s->port == nullptr || (all && !s->deferred))
            return;
        // The queued call's turn is over. What came meanwhile waits for the loop to come
        // round: queued now, it would be handed over before the loop returns, and a line
        // faster than this thread would then hold it here for ever.
        s->deferred = false;
        s->queued = false;
        s->awaitingTurn = true;
    }
    AwaitTurn(s);
}

// Sessions waiting for the loop's next turn.
std::vector<std::weak_ptr<Cserial::Session>>& Cserial::TurnWaiters()
{
    // User-interface thread only.
    static std::vector<std::weak_ptr<Session>> waiters;
    return waiters;
}

// The toolkit's idle event comes once the loop has dispatched what was waiting for it (paint,
// input, timers) and has run the queued calls: the loop's next turn for the calls queued here.
void Cserial::AwaitTurn(const std::shared_ptr<Session>& s)
{
    // Binds the idle handler once for each application object.
    static wxAppConsole* boundTo = nullptr;
    if (wxTheApp == nullptr) {
        // No loop to come round: nothing is held without one (HoldBlock).
        std::lock_guard<std::mutex> lock(s->lock);
        s->awaitingTurn = false;
        return;
    }
    if (boundTo != wxTheApp) {
        boundTo = wxTheApp;
        wxTheApp->Bind(wxEVT_IDLE, &Cserial::OnLoopTurn);
    }
    TurnWaiters().push_back(s);
    // Asks for an idle event even when no other event is on its way.
    wxTheApp->WakeUpIdle();
}

void Cserial::OnLoopTurn(wxIdleEvent& event)
{
    event.Skip();  // the others' idle work goes on
    std::vector<std::weak_ptr<Session>> waiters;
    // Taken out whole, so sessions added while this runs wait for the following turn.
    waiters.swap(TurnWaiters());
    for (const std::weak_ptr<Session>& w : waiters) {
        const std::shared_ptr<Session> s = w.lock();
        if (s == nullptr)
            continue;
        bool queue = false;
        {
            std::lock_guard<std::mutex> lock(s->lock);
            s->awaitingTurn = false;
            // Each waiting session queues one new hand-over for whatever piled up while it waited.
            if (s->port != nullptr && !s->queued && !s->held.empty()) {
                s->queued = true;
                s->batch = s->held.size();
                queue = true;
            }
        }
        if (queue)
            QueueHandOver(s);
    }
}

void Cserial::DeliverBlocks(const std::shared_ptr<Session>& s, const std::deque<ReceivedBlock>& blocks)
{
    // One data message for at most a read's worth of bytes.
    for (std::size_t i = 0; i < blocks.size();) {
        // The owner's handler for the previous message may have closed the port.
        if (s->port == nullptr || !m_open)
            return;
        std::size_t bytes = 0;
        for (; i < blocks.size() && (bytes == 0 || bytes + blocks[i].bytes.size() <= m_settings.readBlockSize); ++i) {
            const ReceivedBlock& block = blocks[i];
            if (m_logOn && m_log != nullptr) {
                std::fwrite(block.bytes.data(), 1, block.bytes.size(), m_log);
                std::fflush(m_log);
            }
            for (std::uint8_t b : block.bytes)
                PutRx(b, block.receivedAt);
            bytes += block.bytes.size();
        }
        SendMessage(m_owner, m_dataMessage, 0, 0);
    }
}

int Cserial::ReadBlock(std::uint8_t* buffer, int maximum)
{
    // Returns the number of bytes read, or 0 when nothing is queued or on a failure, which is
    // recorded.
    int queued = 0;
    if (m_fd < 0) {
        RecordFailure("ReadBlock", 1, ERROR_INVALID_HANDLE);
        return 0;
    }
    if (::ioctl(m_fd, FIONREAD, &queued) != 0) {
        RecordFailure("ReadBlock", 1, SystemErrorFromErrno(errno));
        return 0;
    }
    if (queued <= 0 || maximum <= 0 || buffer == nullptr)
        return 0;
    ssize_t n;
    do
        n = ::read(m_fd, buffer, static_cast<std::size_t>(std::min(queued, maximum)));
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        RecordFailure("ReadBlock", 1, SystemErrorFromErrno(errno));
        return 0;
    }
    return static_cast<int>(n);
}

Cserial::WriteStart Cserial::StartWrite(const std::uint8_t* bytes, std::size_t count, unsigned& systemError)
{
    // Returns Done when everything went out at once, Pending when the rest was queued (systemError
    // is then IO_PENDING), and Failed otherwise.
    if (!m_open) {
        systemError = ERROR_INVALID_HANDLE;
        return WriteStart::Failed;
    }
    std::lock_guard<std::mutex> lock(m_outLock);
    const Clock::time_point now = Clock::now();
    FlushPendingLocked(now);
    std::size_t sent = 0;
    // Writes directly only when nothing is pending; otherwise the new bytes go behind the pending
    // ones so the order holds.
    if (m_pending.empty()) {
        while (sent < count) {
            const ssize_t n = ::write(m_fd, bytes + sent, count - sent);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                break;
            if (n <= 0) {
                systemError = n < 0 ? SystemErrorFromErrno(errno) : ERROR_GEN_FAILURE;
                return WriteStart::Failed;
            }
            sent += static_cast<std::size_t>(n);
        }
        if (sent == count)
            return WriteStart::Done;
    }
    // The rest goes on behind the caller's back, from a copy: the caller's
    // buffer may change as soon as we return.
    PendingWrite w;
    w.bytes.assign(bytes + sent, bytes + count);
    // Multiplier times baud rate times count, plus the constant. With Pelmora's 0 and 1000 that is
    // 1000 ms for any count. A timeout of 0 means no deadline.
    w.timeoutMs = static_cast<std::uint64_t>(m_settings.writeMultiplierPerBaud) *
                      static_cast<std::uint64_t>(std::max(m_baudRate, 0)) * count +
                  m_settings.writeConstantMs;
    // Only the front write's deadline runs; a write queued behind others starts its deadline when
    // FlushPendingLocked reaches it.
    if (m_pending.empty()) {
        w.started = true;
        w.deadline = now + std::chrono::milliseconds(w.timeoutMs);
    }
    m_pending.push_back(std::move(w));
    WakeReader();
    systemError = ERROR_IO_PENDING;
    return WriteStart::Pending;
}

void Cserial::FlushPendingLocked(Clock::time_point now)
{
    // The caller holds m_outLock. Writes the front entry until the line would block, drops entries
    // that timed out, and on a write failure records it and drops every pending write.
    while (!m_pending.empty()) {
        PendingWrite& w = m_pending.front();
        if (!w.started) {
            w.started = true;
            w.deadline = now + std::chrono::milliseconds(w.timeoutMs);
        }
        if (w.timeoutMs != 0 && now >= w.deadline) {
            m_pending.pop_front();  // timed out: the rest of this write is not sent
            continue;
        }
        const ssize_t n = ::write(m_fd, w.bytes.data() + w.sent, w.bytes.size() - w.sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        if (n <= 0) {
            RecordFailure("WriteBlock", 1, n < 0 ? SystemErrorFromErrno(errno) : ERROR_GEN_FAILURE);
            m_pending.clear();
            return;
        }
        w.sent += static_cast<std::size_t>(n);
        if (w.sent < w.bytes.size())
            return;
        m_pending.pop_front();
    }
}

int Cserial::PollTimeoutLocked(Clock::time_point now) const
{
    if (m_pending.empty() || m_pending.front().timeoutMs == 0)
        return -1;
    // Rounding up keeps poll from waking just short of the deadline and turning again with nothing
    // to do. The clamp keeps the value in 0..2^30; -1 means wait without a limit.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_pending.front().deadline - now).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

int Cserial::WriteBlock(const void* bytes, int count)
{
    if (count < 0 || (count > 0 && bytes == nullptr)) {
        RecordFailure("WriteBlock", 1, ERROR_INVALID_USER_BUFFER);
        return 0;
    }
    unsigned error = 0;
    // Returns 1 only when every byte went out at once. A Pending start is recorded as IO_PENDING
    // and returns 0, while the queued rest is still sent later.
    if (StartWrite(static_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(count), error) ==
        WriteStart::Done)
        return 1;
    RecordFailure("WriteBlock", 1, error);
    return 0;
}

int Cserial::WriteChar(std::uint8_t byte)
{
    unsigned error = 0;
    // Unlike WriteBlock, a queued byte counts as success.
    if (StartWrite(&byte, 1, error) != WriteStart::Failed)
        return 1;
    RecordFailure("WriteChar", 1, error);
    return 0;
}

int Cserial::WriteString(const char* text)
{
    if (!m_open) {
        SetErrorText(m_settings.notOpenText);
        return 0;
    }
    // The lock keeps the reader's flush from mixing its bytes between these. A null text writes
    // nothing and returns 1. On a line that would block, write fails and the call gives up there.
    std::lock_guard<std::mutex> lock(m_outLock);
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        // Each byte goes straight to the line, ahead of any pending write.
        ssize_t n;
        do
            n = ::write(m_fd, p, 1);
        while (n < 0 && errno == EINTR);
        if (n != 1) {
            RecordFailure("WriteChar", 1, n < 0 ? SystemErrorFromErrno(errno) : ERROR_GEN_FAILURE);
            return 0;
        }
    }
    return 1;
}

unsigned Cserial::CancelPending()
{
    // Returns 0 once the pending writes are dropped; bytes the line already took still go out.
    if (!m_open)
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(m_outLock);
    m_pending.clear();
    return 0;
}

void Cserial::PutRxByte(std::uint8_t byte)
{
    PutRx(byte, Clock::now());
}

void Cserial::PutRx(std::uint8_t byte, Clock::time_point receivedAt)
{
    // m_rxMarks holds runs of bytes that share a receive time, oldest first, and their counts add
    // up to m_rxCount. With a full ring of 4 and marks {3,t1},{1,t2}, a byte at t3 drops the
    // oldest byte, leaving {2,t1},{1,t2},{1,t3}.
    const std::size_t size = m_ring.size();
    m_ring[m_rxWrite] = byte;
    m_rxWrite = (m_rxWrite + 1) % size;
    // A full ring gives up its oldest byte; it never reads as empty.
    if (m_rxCount == size) {
        m_rxRead = (m_rxRead + 1) % size;
        if (--m_rxMarks.front().count == 0)
            m_rxMarks.pop_front();
    } else {
        ++m_rxCount;
    }
    if (!m_rxMarks.empty() && m_rxMarks.back().receivedAt == receivedAt)
        ++m_rxMarks.back().count;
    else
        m_rxMarks.push_back({1, receivedAt});
}

std::uint8_t Cserial::TakeRx()
{
    // The caller makes sure m_rxCount is above 0.
    const std::uint8_t byte = m_ring[m_rxRead];
    m_rxRead = (m_rxRead + 1) % m_ring.size();
    --m_rxCount;
    if (--m_rxMarks.front().count == 0)
        m_rxMarks.pop_front();
    return byte;
}

int Cserial::GetRxByte()
{
    if (m_rxCount == 0)
        return RX_EMPTY;
    // The byte goes through int8_t, so values above 127 come back negative; RX_EMPTY marks an
    // empty ring.
    return static_cast<std::int8_t>(TakeRx());
}

int Cserial::GetRxBlock(std::uint8_t* buffer, int maximum, Clock::time_point& receivedAt)
{
    if (m_rxCount == 0 || buffer == nullptr || maximum <= 0)
        return 0;
    // Takes bytes from one receive time only, so receivedAt holds for all of them. With a front
    // mark of {5,t1} and maximum 3, the call returns 3 bytes at t1, and the next returns the other
    // 2.
    receivedAt = m_rxMarks.front().receivedAt;
    const int n = static_cast<int>(std::min<std::size_t>(m_rxMarks.front().count, static_cast<std::size_t>(maximum)));
    for (int i = 0; i < n; ++i)
        buffer[i] = TakeRx();
    return n;
}

int Cserial::OpenLogFile(const std::string& path)
{
    // Logging is switched on even when the open fails; DeliverBlocks writes only while a file is
    // open.
    m_logOn = 1;
    if (m_log != nullptr) {
        std::fclose(m_log);
        m_log = nullptr;
    }
    m_log = std::fopen(ResolvePath(path).c_str(), "wb");
    return m_log != nullptr ? 1 : 0;
}

void Cserial::NotifyClosed()
{
    // Sends the closed message only when an owner window is set.
    SetErrorText("Disconnected");
    if (m_owner != nullptr)
        SendMessage(m_owner, m_closedMessage, 0, 0);
}

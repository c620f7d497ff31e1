#include "scalesim/ScaleSim.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <iterator>
#include <unordered_map>

#include "PtyEnds.h"
#include "common/FrameChecksum.h"

namespace scalesim {

namespace {

constexpr std::uint8_t CR = 13;
constexpr std::uint32_t PAGE = 4096;

// The scale's reader of request frames, fed one byte at a time.
class FrameReader {
public:
    struct Frame {
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint8_t> data;  // empty for reads and for refused over-long writes
        char command = 0;
        char kind = 0;
        std::uint32_t address = 0;
        std::uint16_t length = 0;
        bool broken = false;     // punctuation where it does not belong
        bool overlong = false;   // more data than any frame of the host carries
        bool checksumOk = false;
    };

    // Returns true and fills done when b completes a frame. A byte that breaks a frame
    // ends it and is looked at again as the possible start of the next one.
    bool Feed(std::uint8_t b, Frame& done, bool& again)
    {
        again = false;
        switch (step_) {
        case Step::Start:
            if (b != 'W' && b != 'R')
                return false;  // noise between frames
            f_ = Frame{};
            f_.bytes.reserve(16);
            f_.command = static_cast<char>(b);
            f_.bytes.push_back(b);
            count_ = 0;
            step_ = Step::Kind;
            return false;
        case Step::Kind:
            f_.kind = static_cast<char>(b);
            f_.bytes.push_back(b);
            step_ = Step::Address;
            return false;
        case Step::Address:
            Take(b);
            f_.address = (f_.address << 8) | b;
            if (++count_ == 4)
                step_ = Step::Comma;
            return false;
        case Step::Comma:
            if (b != ',')
                return Break(done, again);
            Take(b);
            count_ = 0;
            step_ = Step::Length;
            return false;
        case Step::Length:
            Take(b);
            f_.length = static_cast<std::uint16_t>((f_.length << 8) | b);
            if (++count_ == 2)
                step_ = Step::Colon;
            return false;
        case Step::Colon:
            if (b != ':')
                return Break(done, again);
            Take(b);
            count_ = 0;
            // A read has no body: its ":" is already the first byte of the trailer.
            step_ = f_.command == 'R' ? Step::Checksum : f_.length == 0 ? Step::DataColon : Step::Data;
            f_.overlong = f_.command == 'W' && f_.length > MAX_FRAME_DATA;
            if (f_.command == 'W' && !f_.overlong) {
                f_.bytes.reserve(f_.bytes.size() + f_.length + 3);
                f_.data.reserve(f_.length);
            }
            return false;
        case Step::Data:
            if (!f_.overlong) {
                f_.bytes.push_back(b);
                f_.data.push_back(b);
            }
            if (++count_ == f_.length)
                step_ = Step::DataColon;
            return false;
        case Step::DataColon:
            if (b != ':')
                return Break(done, again);
            Take(b);
            step_ = Step::Checksum;
            return false;
        case Step::Checksum:
            // From the address up to the ":" before this byte; an over-long body is not kept.
            f_.checksumOk = !f_.overlong && FrameChecksum(f_.bytes.data() + 2, f_.bytes.size() - 3) == b;
            f_.bytes.push_back(b);
            step_ = Step::End;
            return false;
        case Step::End:
            if (b != CR)
                return Break(done, again);
            f_.bytes.push_back(b);
            step_ = Step::Start;
            done = std::move(f_);
            return true;
        }
        return false;
    }

private:
    enum class Step { Start, Kind, Address, Comma, Length, Colon, Data, DataColon, Checksum, End };

    void Take(std::uint8_t b) { f_.bytes.push_back(b); }
    bool Break(Frame& done, bool& again)
    {
        f_.broken = true;
        f_.checksumOk = false;
        step_ = Step::Start;
        done = std::move(f_);
        again = true;
        return true;
    }

    Step step_ = Step::Start;
    Frame f_;
    int count_ = 0;
};

using Clock = std::chrono::steady_clock;

struct Connection {
    int fd = -1;
    FrameReader reader;
    std::vector<std::uint8_t> out;
    // Replies held back by Slow, due in order; later replies of the link queue behind them.
    std::deque<std::pair<Clock::time_point, std::vector<std::uint8_t>>> later;
    bool closing = false;
    bool watchingOut = false;  // its descriptor is watched for the send event as well

    void Queue(const std::vector<std::uint8_t>& reply, Clock::duration delay)
    {
        if (delay > Clock::duration::zero() || !later.empty()) {
            // A scale answers one frame after the other: what waits behind a slow reply goes
            // out after it, in a write of its own.
            Clock::time_point due = Clock::now() + delay;
            if (!later.empty())
                due = std::max(due, later.back().first + std::chrono::milliseconds(1));
            later.emplace_back(due, reply);
            return;
        }
        out.insert(out.end(), reply.begin(), reply.end());
    }
    // Moves the replies that are due into the output; the time of the next one, or max.
    Clock::time_point Release(Clock::time_point now)
    {
        while (!later.empty() && later.front().first <= now) {
            out.insert(out.end(), later.front().second.begin(), later.front().second.end());
            later.pop_front();
        }
        return later.empty() ? Clock::time_point::max() : later.front().first;
    }
};

// A small generator of our own, so that a seed gives the same faults on every platform.
std::uint32_t NextRandom(std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void SetNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void PutBigEndian(std::vector<std::uint8_t>& v, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        v.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> Rejection(std::uint8_t code) { return {'N', code}; }
std::vector<std::uint8_t> Accepted(char kind) { return {'G', static_cast<std::uint8_t>(kind), CR}; }

std::vector<std::uint8_t> DataReply(char kind, std::uint32_t address, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> r{'W', static_cast<std::uint8_t>(kind)};
    PutBigEndian(r, address, 4);
    r.push_back(',');
    PutBigEndian(r, static_cast<std::uint32_t>(data.size()), 2);
    r.push_back(':');
    r.insert(r.end(), data.begin(), data.end());
    const std::uint8_t sum = FrameChecksum(r.data() + 2, r.size() - 2);
    r.push_back(':');
    r.push_back(sum);
    r.push_back(CR);
    return r;
}

std::uint32_t PluNumber(const std::array<std::uint8_t, PLU_RECORD_SIZE>& r)
{
    return static_cast<std::uint32_t>(r[1]) | static_cast<std::uint32_t>(r[2]) << 8 |
           static_cast<std::uint32_t>(r[3]) << 16 | static_cast<std::uint32_t>(r[4]) << 24;
}

bool InMemory(std::uint32_t address, std::size_t length)
{
    return address <= MEMORY_SIZE && length <= MEMORY_SIZE - address;
}

}  // namespace

struct ScaleSimulator::Scale {
    int listenFd = -1;
    bool listenWatched = false;
    std::uint16_t port = 0;
    std::vector<Connection> connections;
    int accepted = 0;
    // The records by index and which indices hold one: a hundred scales of a long download
    // store into one simulator, which must keep up with the host. The whole memory is made
    // with the scale, so that no store has to grow it or touch fresh pages.
    std::vector<std::array<std::uint8_t, PLU_RECORD_SIZE>> plu = decltype(plu)(PLU_CAPACITY);
    std::vector<bool> pluUsed = std::vector<bool>(PLU_CAPACITY);
    int pluCount = 0;
    // The lowest index that holds each PLU number, and the lowest index not used (records are
    // never removed): a hundred scales share one thread, and a walk over the records for each
    // store made long downloads to many scales wait on the simulator. One entry a number, not
    // a set of indices: a store then touches no fresh memory beyond its record.
    std::unordered_map<std::uint32_t, int> pluFirst{PLU_CAPACITY};
    int pluFree = 0;
    std::map<std::uint32_t, std::array<std::uint8_t, PAGE>> pages;
    std::deque<ReceivedFrame> frames;
    bool keepLog = true;        // frames go into the log, or are only counted
    std::size_t received = 0;   // frames since the scale was made or its log cleared
    FaultPlan fault;
    std::uint32_t random = 1;  // the state of the plan's generator
    Connection direct;  // the link of FeedBytes
    // The pseudo-terminal: its master end, and its line end held open here so that the
    // master sees no hang-up while the host has its port closed.
    int ptyMaster = -1;
    int ptyHold = -1;
    std::string ptyPath;
    Connection line;  // reader and output of the pseudo-terminal; its fd stays -1
    int ptyWatched = -1;  // the master end in the epoll set
    bool lineWatchingOut = false;

    std::uint8_t Peek(std::uint32_t a) const
    {
        const auto it = pages.find(a / PAGE);
        return it == pages.end() ? 0 : it->second[a % PAGE];
    }
    void PutPlu(int index, const std::array<std::uint8_t, PLU_RECORD_SIZE>& rec)
    {
        const auto at = static_cast<std::size_t>(index);
        const std::uint32_t number = PluNumber(rec);
        const bool had = HasPlu(index);
        const std::uint32_t oldNumber = had ? PluNumber(plu[at]) : number;
        if (!had) {
            pluUsed[at] = true;
            ++pluCount;
        }
        plu[at] = rec;
        if (oldNumber != number) {
            // Only a record set by index changes the number an index holds: the old number's
            // lowest index moves to the next that still holds it, if any.
            const auto old = pluFirst.find(oldNumber);
            if (old != pluFirst.end() && old->second == index) {
                int next = index + 1;
                while (next < PLU_CAPACITY && !(HasPlu(next) && PluNumber(plu[static_cast<std::size_t>(next)]) == oldNumber))
                    ++next;
                if (next < PLU_CAPACITY)
                    old->second = next;
                else
                    pluFirst.erase(old);
            }
        }
        const auto [first, added] = pluFirst.try_emplace(number, index);
        if (!added && index < first->second)
            first->second = index;
        while (HasPlu(pluFree))
            ++pluFree;
    }
    bool HasPlu(int index) const
    {
        return index >= 0 && static_cast<std::size_t>(index) < pluUsed.size() && pluUsed[static_cast<std::size_t>(index)];
    }
    void Poke(std::uint32_t a, std::uint8_t v)
    {
        auto it = pages.find(a / PAGE);
        if (it == pages.end())
            it = pages.emplace(a / PAGE, std::array<std::uint8_t, PAGE>{}).first;
        it->second[a % PAGE] = v;
    }

    // Takes bytes that arrived on a link: every complete frame is logged and answered into
    // the link's output, or ends the link. True when a frame was completed.
    bool Receive(Connection& c, const std::uint8_t* bytes, std::size_t n)
    {
        bool any = false;
        for (std::size_t i = 0; i < n && !c.closing; ++i) {
            FrameReader::Frame f;
            bool again = false;
            while (!c.closing && c.reader.Feed(bytes[i], f, again)) {
                Answer(c, f);
                any = true;
                if (!again)
                    break;
            }
        }
        return any;
    }

    // The frame's bytes move into the log once it is served.
    void Answer(Connection& c, FrameReader::Frame& f)
    {
        ReceivedFrame rec;
        rec.received = std::chrono::steady_clock::now();
        rec.command = f.command;
        rec.kind = f.kind;
        rec.address = f.address;
        rec.length = f.length;
        rec.checksumOk = f.checksumOk;
        // Faults apply to any complete frame, sound or not.
        const FaultPlan plan = fault;
        if (fault.after > 0) {
            --fault.after;
            rec.fault = Fault::None;
        } else {
            rec.fault = plan.frames != 0 ? plan.fault : Fault::None;
            if (fault.frames > 0 && --fault.frames == 0)
                fault = FaultPlan{};
        }
        if (rec.fault == Fault::Mixed) {
            const bool hit = !plan.mix.empty() && static_cast<int>(NextRandom(random) % 100) < plan.percent;
            rec.fault = hit ? plan.mix[NextRandom(random) % plan.mix.size()] : Fault::None;
            if (rec.fault == Fault::Mixed)
                rec.fault = Fault::None;
        }
        std::vector<std::uint8_t> reply;
        switch (rec.fault) {
        case Fault::Reject: reply = Rejection(plan.rejectCode); break;
        case Fault::Silent: break;
        case Fault::Drop: c.closing = true; break;
        default: reply = Serve(f); break;
        }
        if (rec.fault == Fault::Damage && !reply.empty()) {
            if (reply[0] == 'W')
                reply[reply.size() - 2] = static_cast<std::uint8_t>(reply[reply.size() - 2] + 1);
            else
                reply[0] = 0;
        }
        if (rec.fault == Fault::Duplicate) {
            const auto once = reply;
            reply.insert(reply.end(), once.begin(), once.end());
        }
        if (rec.fault == Fault::Noise) {
            std::vector<std::uint8_t> noisy;
            const std::uint32_t count = 1 + NextRandom(random) % 3;
            for (std::uint32_t i = 0; i < count; ++i)
                noisy.push_back(NOISE_BYTES[NextRandom(random) % std::size(NOISE_BYTES)]);
            reply.insert(reply.begin(), noisy.begin(), noisy.end());
        }
        c.Queue(reply, rec.fault == Fault::Slow ? Clock::duration(plan.delay) : Clock::duration::zero());
        ++received;
        if (!keepLog)
            return;
        rec.reply = std::move(reply);
        rec.bytes = std::move(f.bytes);
        if (frames.size() >= MAX_FRAME_LOG)
            frames.pop_front();  // a long demo run keeps the newest frames only
        frames.push_back(std::move(rec));
    }

    // Carries a sound frame out and gives the scale's answer.
    std::vector<std::uint8_t> Serve(const FrameReader::Frame& f)
    {
        if (f.broken || f.overlong || !f.checksumOk)
            return Rejection(REJECT_BAD_FRAME);
        if (f.command == 'R' && f.length > MAX_REPLY_DATA)
            return Rejection(REJECT_OUT_OF_RANGE);
        if (f.kind == 'F') {
            if (!InMemory(f.address, f.length))
                return Rejection(REJECT_OUT_OF_RANGE);
            if (f.command == 'W') {
                for (std::size_t i = 0; i < f.data.size(); ++i)
                    Poke(f.address + static_cast<std::uint32_t>(i), f.data[i]);
                return Accepted('F');
            }
            std::vector<std::uint8_t> data(f.length);
            for (std::size_t i = 0; i < data.size(); ++i)
                data[i] = Peek(f.address + static_cast<std::uint32_t>(i));
            return DataReply('F', f.address, data);
        }
        if (f.kind == 'L') {
            if (f.command == 'W')
                return StorePlu(f);
            if (f.address >= PLU_CAPACITY || !HasPlu(static_cast<int>(f.address)))
                return Rejection(REJECT_NO_RECORD);
            std::vector<std::uint8_t> data(f.length, 0);
            std::copy_n(plu[f.address].begin(), std::min<std::size_t>(data.size(), PLU_RECORD_SIZE), data.begin());
            return DataReply('L', f.address, data);
        }
        return Rejection(REJECT_OUT_OF_RANGE);
    }

    // Writers always send address 0: the record goes where its PLU number already is,
    // or to the lowest free index.
    std::vector<std::uint8_t> StorePlu(const FrameReader::Frame& f)
    {
        if (f.data.size() != PLU_RECORD_SIZE)
            return Rejection(REJECT_OUT_OF_RANGE);
        std::array<std::uint8_t, PLU_RECORD_SIZE> rec{};
        std::copy(f.data.begin(), f.data.end(), rec.begin());
        const auto kept = pluFirst.find(PluNumber(rec));
        const int index = kept != pluFirst.end() ? kept->second : pluFree;
        if (index >= PLU_CAPACITY)
            return Rejection(REJECT_NO_RECORD);
        PutPlu(index, rec);
        return Accepted('L');
    }
};

ScaleSimulator::ScaleSimulator()
{
    if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0)
        wake_[0] = wake_[1] = -1;
}

ScaleSimulator::~ScaleSimulator()
{
    Stop();
    CloseFd(wake_[0]);
    CloseFd(wake_[1]);
}

ScaleSimulator::Scale* ScaleSimulator::At(int scale) const
{
    if (scale < 0 || scale >= static_cast<int>(scales_.size()))
        return nullptr;
    return scales_[static_cast<std::size_t>(scale)].get();
}

int ScaleSimulator::AddScale(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        return -1;
    }
    SetNonBlocking(fd);
    auto s = std::make_unique<Scale>();
    s->listenFd = fd;
    s->port = ntohs(a.sin_port);
    int index;
    {
        std::lock_guard lock(mutex_);
        s->keepLog = keepLog_;
        scales_.push_back(std::move(s));
        index = static_cast<int>(scales_.size()) - 1;
        rescan_ = true;
    }
    Wake();
    return index;
}

int ScaleSimulator::ScaleCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(scales_.size());
}

std::uint16_t ScaleSimulator::Port(int scale) const
{
    std::lock_guard lock(mutex_);
    const Scale* s = At(scale);
    return s ? s->port : 0;
}

bool ScaleSimulator::Start()
{
    std::lock_guard lock(mutex_);
    if (running_)
        return true;
    if (stop_ || wake_[0] < 0)
        return false;  // a stopped simulator has closed its listeners for good
    running_ = true;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void ScaleSimulator::Stop()
{
    bool wasRunning;
    {
        std::lock_guard lock(mutex_);
        wasRunning = running_;
        stop_ = true;
    }
    if (wasRunning) {
        Wake();
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    running_ = false;
    for (auto& s : scales_) {
        CloseFd(s->listenFd);
        for (auto& c : s->connections)
            CloseFd(c.fd);
        s->connections.clear();
        CloseFd(s->ptyMaster);
        CloseFd(s->ptyHold);
    }
    changed_.notify_all();
}

void ScaleSimulator::Wake()
{
    if (wake_[1] >= 0) {
        const std::uint8_t b = 1;
        [[maybe_unused]] const auto n = ::write(wake_[1], &b, 1);  // a full pipe wakes all the same
    }
}

void ScaleSimulator::ServeLine(Scale& s, short events, std::uint8_t* buf, std::size_t size)
{
    if (s.ptyMaster < 0)
        return;
    if (events & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::read(s.ptyMaster, buf, size);
        if (n > 0 && s.Receive(s.line, buf, static_cast<std::size_t>(n)))
            changed_.notify_all();
    }
    // A line cannot be hung up: a dropped frame only starts its reader afresh.
    if (s.line.closing)
        s.line = Connection{};
    s.line.Release(Clock::now());
    if (!s.line.out.empty()) {
        const ssize_t n = ::write(s.ptyMaster, s.line.out.data(), s.line.out.size());
        if (n > 0)
            s.line.out.erase(s.line.out.begin(), s.line.out.begin() + n);
        // Nobody reads the line: what it cannot take is lost, as on a real one.
        if (s.line.out.size() > MAX_PENDING_OUTPUT)
            s.line.out.clear();
    }
}

std::string ScaleSimulator::AttachPty(int scale)
{
    {
        std::lock_guard lock(mutex_);
        const Scale* s = At(scale);
        if (!s || stop_)
            return "";
        if (s->ptyMaster >= 0)
            return s->ptyPath;
    }
    PtyEnds ends;
    if (!OpenPty(ends))
        return "";
    int master = ends.master;
    int hold = ends.hold;
    const std::string name = ends.path;
    std::string path;
    {
        std::lock_guard lock(mutex_);
        Scale* s = At(scale);
        if (s && !stop_ && s->ptyMaster < 0) {
            s->ptyMaster = master;
            s->ptyHold = hold;
            s->ptyPath = name;
            master = hold = -1;
            rescan_ = true;
        }
        path = s && s->ptyMaster >= 0 ? s->ptyPath : "";
    }
    CloseFd(master);
    CloseFd(hold);
    Wake();
    return path;
}

std::string ScaleSimulator::PtyPath(int scale) const
{
    std::lock_guard lock(mutex_);
    const Scale* s = At(scale);
    return s ? s->ptyPath : "";
}

namespace {

// What an epoll event stands for: the wake pipe, a listener, a link or a pseudo-terminal, of
// which scale, on which descriptor.
enum class Watched : std::uint64_t { Wake = 0, Listener = 1, Link = 2, Line = 3 };

std::uint64_t WatchKey(Watched what, int scale, int fd)
{
    return static_cast<std::uint64_t>(what) << 62 | static_cast<std::uint64_t>(static_cast<std::uint32_t>(scale)) << 32 |
           static_cast<std::uint32_t>(fd);
}

void WatchFd(int ep, int op, int fd, std::uint32_t events, std::uint64_t key)
{
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = key;
    ::epoll_ctl(ep, op, fd, &ev);
}

// Sends what the link holds; the link asks for the send event only while some stays behind.
void Flush(int ep, int scale, Connection& c)
{
    if (!c.closing && !c.out.empty()) {
        const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n > 0)
            c.out.erase(c.out.begin(), c.out.begin() + n);
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            c.closing = true;
        if (c.out.size() > MAX_PENDING_OUTPUT)
            c.closing = true;
    }
    const bool wantOut = !c.closing && !c.out.empty();
    if (wantOut != c.watchingOut && c.fd >= 0) {
        c.watchingOut = wantOut;
        WatchFd(ep, EPOLL_CTL_MOD, c.fd, EPOLLIN | (wantOut ? EPOLLOUT : 0u), WatchKey(Watched::Link, scale, c.fd));
    }
}

}  // namespace

void ScaleSimulator::Run()
{
    // One epoll set that keeps its descriptors between turns: a turn costs the same for a
    // hundred scales as for one, so that the simulator keeps up with the host it measures.
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    if (ep < 0)
        return;
    struct EpollFd {
        int fd;
        ~EpollFd() { ::close(fd); }
    } closeEp{ep};
    WatchFd(ep, EPOLL_CTL_ADD, wake_[0], EPOLLIN, WatchKey(Watched::Wake, 0, wake_[0]));
    std::vector<epoll_event> events(256);
    std::uint8_t buf[4096];
    // Whether a link or line may hold slow replies: only then are the scales walked for them.
    bool laterHeld = true;

    for (;;) {
        Clock::time_point next = Clock::time_point::max();
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                return;
            // Scales and lines added since the last turn join the set.
            for (std::size_t i = 0; rescan_ && i < scales_.size(); ++i) {
                Scale& s = *scales_[i];
                const int scale = static_cast<int>(i);
                if (s.listenFd >= 0 && !s.listenWatched) {
                    WatchFd(ep, EPOLL_CTL_ADD, s.listenFd, EPOLLIN, WatchKey(Watched::Listener, scale, s.listenFd));
                    s.listenWatched = true;
                }
                if (s.ptyMaster >= 0 && s.ptyWatched != s.ptyMaster) {
                    WatchFd(ep, EPOLL_CTL_ADD, s.ptyMaster, EPOLLIN, WatchKey(Watched::Line, scale, s.ptyMaster));
                    s.ptyWatched = s.ptyMaster;
                    s.lineWatchingOut = false;
                }
            }
            rescan_ = false;
            // Slow replies that are due join the output before the descriptors are waited on.
            const Clock::time_point now = Clock::now();
            for (std::size_t i = 0; laterHeld && i < scales_.size(); ++i) {
                Scale& s = *scales_[i];
                for (Connection& c : s.connections) {
                    if (c.later.empty())
                        continue;
                    next = std::min(next, c.Release(now));
                    Flush(ep, static_cast<int>(i), c);
                }
                if (!s.line.later.empty()) {
                    next = std::min(next, s.line.Release(now));
                    WatchLine(ep, static_cast<int>(i), s);
                }
            }
            laterHeld = next != Clock::time_point::max();
        }
        int timeout = -1;
        if (next != Clock::time_point::max()) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(wait, 0, 60000));
        }
        const int ready = ::epoll_wait(ep, events.data(), static_cast<int>(events.size()), timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        std::lock_guard lock(mutex_);
        if (stop_)
            return;
        bool closed = false;
        for (int k = 0; k < ready; ++k) {
            const std::uint64_t key = events[static_cast<std::size_t>(k)].data.u64;
            const auto what = static_cast<Watched>(key >> 62);
            const int scale = static_cast<int>((key >> 32) & 0x3FFFFFFF);
            const int fd = static_cast<int>(static_cast<std::uint32_t>(key));
            const std::uint32_t re = events[static_cast<std::size_t>(k)].events;
            if (what == Watched::Wake) {
                while (::read(wake_[0], buf, sizeof buf) > 0) {
                }
                continue;
            }
            Scale* sp = At(scale);
            if (sp == nullptr)
                continue;
            Scale& s = *sp;
            if (what == Watched::Line) {
                if (fd == s.ptyMaster) {
                    ServeLine(s, static_cast<short>(re), buf, sizeof buf);
                    WatchLine(ep, scale, s);
                    laterHeld = laterHeld || !s.line.later.empty();
                }
                continue;
            }
            if (what == Watched::Listener) {
                if (fd != s.listenFd)
                    continue;
                const int cfd = ::accept4(s.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (cfd >= 0 && s.connections.size() >= MAX_CONNECTIONS) {
                    ::close(cfd);  // a scale serves a link or two, not a crowd
                } else if (cfd >= 0) {
                    Connection c;
                    c.fd = cfd;
                    WatchFd(ep, EPOLL_CTL_ADD, cfd, EPOLLIN, WatchKey(Watched::Link, scale, cfd));
                    s.connections.push_back(std::move(c));
                    ++s.accepted;
                    changed_.notify_all();
                }
                continue;
            }
            auto it = std::find_if(s.connections.begin(), s.connections.end(),
                                   [&](const Connection& c) { return c.fd == fd; });
            if (it == s.connections.end())
                continue;
            Connection& c = *it;
            if (re & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
                const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    c.closing = true;
                } else if (n > 0 && s.Receive(c, buf, static_cast<std::size_t>(n))) {
                    changed_.notify_all();
                }
            }
            Flush(ep, scale, c);
            laterHeld = laterHeld || !c.later.empty();
            closed = closed || c.closing;
        }
        if (!closed)
            continue;
        for (auto& sp : scales_) {
            auto& conns = sp->connections;
            for (auto& c : conns)
                if (c.closing)
                    CloseFd(c.fd);  // which also takes it out of the epoll set
            const auto before = conns.size();
            conns.erase(std::remove_if(conns.begin(), conns.end(), [](const Connection& c) { return c.fd < 0; }),
                        conns.end());
            if (conns.size() != before)
                changed_.notify_all();
        }
    }
}

void ScaleSimulator::WatchLine(int ep, int scale, Scale& s)
{
    const bool wantOut = !s.line.out.empty();
    if (s.ptyMaster < 0 || s.ptyWatched != s.ptyMaster || wantOut == s.lineWatchingOut)
        return;
    s.lineWatchingOut = wantOut;
    WatchFd(ep, EPOLL_CTL_MOD, s.ptyMaster, EPOLLIN | (wantOut ? EPOLLOUT : 0u), WatchKey(Watched::Line, scale, s.ptyMaster));
}

std::vector<std::uint8_t> ScaleSimulator::ReadMemory(int scale, std::uint32_t address, std::size_t length) const
{
    std::lock_guard lock(mutex_);
    const Scale* s = At(scale);
    if (!s)
        return {};
    length = std::min<std::size_t>(length, 0x100000000ull - address);
    std::vector<std::uint8_t> out(length);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = s->Peek(address + static_cast<std::uint32_t>(i));
    return out;
}

void ScaleSimulator::WriteMemory(int scale, std::uint32_t address, const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard lock(mutex_);
    Scale* s = At(scale);
    if (!s || !InMemory(address, bytes.size()))
        return;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        s->Poke(address + static_cast<std::uint32_t>(i), bytes[i]);
}

std::optional<std::vector<std::uint8_t>> ScaleSimulator::PluRecord(int scale, int index) const
{
    std::lock_guard lock(mutex_);
    const Scale* s = At(scale);
    if (!s)
        return std::nullopt;
    if (!s->HasPlu(index))
        return std::nullopt;
    const auto& r = s->plu[static_cast<std::size_t>(index)];
    return std::vector<std::uint8_t>(r.begin(), r.end());
}

std::optional<std::vector<std::uint8_t>> ScaleSimulator::PluRecordByNumber(int scale, std::uint32_t pluNo) const
{
    std::lock_guard lock(mutex_);
    const Scale* s = At(scale);
    if (!s)
        return std::nullopt;
    for (std::size_t i = 0; i < s->plu.size(); ++i)
        if (s->pluUsed[i] && PluNumber(s->plu[i]) == pluNo)
            return std::vector<std::uint8_t>(s->plu[i].begin(), s->plu[i].end());
    return std::nullopt;
}

void ScaleSimulator::SetPluRecord(int scale, int index, const std::vector<std::uint8_t>& record)
{
    std::lock_guard lock(mutex_);
    Scale* s = At(scale);
    if (!s || index < 0 || index >= PLU_CAPACITY)
        return;
    std::array<std::uint8_t, PLU_RECORD_SIZE> r{};
    std::copy_n(record.begin(), std::min<std::size_t>(record.size(), PLU_RECORD_SIZE), r.begin());
    s->PutPlu(index, r);
}

int ScaleSimulator::PluCount(int scale) const
{
    std::lock_guard lock(mutex_);
    const Scale* s = At(scale);
    return s ? s->pluCount : 0;
}

std::vector<ReceivedFrame> ScaleSimulator::Frames(int scale) const
{
    std::lock_guard lock(mutex_);
    const Scale* s = At(scale);
    return s ? std::vector<ReceivedFrame>(s->frames.begin(), s->frames.end()) : std::vector<ReceivedFrame>{};
}

std::vector<std::uint8_t> ScaleSimulator::FeedBytes(int scale, const std::uint8_t* data, std::size_t size)
{
    std::lock_guard lock(mutex_);
    Scale* s = At(scale);
    if (!s)
        return {};
    if (s->Receive(s->direct, data, size))
        changed_.notify_all();
    std::vector<std::uint8_t> out;
    out.swap(s->direct.out);
    if (s->direct.closing)
        s->direct = Connection{};  // a dropped link starts afresh
    return out;
}

void ScaleSimulator::ClearFrames(int scale)
{
    std::lock_guard lock(mutex_);
    if (Scale* s = At(scale)) {
        s->frames.clear();
        s->received = 0;
    }
}

std::size_t ScaleSimulator::FrameCount(int scale) const
{
    std::lock_guard lock(mutex_);
    const Scale* s = At(scale);
    return s ? s->received : 0;
}

void ScaleSimulator::KeepFrameLog(bool keep)
{
    std::lock_guard lock(mutex_);
    keepLog_ = keep;
    for (auto& s : scales_) {
        s->keepLog = keep;
        if (!keep)
            s->frames.clear();
    }
}

bool ScaleSimulator::WaitForFrames(int scale, std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        const Scale* s = At(scale);
        return s && s->received >= count;
    });
}

void ScaleSimulator::SetFault(int scale, const FaultPlan& plan)
{
    std::lock_guard lock(mutex_);
    if (Scale* s = At(scale)) {
        s->fault = plan;
        s->random = plan.seed != 0 ? plan.seed : 1;
    }
}

FaultPlan ScaleSimulator::GetFault(int scale) const
{
    std::lock_guard lock(mutex_);
    const Scale* s = At(scale);
    return s ? s->fault : FaultPlan{};
}

int ScaleSimulator::OpenConnections(int scale) const
{
    std::lock_guard lock(mutex_);
    const Scale* s = At(scale);
    return s ? static_cast<int>(s->connections.size()) : 0;
}

int ScaleSimulator::AcceptedConnections(int scale) const
{
    std::lock_guard lock(mutex_);
    const Scale* s = At(scale);
    return s ? s->accepted : 0;
}

bool ScaleSimulator::WaitForConnections(int scale, int accepted, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        const Scale* s = At(scale);
        return s && s->accepted >= accepted;
    });
}

}  // namespace scalesim

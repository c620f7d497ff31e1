// An editor's fixture with simulated scales to transfer to: on loopback with a scale list that
// names them, or one on a pseudo-terminal behind COM1, the progress dialog without a modal
// loop and what it shows, and steps run inside a transfer. Each editor's transfer fixture adds
// only what is its own. StartWithScales and StartSerial take an editor with Dlg() and
// ScaleList(); one without them brings its own.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>

#include "BenchRounds.h"
#include "GuiTestSupport.h"
#include "ScriptedScale.h"
#include "SerialPanel.h"
#include "SimulatedScales.h"
#include "TransferSteps.h"
#include "common/PluginApi.h"
#include "common/progress/TransferProgressDlg.h"

// What the progress dialog's watchdog says when it ends a transfer that stalled (English edition).
inline const std::string kCommErrorText = "Communication Error Occured.\n\rCheck Scale and Communication Line";

template <class EditorFixture>
class ScaleTransferFixture : public EditorFixture {
protected:
    // modeless: the editor's variable for a progress dialog without a modal loop;
    // editorId: the LASTID that starts the host with the editor; progressId: the id of the
    // editor's progress dialog among the top-level windows.
    ScaleTransferFixture(const char* modeless, int editorId, int progressId = CTransferProgressDlg::IDD)
        : m_modeless(modeless), m_editorId(editorId), m_progressId(progressId)
    {
    }

    void SetUp() override
    {
        EditorFixture::SetUp();
        setenv(m_modeless, "1", 1);
    }
    void TearDown() override
    {
        EditorFixture::TearDown();  // links go before the scales they talk to
        m_sim.reset();
        m_scripted.reset();
        unsetenv(m_modeless);
    }

    // The host with the editor on the network, against scales on loopback. The scale at
    // `scripted` (none when -1) is the scripted scale, m_scripted, answering soundly until
    // its script is set.
    void StartNetScales(int scales, const std::string& settings, int scripted = -1)
    {
        m_sim = std::make_unique<scalesim::ScaleSimulator>();
        std::string list = AddNetScales(*m_sim, scales);
        if (scripted >= 0) {
            m_scripted = std::make_unique<ScriptedScale>();
            const unsigned short port = m_scripted->ListenTcp();
            ASSERT_NE(port, 0);
            char line[32];
            std::snprintf(line, sizeof line, "IP%03d=127.0.0.1:", scripted);
            const std::size_t at = list.find(line);
            ASSERT_NE(at, std::string::npos);
            const std::size_t portAt = at + std::strlen(line);
            list.replace(portAt, list.find(',', portAt) - portAt, std::to_string(port));
        }
        ASSERT_TRUE(m_sim->Start());
        this->WriteSettings(NetSettings(m_editorId, settings));
        this->WriteScaleList(list);
        ASSERT_NE(this->Start(), nullptr);
    }
    // The same, for an editor whose list shows the scales: it names them all.
    void StartWithScales(int scales, const std::string& settings = kFastTimes, int scripted = -1)
    {
        ASSERT_NO_FATAL_FAILURE(StartNetScales(scales, settings, scripted));
        ASSERT_NE(this->Dlg(), nullptr);
        ASSERT_EQ(this->ScaleList()->GetItemCount(), scales);
    }
    // The host with the editor on COM1, against one scale on the pseudo-terminal behind it.
    void StartSerialScale()
    {
        m_sim = std::make_unique<scalesim::ScaleSimulator>();
        ASSERT_EQ(m_sim->AddScale(), 0);
        m_ptyPath = m_sim->AttachPty(0);
        ASSERT_FALSE(m_ptyPath.empty());
        ASSERT_TRUE(m_sim->Start());
        MapCom1(this->m_dir, m_ptyPath);
        this->WriteSettings(SerialSettings(m_editorId, kFastTimes));
        ASSERT_NE(this->Start(), nullptr);
        ASSERT_NE(this->m_frame->SerialPanel(), nullptr);
    }
    // The host with the editor on COM1, against the scripted scale on a pseudo-terminal.
    void StartSerialScripted(const std::string& settings = kFastTimes)
    {
        m_scripted = std::make_unique<ScriptedScale>();
        m_ptyPath = m_scripted->OpenPty();
        ASSERT_FALSE(m_ptyPath.empty());
        MapCom1(this->m_dir, m_ptyPath);
        this->WriteSettings(SerialSettings(m_editorId, settings));
        ASSERT_NE(this->Start(), nullptr);
        ASSERT_NE(this->m_frame->SerialPanel(), nullptr);
    }
    // The same, for an editor whose list shows the scales: the port is the one scale, checked
    // and out of sight.
    void StartSerial()
    {
        ASSERT_NO_FATAL_FAILURE(StartSerialScale());
        ASSERT_NE(this->Dlg(), nullptr);
        ASSERT_EQ(this->ScaleList()->GetItemCount(), 1);
        ASSERT_TRUE(this->ScaleList()->IsItemChecked(0));
        ASSERT_FALSE(this->ScaleList()->IsShown());
    }
    // Host and scales go, in the order TearDown takes them.
    void StopAll()
    {
        this->Stop();
        m_sim.reset();
        m_scripted.reset();
    }

    // A timed run against 1 and then 10 scales: medianMs(n) starts the host with n scales and
    // returns the median of its rounds; no message box may show, and host and scales go before
    // the next. Prints the line that compares the two; never judges a time.
    void CompareOneAndTen(const std::string& what, int rounds, const std::function<double(int scales)>& medianMs)
    {
        double ms[2] = {0, 0};
        const int scales[2] = {1, 10};
        for (int i = 0; i < 2; ++i) {
            ms[i] = medianMs(scales[i]);
            EXPECT_TRUE(this->m_boxes->Shown().empty());
            StopAll();
        }
        PrintOneAndTen(what, rounds, ms[0], ms[1]);
    }

    // Draws what the windows still owe the screen (where the last progress dialog was, the
    // link's status word, new checks) before a timed round starts: rounds follow each other
    // at once, where a user's next click never comes within a frame of the last transfer.
    void DrawPending() const
    {
        // Update waits for the X server first, so that its exposures are queued to be read.
        this->m_frame->Update();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        this->m_frame->Update();
    }

    // What the scripted scale saw of a transfer that the watchdog (or the user) declared failed:
    // the communication box came, and was left open for three retry periods.
    struct Declared {
        bool seen = false;
        ScriptedScale::Clock::time_point at{};  // the box came
        bool linkClosed = false;                // the host closed the scale's link (network)
        std::size_t framesAtBox = 0;            // by the time the host had let go of the scale
        std::size_t connectionsAtBox = 0;
        std::size_t framesLater = 0;            // three retry periods later, the box still open
        std::size_t connectionsLater = 0;
    };
    // The host's retry period on the road in use, in milliseconds.
    int RetryPeriodMs() const
    {
        if (auto* net = this->m_frame->NetPanel())
            return net->RetryPeriod();
        return this->m_frame->SerialPanel()->RetryPeriod();
    }
    // Watches for the first message box: once it shows, waits for the host to close the
    // scripted scale's link (on the network), notes what the scale has had, and keeps the box
    // open for three retry periods, as a user who has not read it yet. atBox runs first, as
    // the box comes.
    void WatchTheBox(Declared& d, std::function<void()> atBox = {})
    {
        const bool network = this->m_frame->NetPanel() != nullptr;
        const auto period = std::chrono::milliseconds(RetryPeriodMs());
        this->m_boxes->WhileShown([this, &d, network, period, atBox](const MessageBoxCall&) {
            if (d.seen)
                return;
            d.seen = true;
            if (atBox)
                atBox();
            d.at = ScriptedScale::Clock::now();
            if (network) {
                d.linkClosed = PumpUntil([this] {
                    const auto links = m_scripted->Connections();
                    return std::all_of(links.begin(), links.end(), [](const ScriptedScale::Connection& c) {
                        return c.closed != ScriptedScale::Clock::time_point{};
                    });
                }, 10000);
            }
            d.framesAtBox = m_scripted->FrameCount();
            d.connectionsAtBox = m_scripted->Connections().size();
            const auto until = ScriptedScale::Clock::now() + 3 * period;
            PumpUntil([&] { return ScriptedScale::Clock::now() >= until; }, 60000);
            d.framesLater = m_scripted->FrameCount();
            d.connectionsLater = m_scripted->Connections().size();
        });
    }
    // The scripted scale was asked again no sooner than the pacing lets it, judged on the
    // frames' own times (see PacedBound), and nothing at all once the transfer was declared
    // failed, while its box stayed open. A connection that the host had begun before the
    // failure may reach the scale after it: it carries nothing and is closed at once.
    void ExpectPacedAndEndedWithTheFailure(const Declared& d)
    {
        ASSERT_TRUE(d.seen);
        const auto frames = m_scripted->Frames();
        ASSERT_FALSE(frames.empty());
        const auto period = std::chrono::milliseconds(RetryPeriodMs());
        // On the serial line there is no link to see closed: a frame that was on its way when
        // the box came is in by half a period.
        const auto settled = d.at + period / 2;
        const bool network = this->m_frame->NetPanel() != nullptr;
        std::size_t before = network ? d.framesAtBox : 0;
        if (!network)
            for (const auto& f : frames)
                before += f.at <= settled;
        ASSERT_LE(before, frames.size());
        const std::vector<ScriptedScale::Frame> asked(frames.begin(), frames.begin() + static_cast<long>(before));
        EXPECT_LE(before, PacedBound(asked, period)) << "in " << Span(asked).count() << " ms at " << period.count()
                                                     << " ms a period";
        EXPECT_LT(frames.size(), 150u);
        if (network) {
            EXPECT_TRUE(d.linkClosed);
            EXPECT_EQ(d.framesLater, d.framesAtBox);
            const auto links = m_scripted->Connections();
            std::size_t late = 0;
            for (std::size_t i = 0; i < links.size(); ++i) {
                if (links[i].opened <= d.at)
                    continue;
                ++late;
                SCOPED_TRACE("connection " + std::to_string(i) + ", reached the scale after the failure");
                EXPECT_TRUE(std::none_of(frames.begin(), frames.end(), [i](const ScriptedScale::Frame& f) {
                    return f.connection == static_cast<int>(i);
                }));
                EXPECT_NE(links[i].closed, ScriptedScale::Clock::time_point{});
            }
            // The host holds one link to a scale at a time: only one can have been under way.
            EXPECT_LE(late, 1u);
        }
        EXPECT_EQ(frames.size(), before) << "frames after the failure was declared";
    }
    // How many frames a paced host may send over the time its frames span: one a retry period,
    // one for the moment at either end, and the backoff's steps from the link's write gap
    // up to the period, each wait twice the last. The steps are counted from the gap,
    // not from the shortest wait the frames show: each of those holds a round trip besides
    // the wait. A host that asks again at a steady pace quicker than the period exceeds it.
    static std::chrono::milliseconds Span(const std::vector<ScriptedScale::Frame>& frames)
    {
        if (frames.size() < 2)
            return std::chrono::milliseconds(0);
        return std::chrono::duration_cast<std::chrono::milliseconds>(frames.back().at - frames.front().at);
    }
    static std::size_t PacedBound(const std::vector<ScriptedScale::Frame>& frames, std::chrono::milliseconds period)
    {
        std::size_t doublings = 0;
        for (std::chrono::milliseconds wait = kLinkWriteGap; wait < period; wait *= 2)
            ++doublings;
        return static_cast<std::size_t>(Span(frames) / period) + 2 + doublings;
    }
    // The connections that reached the scale after the failure was declared (none carried a
    // frame: see ExpectPacedAndEndedWithTheFailure).
    std::size_t ConnectionsAfter(const Declared& d) const
    {
        const auto links = m_scripted->Connections();
        return static_cast<std::size_t>(std::count_if(
            links.begin(), links.end(), [&d](const ScriptedScale::Connection& c) { return c.opened > d.at; }));
    }

    // A download to scales of which one, the scripted scale, refuses every write (or, with code
    // 0, says nothing at all); list is the
    // editor's scale list. The host was started with the scripted scale at c.refusing and short
    // ticks; download() starts it and returns when it has ended; whole(s) tells whether
    // simulated scale s holds everything it was sent.
    struct RefusingScale {
        const char* name;
        int scales;
        int refusing;
        std::uint8_t code;  // of the refusal; 0 for a scale that never answers
    };
    // What the watchdog's box says of that scale: its refusal of `what`, with the code, or its
    // silence.
    static std::string NamedEnding(const RefusingScale& c, const std::string& what)
    {
        const std::string scale = std::to_string(c.refusing + 1) + " (127.0.0.1)";
        return c.code != 0 ? "Scale " + scale + " refused " + what + " (code " + std::to_string(c.code) + ")."
                           : "These scales did not answer: " + scale + ".";
    }
    void ExpectRefusalEndsByTheWatchdog(const RefusingScale& c, wxListCtrl* list, const std::string& commError,
                                        const std::function<void()>& download, const std::function<bool(int)>& whole)
    {
        ASSERT_NE(m_scripted, nullptr);
        this->m_boxes->Clear();
        ScriptedScale::Script refuse;
        refuse.answered = 0;
        refuse.refuseWrites = c.code != 0;
        refuse.silent = c.code == 0;
        refuse.code = c.code;
        m_scripted->SetScript(refuse);
        Declared declared;
        // The list says which scale failed while the box says why.
        int iconAtBox = -1;
        WatchTheBox(declared, [&] { iconAtBox = ShownIcon(list, c.refusing, 2); });
        // The refused write goes again for as long as it is refused; only the watchdog ends it.
        const auto script = Script({[] { return false; }}, std::chrono::seconds(60));
        download();
        EXPECT_FALSE(script.TimedOut());
        EXPECT_EQ(this->m_boxes->Texts(), std::vector<std::string>{commError});
        ASSERT_NE(ProgressWindow(), nullptr);
        EXPECT_FALSE(ProgressWindow()->IsShown());
        // Each time the same write again; a refused one on the one link it has, an unanswered
        // one on a new link.
        const std::vector<ScriptedScale::Frame> frames = m_scripted->Frames();
        EXPECT_GT(frames.size(), 2u);
        EXPECT_TRUE(std::all_of(frames.begin(), frames.end(),
                                [&](const ScriptedScale::Frame& f) { return f.bytes == frames.front().bytes; }));
        if (c.code != 0) {
            EXPECT_EQ(m_scripted->Connections().size(), 1u);
        }
        ExpectPacedAndEndedWithTheFailure(declared);
        EXPECT_EQ(iconAtBox, SCALE_CONNECT_ERROR) << "the failure shows only after the box";
        for (int s = 0; s < c.scales; ++s) {
            if (s != c.refusing) {
                EXPECT_TRUE(whole(s)) << s;
            }
            const int state = Net()->Scale(s).state;
            EXPECT_EQ(state, SCALE_STOPPED) << s;
        }
        // The list shows which scale refused once it shows the host's stop of the others.
        EXPECT_TRUE(PumpUntil([&] {
            for (int s = 0; s < c.scales; ++s)
                if (s != c.refusing && ShownIcon(list, s, 2) != SCALE_STOPPED)
                    return false;
            return ShownIcon(list, c.refusing, 2) == SCALE_CONNECT_ERROR;
        }, 10000));
        EXPECT_EQ(ShownIcon(list, c.refusing, 2), SCALE_CONNECT_ERROR);
    }

    // An upload from the scripted scale, which answers every read with a record of 20 bytes
    // (its sum right): the same read goes again by the backoff until the watchdog's box, which
    // names what the scale did; nothing goes while the box is open.
    void ExpectShortRecordsPacedUntilTheWatchdog(const std::string& boxes, const std::function<void()>& upload)
    {
        ASSERT_NE(m_scripted, nullptr);
        this->m_boxes->Clear();
        ScriptedScale::Script shortRecords;
        shortRecords.answered = 0;
        shortRecords.dataLength = 20;
        m_scripted->SetScript(shortRecords);
        Declared declared;
        WatchTheBox(declared);
        upload();
        EXPECT_EQ(this->m_boxes->Texts(), std::vector<std::string>{boxes});
        const std::vector<ScriptedScale::Frame> frames = m_scripted->Frames();
        ASSERT_GT(frames.size(), 2u);
        EXPECT_TRUE(std::all_of(frames.begin(), frames.end(), [&](const ScriptedScale::Frame& f) {
            return f.command == 'R' && f.bytes == frames.front().bytes;
        }));
        ExpectPacedAndEndedWithTheFailure(declared);
    }

    // The requests a simulated scale was sent: a resend that a reply read late made legitimate
    // is none (see WithoutLateResends); resends of what it refused or answered wrongly count.
    std::size_t FrameCount(int scale) const { return Requests(scale).size(); }
    std::vector<scalesim::ReceivedFrame> Requests(int scale, bool refusalsAnswer = false) const
    {
        return WithoutLateResends(m_sim->Frames(scale), std::chrono::milliseconds(ResendWaitMs() / 2), refusalsAnswer);
    }
    // How long the host waits for an answer before it asks again, on the road in use.
    int ResendWaitMs() const
    {
        if (auto* net = this->m_frame->NetPanel())
            return net->CheckPeriod();
        return this->m_frame->SerialPanel()->RetryPeriod();
    }
    // The editor's own beeps (not the system's) of this tone.
    int Beeps(unsigned frequency, unsigned milliseconds) const
    {
        int n = 0;
        for (const auto& b : this->m_beeps)
            n += !b.system && b.frequency == frequency && b.milliseconds == milliseconds;
        return n;
    }
    auto* Net() const { return this->m_frame->NetPanel(); }

    // The progress dialog of the transfer, or nullptr while there is none.
    virtual wxWindow* ProgressWindow() const { return TopLevelWithId(m_progressId); }
    // The label of one of its controls, UTF-8.
    std::string ProgressControl(int id) const
    {
        wxWindow* dlg = ProgressWindow();
        wxWindow* w = dlg != nullptr ? dlg->FindWindow(id) : nullptr;
        return w != nullptr ? w->GetLabel().utf8_string() : "<none>";
    }
    std::string ProgressText() const { return ProgressControl(CTransferProgressDlg::IDC_STATUS_TEXT); }
    int ProgressBar() const
    {
        wxWindow* dlg = ProgressWindow();
        auto* bar = dlg != nullptr ? dynamic_cast<wxGauge*>(dlg->FindWindow(CTransferProgressDlg::IDC_PROGRESS_BAR))
                                   : nullptr;
        return bar != nullptr ? bar->GetValue() : -1;
    }
    // Steps run inside the transfer; the time limit closes its progress dialog.
    TransferSteps Script(std::vector<TransferSteps::Step> steps,
                         std::chrono::milliseconds limit = std::chrono::seconds(30)) const
    {
        return TransferSteps([this] { return ProgressWindow(); }, std::move(steps), limit);
    }

    // Return through the X server at the end of a transfer that start() begins, with the
    // progress dialog in its modal loop as the user has it. The dialog gets the server's focus
    // as a window manager gives it, either while the transfer runs (scale `scale` stays silent
    // until then) or only after it has finished, as happens when a transfer is quicker.
    struct ReturnAtTheEnd {
        bool focused = false;   // the dialog had the server's focus
        bool finished = false;  // the button came to read doneLabel
        bool typed = false;     // the toolkit had the key
        bool closed = false;    // the key closed the dialog
    };
    // key: Return, or another key that ends the finished dialog (Esc).
    ReturnAtTheEnd PressReturnAtTheEnd(int scale, const std::string& doneLabel, bool focusWhileRunning,
                                       const std::function<void()>& start, int key = WXK_RETURN)
    {
        ReturnAtTheEnd r;
        if (focusWhileRunning)
            m_sim->SetFault(scale, scalesim::FaultPlan(scalesim::Fault::Silent));
        unsetenv(m_modeless);
        const CallLater drive([&] {
            wxWindow* dlg = ProgressWindow();
            if (dlg == nullptr)
                return;
            const auto done = [&] { return ProgressControl(CTransferProgressDlg::IDC_END_BUTTON) == doneLabel; };
            if (focusWhileRunning) {
                r.focused = !done() && XInput::Activate(dlg);
                m_sim->SetFault(scale, scalesim::FaultPlan());
                r.finished = PumpUntil(done, 60000);
            } else {
                r.finished = PumpUntil(done, 60000);
                r.focused = XInput::Activate(dlg);
            }
            r.typed = XInput::Key(key);
            const auto gone = [this] { return ProgressWindow() == nullptr || !ProgressWindow()->IsShown(); };
            r.closed = PumpUntil(gone, 10000);
            // A key that did nothing must not leave the test in the dialog's loop.
            if (!r.closed) {
                if (wxWindow* button = ProgressWindow()->FindWindow(CTransferProgressDlg::IDC_END_BUTTON))
                    PressButton(button);
            }
        });
        start();
        setenv(m_modeless, "1", 1);
        return r;
    }

    std::unique_ptr<scalesim::ScaleSimulator> m_sim;
    std::unique_ptr<ScriptedScale> m_scripted;
    std::string m_ptyPath;

private:
    const char* m_modeless;
    int m_editorId;
    int m_progressId;
};

// Simulated scales for tests that run the host against them: scales on 127.0.0.1 with the
// scale list that names them, or one scale on a pseudo-terminal that COM1 is mapped to.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "scalesim/ScaleSim.h"

// Retry and check ticks short enough for a dropped link to come back at once.
inline const std::string kFastTimes = "[TIME]\nTIME_RETRY=200\nTIME_CHECK=100\n";
// Ticks that never come during a test: the host resends nothing on its own, and the
// dialog's watchdog waits.
inline const std::string kQuietTimes = "[TIME]\nTIME_RETRY=60000\nTIME_CHECK=60000\n";
// Ticks of a timed run: slower than a round, so that no resend or check lands in what is measured.
inline const std::string kBenchTimes = "[TIME]\nTIME_RETRY=1000\nTIME_CHECK=1000\n";

// Adds n scales to sim; the "[IPLIST]" text that names them Scale.S0, Scale.S1, ...
std::string AddNetScales(scalesim::ScaleSimulator& sim, int n);

// Morvane.ini for the editor with this LASTID on the network, and on the serial port COM1.
std::string NetSettings(int editorId, const std::string& more);
std::string SerialSettings(int editorId, const std::string& more);

// The frames a simulated scale received, with the resends that a late reply made legitimate
// taken out: a copy of the frame just before it (the same bytes) that the scale had answered
// soundly, coming no sooner than minGap after it (the host asks again only once its wait for
// the answer is over, and a busy machine may read an answer after that). What stays is each
// request as the host had to send it; a copy sooner than minGap, or of a frame refused or
// answered wrongly, stays and counts. refusalsAnswer: a refusal answers the request too (an
// upload's read of an index that holds no record).
std::vector<scalesim::ReceivedFrame> WithoutLateResends(const std::vector<scalesim::ReceivedFrame>& frames,
                                                        std::chrono::milliseconds minGap, bool refusalsAnswer = false);

// Maps COM1 of the program directory to a pseudo-terminal.
void MapCom1(const std::filesystem::path& programDir, const std::string& ptyPath);

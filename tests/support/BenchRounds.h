// The frame of a timed transfer run: rounds measured after one that is not counted, their
// median, and the line that compares 10 scales with 1. Prints; never judges a time.
#pragma once

#include <chrono>
#include <functional>
#include <string>

// How many rounds a timed run takes when a busy machine makes each one slow: the first always,
// each further one only while the run has taken less than its budget, so that a benchmark
// ends well within its test's limit however busy the machine (it measures; it never fails).
class RoundBudget {
public:
    explicit RoundBudget(std::chrono::seconds budget) : m_end(std::chrono::steady_clock::now() + budget) {}
    bool Another(int done) const { return done == 0 || std::chrono::steady_clock::now() < m_end; }

private:
    std::chrono::steady_clock::time_point m_end;
};

// Runs round -1 (it makes the dialog's window and is not counted), then rounds 0 to rounds-1;
// each returns its time in milliseconds. The median of the counted rounds.
double MedianOfRounds(int rounds, const std::function<double(int round)>& round);

// "<what> (median of <rounds>): 1 scale ... ms, 10 scales ... ms; 10 scales / 1 scale = ..."
void PrintOneAndTen(const std::string& what, int rounds, double one, double ten);

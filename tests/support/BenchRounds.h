// The frame of a timed transfer run: rounds measured after one that is not counted, their
// median, and the line that compares 10 scales with 1. Prints; never judges a time.
#pragma once

#include <functional>
#include <string>

// Runs round -1 (it makes the dialog's window and is not counted), then rounds 0 to rounds-1;
// each returns its time in milliseconds. The median of the counted rounds.
double MedianOfRounds(int rounds, const std::function<double(int round)>& round);

// "<what> (median of <rounds>): 1 scale ... ms, 10 scales ... ms; 10 scales / 1 scale = ..."
void PrintOneAndTen(const std::string& what, int rounds, double one, double ten);

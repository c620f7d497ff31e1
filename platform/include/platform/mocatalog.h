// Message catalogs in the GNU .mo format: the toolkit's own translations, read from outside
// files, and small catalogs of our own handed to the toolkit's catalog loader.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// Original text to translation. A text with a context is keyed "context\x04text", as the
// format stores it; a plural entry keeps its first forms.
using MoEntries = std::map<std::string, std::string>;

// Larger catalogs than this are refused unread (the toolkit's own are some 100 KB).
constexpr std::size_t kMoCatalogMaxBytes = 16u << 20;

// Reads a catalog held in memory; false, with entries empty and why saying what is wrong, when
// it is damaged: every table and text is checked to lie inside the data before it is read.
bool ParseMoCatalog(const unsigned char* data, std::size_t size, MoEntries& entries, std::string* why = nullptr);
// The same from a file; false when it is missing, too large or damaged.
bool ReadMoCatalogFile(const std::string& path, MoEntries& entries, std::string* why = nullptr);
// A catalog of the entries in the format (little-endian, no hash table).
std::vector<unsigned char> WriteMoCatalog(const MoEntries& entries);

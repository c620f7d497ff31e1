// Paths built the system's way: a directory plus tails such as "\Config\Morvane.ini".
#pragma once

#include <string>

// Turns a system path into a real one: separators become "/", and every
// existing component is matched without regard to case.
std::string ResolvePath(const std::string& path);
// The folder of the running executable, without a trailing separator.
std::string ExecutableDirectory();
// The part of a path after its last "\" or "/".
std::string PathFileName(const std::string& path);

// Where the tests find the files of their build and of the checkout it was made from. The two
// folders are compiled into one generated unit of the build's own (morvane_build_paths), never
// into a test's units, so that a build of another checkout finds those in the compiler cache.
// Tests name them through macros the build defines, such as PROGRAM_DIR_BUILD.
#pragma once

namespace build_paths {

// <build folder>/<relative>, and <checkout>/<relative>; alive as long as the program.
const char* InBuild(const char* relative);
const char* InSource(const char* relative);

}  // namespace build_paths

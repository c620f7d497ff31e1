// Sees every fsync of the test process before it reaches the C library, so that a test can
// tell what was flushed to disk and what the files looked like at that moment.
#pragma once

#include <functional>
#include <string>

// Called with the path of each flushed file or folder; an empty function stops the spying.
void SetSyncSpy(std::function<void(const std::string& path)> spy);

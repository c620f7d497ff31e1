// The toolkit's own labels (OK, Cancel, Yes, No, Open, Save... on stock buttons, message
// boxes and file dialogs) in the program's language, from the toolkit's own translation
// catalog as its package installs it.
#pragma once

#include <string>

#include "platform/strings.h"

// The catalog the toolkit's package installs for Korean.
std::string ToolkitCatalogPath();

// Korean: the labels come from the catalog at catalogPath (ToolkitCatalogPath() when empty);
// true when it was read. A missing or damaged catalog leaves the toolkit's English labels.
// English: the toolkit's English labels again.
bool UseToolkitLabels(UiLanguage language, const std::string& catalogPath = std::string());

// Inside the workbook layer.
#pragma once

#include "platform/workbook.h"

namespace workbook {

// An old .xls through libfreexl.
std::unique_ptr<Workbook> OpenXlsFile(const std::string& path, std::string& error);

}  // namespace workbook

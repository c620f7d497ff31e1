// Scripts run by Debian's python3, whose openpyxl and xlwt (python3-openpyxl, python3-xlwt)
// serve the workbook tests as an independent reader and as a maker of old .xls files.
#pragma once

#include <cstdio>
#include <string>

// Runs the script with the arguments and returns what it printed, errors included. It is
// /usr/bin/python3 (with Debian's packages), not another python that may come first on the path.
inline std::string RunPython(const std::string& script, const std::string& args)
{
    const std::string command = "/usr/bin/python3 -c '" + script + "' " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "popen failed";
    std::string out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// Prints each sheet's title and, row by row, each cell that has a value: "B2 str 0012".
inline const char* kDumpWorkbookScript =
    "import sys, openpyxl\n"
    "b = openpyxl.load_workbook(sys.argv[1])\n"
    "for s in b.worksheets:\n"
    "    print(\"sheet\", s.title)\n"
    "    for row in s.iter_rows():\n"
    "        for c in row:\n"
    "            if c.value is not None:\n"
    "                print(c.coordinate, type(c.value).__name__, c.value)\n";

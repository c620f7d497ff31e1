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

// Writes a workbook whose first and last sheets are chart sheets (a bar chart of the worksheet's
// third column), with the worksheet "PLU" between them holding the rows given as JSON:
// argv[1] the path, argv[2] the rows.
inline const char* kChartSheetsAroundScript =
    "import sys, json, openpyxl\n"
    "from openpyxl.chart import BarChart, Reference\n"
    "b = openpyxl.Workbook(); s = b.active; s.title = \"PLU\"\n"
    "for r in json.loads(sys.argv[2]): s.append(r)\n"
    "for name, at in ((\"Chart\", 0), (\"Trend\", 2)):\n"
    "    chart = BarChart(); chart.add_data(Reference(s, min_col=3, min_row=1, max_row=s.max_row))\n"
    "    b.create_chartsheet(name, at).add_chart(chart)\n"
    "b.save(sys.argv[1])\n"
    "assert openpyxl.load_workbook(sys.argv[1]).sheetnames == [\"Chart\", \"PLU\", \"Trend\"]\n";

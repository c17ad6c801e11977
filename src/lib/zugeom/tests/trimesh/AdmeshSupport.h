// Runs the independent mesh checker admesh on an STL file and reads the
// numbers of its report.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

namespace geomtest
{

struct AdmeshReport
{
    int parts = -1;
    int degenerate = -1;
    int disconnected = -1;
    int edgesFixed = -1;
    int facetsAdded = -1;
    int reversed = -1;
    int backwards = -1;
    double volume = 0.0;
};

inline bool HaveAdmesh()
{
    return std::system("command -v admesh > /dev/null 2>&1") == 0;
}

// Runs admesh on the file and reads the numbers of its report.
inline bool RunAdmesh(const std::string &path, AdmeshReport *report)
{
    std::string command = "admesh '" + path + "' 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    if (pclose(pipe) != 0)
        return false;
    std::smatch m;
    auto number = [&](const char *pattern, double *out) {
        if (!std::regex_search(text, m, std::regex(pattern)))
            return false;
        *out = std::strtod(m[1].str().c_str(), nullptr);
        return true;
    };
    // Zero for the counts a short report lacks: they are copied out either way.
    double parts = 0, degenerate = 0, disconnected = 0, edgesFixed = 0, facetsAdded = 0, reversed = 0,
           backwards = 0;
    bool ok = number(R"(Number of parts\s*:\s*(\d+))", &parts) &&
              number(R"(Degenerate facets\s*:\s*(\d+))", &degenerate) &&
              number(R"(Total disconnected facets\s*:\s*(\d+))", &disconnected) &&
              number(R"(Edges fixed\s*:\s*(\d+))", &edgesFixed) &&
              number(R"(Facets added\s*:\s*(\d+))", &facetsAdded) &&
              number(R"(Facets reversed\s*:\s*(\d+))", &reversed) &&
              number(R"(Backwards edges\s*:\s*(\d+))", &backwards) &&
              number(R"(Volume\s*:\s*(-?[0-9.eE+-]+))", &report->volume);
    report->parts = static_cast<int>(parts);
    report->degenerate = static_cast<int>(degenerate);
    report->disconnected = static_cast<int>(disconnected);
    report->edgesFixed = static_cast<int>(edgesFixed);
    report->facetsAdded = static_cast<int>(facetsAdded);
    report->reversed = static_cast<int>(reversed);
    report->backwards = static_cast<int>(backwards);
    return ok;
}

} // namespace geomtest

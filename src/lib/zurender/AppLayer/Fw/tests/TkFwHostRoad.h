#pragma once
// What the tests that drive the test host on a private X display share:
// reading what the host printed, waiting for the screen point it printed
// for a part of its window, and running xdotool on the display.
#include "TkTestDisplay.h"
#include "TkTestRunProgram.h"

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

inline std::string TkFwHostRead(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The point "X Y" of the last line the host printed that starts with
// prefix and a space, waited for under a guard (the host prints it once
// its window is on the screen).
inline bool TkFwHostWaitForPoint(const std::string &path, const std::string &prefix, std::string *x,
                                 std::string *y)
{
    for (int i = 0; i < 1200; ++i) {
        std::istringstream lines(TkFwHostRead(path));
        std::string line;
        bool found = false;
        while (std::getline(lines, line)) {
            if (line.rfind(prefix + " ", 0) != 0)
                continue;
            std::istringstream words(line.substr(prefix.size()));
            found = static_cast<bool>(words >> *x >> *y);
        }
        if (found)
            return true;
        usleep(50000);
    }
    return false;
}

// Runs xdotool on the test display; its status.
inline int TkFwHostXdotool(const std::vector<std::string> &arguments, std::string *out = nullptr)
{
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return TkTestRunProgram(command, out, {{"DISPLAY", TkTestDisplay::GetName()}});
}

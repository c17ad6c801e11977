// TkTestCommandOutput: what a command prints on its standard output. Tests
// use it to ask outside tools (ImageMagick, file checkers) about what the
// code wrote; each command is built by the test from its own paths.
#pragma once

#include <cstdio>
#include <string>

// The whole standard output; "" when the command could not be started.
inline std::string TkTestCommandOutput(const std::string &command)
{
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

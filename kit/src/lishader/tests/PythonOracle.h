// Runs one of the tests' Python reimplementations (the system python, which
// has numpy and scipy): the input written to a file of a folder of its own,
// the script's answer lines read back; none when it cannot run.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> RunPythonOracle(const std::string &script, const std::string &input)
{
    char folder[] = "/tmp/shaderoracleXXXXXX";
    if (!mkdtemp(folder))
        return {};
    const std::string in = std::string(folder) + "/in.txt", out = std::string(folder) + "/out.txt";
    std::ofstream(in) << input;
    const std::string command =
        "/usr/bin/python3 " ZURTKIT_SOURCE_DIR "/src/lishader/tests/" + script + " < " + in + " > " + out;
    std::vector<std::string> lines;
    if (std::system(command.c_str()) == 0) {
        std::ifstream answers(out);
        for (std::string line; std::getline(answers, line);)
            lines.push_back(line);
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    return lines;
}

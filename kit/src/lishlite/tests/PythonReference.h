// The answers of one of the tests' python references: the samples go to
// the script on its standard input, its numbers come back in order; none
// when it cannot be run.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

inline std::vector<double> PythonReference(const std::string &script, const std::string &input)
{
    char folder[] = "/tmp/litereferenceXXXXXX";
    if (!mkdtemp(folder))
        return {};
    const std::string in = std::string(folder) + "/samples.txt", out = std::string(folder) + "/answers.txt";
    std::ofstream(in) << input;
    const std::string command =
        "/usr/bin/python3 " ZURTKIT_SOURCE_DIR "/src/lishlite/tests/" + script + " < " + in + " > " + out;
    std::vector<double> answers;
    if (std::system(command.c_str()) == 0) {
        std::ifstream file(out);
        for (double v; file >> v;)
            answers.push_back(v);
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    return answers;
}

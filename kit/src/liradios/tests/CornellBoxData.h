// The quadrilaterals of each surface of the Cornell box's published data
// (tests/data/cornell-box.txt), in metres, by surface name.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Reads the text line by line, keeps the name from the last "surface" line and files each
// following row of twelve numbers under it as four corners, dividing by 1000. A missing file or a
// short row is a non-fatal test failure, so a map still comes back.
inline std::map<std::string, std::vector<std::array<std::array<double, 3>, 4>>> CornellSurfaces()
{
    std::map<std::string, std::vector<std::array<std::array<double, 3>, 4>>> out;
    std::ifstream in(std::string(ZURTKIT_SOURCE_DIR) + "/src/liradios/tests/data/cornell-box.txt");
    EXPECT_TRUE(in.good());
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "surface") {
            words >> current;
            continue;
        }
        // The first such line ends the reading, so surfaces after it would be lost.
        if (first == "reflectance")
            break;
        // A row before the first surface name has no key to go under.
        if (current.empty() || first == "emission")
            continue;
        std::istringstream values(line);
        std::array<std::array<double, 3>, 4> quad{};
        for (auto &corner : quad)
            for (double &c : corner) {
                values >> c;
                c /= 1000.0;
            }
        EXPECT_FALSE(values.fail()) << line;
        out[current].push_back(quad);
    }
    return out;
}

// The seeds of one of the module's fuzz targets, as its seed tests replay
// them: the files of fuzz/corpus/<target> in name order, and a file's bytes.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> FuzzSeedFiles(const std::string &target)
{
    const std::string folder = std::string(ZURENDER_FUZZ_CORPUS_DIR) + "/" + target;
    std::vector<std::string> out;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.')
                out.push_back(folder + "/" + entry->d_name);
        closedir(dir);
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline std::string FuzzSeedContents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

#pragma once
// A private folder for a test's files, made exclusively under $TMPDIR (or
// /tmp) and emptied of the files handed out by Path when the test ends, so a
// test run as root touches only what it made.

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

class ScratchFolder
{
protected:
    // True when the folder "<prefix>-XXXXXX" was made.
    bool MakeScratch(const char *prefix)
    {
        const char *tmp = std::getenv("TMPDIR");
        m_dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
        return mkdtemp(m_dir.data()) != nullptr;
    }
    // Removes the files handed out and the folder.
    void RemoveScratch()
    {
        for (const std::string &file : m_files)
            unlink(file.c_str());
        m_files.clear();
        rmdir(m_dir.c_str());
    }
    // A path in the folder, removed with it.
    std::string Path(const std::string &name)
    {
        m_files.push_back(m_dir + "/" + name);
        return m_files.back();
    }

    std::string m_dir;
    std::vector<std::string> m_files;
};

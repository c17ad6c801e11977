#pragma once
// LcUSysDirHandle: a folder listing. "." and ".." and entries that do not
// exist (dangling links) are left out. The current entry is one record that
// Next overwrites; OpenFile hands it out with its count raised.

#include <dirent.h>
#include <string>

class LcUSysFileHandle;

class LcUSysDirHandle
{
public:
    // Whether an entry is current.
    int IsValid() const { return m_current != nullptr; }
    // The current entry, to be closed with LcUSysFile::CloseFile; null when none.
    LcUSysFileHandle *OpenFile();
    // Moves to the next entry; past the last one the handle becomes invalid.
    void Next();

private:
    friend class LcUSysFile;

    LcUSysDirHandle() = default;
    // Reads entries until one is accepted (stored in the current record) or the
    // listing ends (record dropped).
    void Advance();

    DIR *m_dir = nullptr;
    LcUSysFileHandle *m_current = nullptr;
    std::string m_folder;      // the folder, UTF-8, for the system calls
    std::u16string m_wide_dir; // the folder as the caller named it
};

#pragma once
// LcUResourceSectionHandle: a walk over the files of one data sub-folder
// across the selected search folders, made by LcUResource::OpenSection and
// freed by LcUResource::CloseSection. A name already returned from an earlier
// folder is skipped.

#include "container/LcUWideStrVoidPtrDict.h"
#include "string/LcUWideString.h"

class LcUSysDirHandle;
class LcUWideStringBuffer;

class LcUResourceSectionHandle
{
public:
    ~LcUResourceSectionHandle();
    LcUResourceSectionHandle(const LcUResourceSectionHandle &) = delete;
    LcUResourceSectionHandle &operator=(const LcUResourceSectionHandle &) = delete;

    // Whether a file is current.
    int IsValid() const { return !m_name.IsNull(); }
    // The current file's name; null past the end.
    void GetNameW(LcUWideStringBuffer *out) const;
    // Its full path (logged); null past the end.
    void GetFullNameW(LcUWideStringBuffer *out) const;
    void Next();

private:
    friend class LcUResource;
    LcUResourceSectionHandle(const unsigned short *sub, unsigned mask);

    // Makes the next file not yet returned current, opening later folders as
    // needed; past the last one nothing is current.
    void Advance();

    int m_index = -1;
    LcUSysDirHandle *m_dir = nullptr;
    LcUWideString m_name; // the current file's name and full path (null past the end)
    LcUWideString m_full;
    LcUWideString m_sub;
    unsigned m_mask = 0;
    LcUWideStrVoidPtrDict m_seen;
};

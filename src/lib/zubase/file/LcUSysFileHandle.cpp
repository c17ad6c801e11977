// One directory entry: its name, folder, size and time.

#include "file/LcUSysFileHandle.h"

#include "file/LcUSysFile.h"
#include "platform/LcUSysFilePosix.h"
#include "string/LcUWideStringBuffer.h"

// Keeps one directory entry under a reference count that starts at 1 and deletes the record when
// it reaches zero, so a record must come from new. Names stay in UTF-8 and are converted on each
// request.
void LcUSysFileHandle::Release()
{
    if (--m_count <= 0)
        delete this;
}

void LcUSysFileHandle::GetNameW(LcUWideStringBuffer *out) const
{
    LcUSysFilePosix::FromNative(m_name.c_str(), out);
}

void LcUSysFileHandle::GetFullNameW(LcUWideStringBuffer *out) const
{
    std::u16string name;
    LcUSysFilePosix::FromNative(m_name.c_str(), &name);
    LcUSysFile::PushPathW(m_dir.GetString(), reinterpret_cast<const unsigned short *>(name.c_str()), out);
}

// A file of exactly 0xFFFFFFFF bytes gives the same answer as a larger one; GetFileSize64 tells
// them apart.
unsigned int LcUSysFileHandle::GetFileSize() const
{
    return m_size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned int>(m_size);
}

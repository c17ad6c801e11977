// The walk over one data sub-folder across the search folders.

#include "resource/LcUResourceSectionHandle.h"

#include "error/LcUError.h"
#include "file/LcUSysDirHandle.h"
#include "file/LcUSysFile.h"
#include "file/LcUSysFileHandle.h"
#include "platform/LcUSysFilePosix.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"

LcUResourceSectionHandle::LcUResourceSectionHandle(const unsigned short *sub, unsigned mask)
    : m_sub(sub), m_mask(mask)
{}

LcUResourceSectionHandle::~LcUResourceSectionHandle()
{
    if (m_dir)
        LcUSysFile::CloseDir(m_dir);
}

void LcUResourceSectionHandle::GetNameW(LcUWideStringBuffer *out) const
{
    if (out)
        out->SetString(m_name.GetString());
}

void LcUResourceSectionHandle::GetFullNameW(LcUWideStringBuffer *out) const
{
    if (!out)
        return;
    out->SetString(m_full.GetString());
    if (m_full.GetString())
        LcUError::Log("LcUResourceSectionHandle: found %s\n",
                      LcUSysFilePosix::ToNative(m_full.GetString()).c_str());
}

void LcUResourceSectionHandle::Next()
{
    if (IsValid())
        Advance();
}

void LcUResourceSectionHandle::Advance()
{
    m_name.SetString(nullptr);
    m_full.SetString(nullptr);
    for (;;) {
        if (m_dir) {
            // The handle's first entry is current when the folder is opened; later
            // entries come with Next.
            while (m_dir->IsValid()) {
                LcUSysFileHandle *file = m_dir->OpenFile();
                LcUWideStringBuffer name, full;
                int isDir = 1;
                if (file) {
                    file->GetNameW(&name);
                    file->GetFullNameW(&full);
                    isDir = file->IsDirectory();
                    LcUSysFile::CloseFile(file);
                }
                m_dir->Next();
                if (isDir || name.IsNull() || m_seen.Find(name.GetString()))
                    continue;
                m_seen.Enter(name.GetString(), nullptr);
                m_name.SetString(name.GetString());
                m_full.SetString(full.GetString());
                if (m_index >= LcUResource::eSearchUserInherit)
                    LcUResource::CopyInherited(m_index, m_sub, m_name, m_full);
                return;
            }
            LcUSysFile::CloseDir(m_dir);
            m_dir = nullptr;
        }
        if (++m_index >= LcUResource::eSearchCount) {
            m_index = LcUResource::eSearchCount;
            return;
        }
        const unsigned short *root = LcUResource::GetDataSearchDir(m_index);
        if (!(m_mask & (1u << m_index)) || LcUWideString::IsEmpty(root))
            continue;
        LcUWideStringBuffer folder;
        LcUSysFile::PushPathW(root, m_sub, &folder);
        m_dir = LcUSysFile::OpenDirW(folder);
    }
}

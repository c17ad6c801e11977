/*
 * Loaded objects sit in a table indexed by id minus one, and a read is answered from it when the
 * entry is filled. Otherwise memory is paged out first and the subclass's IRead does the loading.
 */
#include "paging/LcUPageFile.h"

#include "paging/LcUPageOutProgress.h"

LcUPageFile::~LcUPageFile() = default;

void LcUPageFile::Unref()
{
    if (--m_ref_count <= 0)
        delete this;
}

int LcUPageFile::SetCacheSize(unsigned n)
{
    // The table counts in int, so a larger n would turn negative in the cast.
    if (n > 0x7FFFFFFFu)
        return 0;
    // New entries are zero-filled, that is null.
    return m_cache.SetSize(static_cast<int>(n));
}

unsigned LcUPageFile::IWrite(void *)
{
    return 0;
}

void LcUPageFile::SetCache(unsigned id, void *object)
{
    if (id == 0)
        return;
    if (id > GetCacheSize()) {
        // Ids usually grow one by one: reserve geometrically so that filling
        // the cache in order does not copy it every time.
        if (id > 0x7FFFFFFFu)
            return;
        int wanted = static_cast<int>(id);
        if (wanted > m_cache.Capacity()) {
            // With a capacity of 8, id 9 reserves 16 entries; if that fails, exactly 9 are tried
            // before giving up.
            int doubled = m_cache.Capacity() < 0x3FFFFFFF ? 2 * m_cache.Capacity() : 0x7FFFFFFF;
            if (!m_cache.Reserve(doubled > wanted ? doubled : wanted) && !m_cache.Reserve(wanted))
                return;
        }
        if (!SetCacheSize(id))
            return;
    }
    void *old = m_cache[static_cast<int>(id - 1)];
    m_cache[static_cast<int>(id - 1)] = object;
    // Sent after the slot is emptied, so a subclass that looks the id up from its hint finds null.
    if (old && !object)
        ReadStatusHint(id, -1);
}

void *LcUPageFile::GetCache(unsigned id) const
{
    if (id == 0 || id > GetCacheSize())
        return nullptr;
    return m_cache[static_cast<int>(id - 1)];
}

void *LcUPageFile::Read(unsigned id, Type type, Status *status, LcUPage::Action action,
                        LcUPageOutProgress *progress)
{
    if (void *cached = GetCache(id)) {
        if (status)
            *status = 0;
        return cached;
    }
    if (action != LcUPage::eACTION_NO_PAGE_OUT)
        LcUPage::PageOut(0, action, progress);
    return IRead(id, type, status);
}

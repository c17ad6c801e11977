// The geometry page file's shared cache: one count held on each cached
// geometry, given back when it leaves the cache or the file goes.
#include "paged/ZuglGeomPageFile.h"

#include "geometry/ZuglGeometry.h"

// Keeps one count on each geometry held in the base class's cache slots and tallies the filled
// slots in m_cached_count, so slots have to be changed through SetCache here. A caller such as
// ZuglGeomRef::RequestGeometry tries GetCache, then ReadGeom, and stores the result with SetCache.
// The stored-form and deferred-write methods are defaults that answer "not known" or "not taken"
// until a subclass overrides them.
ZuglGeomPageFile::~ZuglGeomPageFile()
{
    if (m_cached_count != 0) {
        // Ids run from 1 to the cache size inclusive, since 0 means no page.
        for (unsigned id = 1, n = GetCacheSize(); id <= n; ++id) {
            ZuglGeometry *geometry = GetCache(id);
            if (geometry)
                geometry->Unref();
        }
        m_cached_count = 0;
    }
}

void ZuglGeomPageFile::AddScratchGeometry(ZuglGeomRef *) {}

int ZuglGeomPageFile::ReadStoredForm(unsigned, std::vector<unsigned char> *form)
{
    form->clear();
    return 0;
}

std::uint64_t ZuglGeomPageFile::GetStoredFormLength(unsigned)
{
    return 0;
}

int ZuglGeomPageFile::IsSameRawStoredForm(unsigned, ZuglGeomPageFile *, unsigned)
{
    return 0;
}

void ZuglGeomPageFile::AreSameRawStoredForms(const std::vector<PagePair> &pairs,
                                             std::vector<unsigned char> *same)
{
    same->resize(pairs.size());
    // The call is virtual, so a subclass that overrides only the single-pair test is answered for
    // here too.
    for (std::size_t i = 0; i < pairs.size(); ++i)
        (*same)[i] = (unsigned char)IsSameRawStoredForm(pairs[i].id, pairs[i].other, pairs[i].other_id);
}

void ZuglGeomPageFile::StartSameRawStoredForms(const std::vector<PagePair> &pairs,
                                               std::vector<unsigned char> *known)
{
    // The answers are only 0 or 1 unless overridden, so no pair is left pending as 2.
    AreSameRawStoredForms(pairs, known);
}

void ZuglGeomPageFile::StartStoredFormCompares(const std::vector<PagePair> &) {}

int ZuglGeomPageFile::ComparedStoredForms(unsigned, ZuglGeomPageFile *, unsigned)
{
    return -1;
}

void ZuglGeomPageFile::ExpectStoredFormReads(const std::vector<unsigned> &) {}

ZuglGeometry *ZuglGeomPageFile::ReadGeom(unsigned id, Type type, Status *status, LcUPage::Action action,
                                         LcUPageOutProgress *progress)
{
    return static_cast<ZuglGeometry *>(Read(id, type, status, action, progress));
}

unsigned ZuglGeomPageFile::WriteGeom(ZuglGeometry *geometry)
{
    return Write(geometry);
}

int ZuglGeomPageFile::CanWriteLater()
{
    return 0;
}

unsigned ZuglGeomPageFile::WriteGeomLater(ZuglGeometry *)
{
    return 0;
}

ZuglGeometry *ZuglGeomPageFile::GetCache(unsigned id) const
{
    return static_cast<ZuglGeometry *>(LcUPageFile::GetCache(id));
}

void ZuglGeomPageFile::SetCache(unsigned id, ZuglGeometry *geometry)
{
    ZuglGeometry *old = GetCache(id);
    // Storing the same pointer again must not take a second count.
    if (id == 0 || old == geometry)
        return;
    if (geometry) {
        geometry->Ref();
        ++m_cached_count;
    }
    LcUPageFile::SetCache(id, geometry);
    // Released last, when the slot no longer names it, because Unref may delete it. Replacing one
    // geometry by another leaves the tally unchanged: plus 1, then minus 1.
    if (old) {
        --m_cached_count;
        old->Unref();
    }
}

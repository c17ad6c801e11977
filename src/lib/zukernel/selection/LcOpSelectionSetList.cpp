/*
 * Sorts, names, invalidates and stores the selection sets of one list, handing the work on each
 * set's content to that content. Both binary reads go through ReadSets, which replaces what the
 * list holds, whereas reading XML appends to it. XML children arrive through newsetCallback, which
 * sees only the list pointer, so the count of skipped sets travels back to SerialiseXML in a
 * thread-local variable. A set built while reading belongs to the reader until PushBackOwn accepts
 * it.
 */
#include "selection/LcOpSelectionSetList.h"

#include <algorithm>
#include <vector>

#include "container/LcUWideTempStrVoidPtrDict.h"
#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"
#include "xml/LcUXMLStream.h"

namespace
{

// Room reserved up front for a count read from a document.
constexpr int kMaxReserve = 128;

constexpr LcUWideLiteral kSetsElement(u"selectionsets");
// Has to match the element LcOpSelectionSet::SerialiseXML opens, or newsetCallback would reject
// the sets this list wrote.
constexpr LcUWideLiteral kSetElement(u"selectionset");

// Sets skipped over the limit by the read under way on this thread, so that
// the read posts one warning for them rather than one each.
thread_local int t_skipped = 0;

// Whether a set has an XML form: a search over the whole model.
int IsWrittenToXML(const LcOpSelectionSet &set)
{
    // The find spec is consulted only once the content is known to be a search.
    return set.m_content.IsImplicit() &&
           set.m_content.GetImplicitFindSpec().GetSearchMode() == LcOpFindSpec::eALL;
}

template <class ReadOne>
void ReadSets(LcOpSelectionSetList *list, LcUReadStream *stream, ReadOne readOne)
{
    // Clearing comes before the count is read, so a zero or negative count or a stream error
    // leaves an empty list.
    list->Clear();
    int n = stream->ReadInt32();
    if (n <= 0 || stream->IsError())
        return;
    // The count comes from the document and may be far too large, so it buys little memory up
    // front: 1000000 reserves room for 128, and the list grows as sets are really read.
    list->Reserve(n < kMaxReserve ? n : kMaxReserve);
    // The error test runs before each set, so the set during which an error arises is still added
    // and the next one is not begun.
    for (int i = 0; i < n && !stream->IsError(); ++i) {
        LcOpSelectionSet *set = new LcOpSelectionSet();
        readOne(set);
        if (!list->PushBackOwn(set))
            delete set;
    }
}

} // namespace

void LcOpSelectionSetList::Sort(SortBy by, int ascending)
{
    if (by != eSORT_NAME && by != eSORT_TIME && by != eSORT_AUTHOR)
        return;
    // Sorting works on a copy of the pointers. Writing them back puts the same pointers in the
    // same number of slots, so each set keeps exactly one owner.
    std::vector<LcOpSelectionSet *> sets(Begin(), End());
    auto compare = [by](const LcOpSelectionSet *a, const LcOpSelectionSet *b) {
        // Compared rather than subtracted, because the difference of two 64-bit times need not fit
        // the int result.
        if (by == eSORT_TIME)
            return a->m_time < b->m_time ? -1 : a->m_time > b->m_time ? 1 : 0;
        if (by == eSORT_NAME)
            return LcUWideString::Stricmp(a->m_name, b->m_name);
        return LcUWideString::Stricmp(a->m_author, b->m_author);
    };
    std::stable_sort(sets.begin(), sets.end(), [&](const LcOpSelectionSet *a, const LcOpSelectionSet *b) {
        int c = compare(a, b);
        // Descending swaps the test instead of reversing the result, so equal keys keep their
        // order both ways: b, A, a by name gives A, a, b ascending and b, A, a descending.
        return ascending ? c < 0 : c > 0;
    });
    for (int i = 0; i < Size(); ++i)
        Begin()[i] = sets[(size_t)i];
}

int LcOpSelectionSetList::MakeUniqueName(LcUWideStringBuffer *out, const unsigned short *base,
                                         const unsigned short *format) const
{
    // Built afresh on each call and reserves nothing, so two calls without adding a set in between
    // can return the same name.
    LcUWideTempStrVoidPtrDict names;
    for (int i = 0; i < Size(); ++i)
        names.Enter((*this)[i]->m_name, (*this)[i]);
    return names.MakeUniqueName(out, base, format);
}

void LcOpSelectionSetList::UpdateModel(LcOpModelAction *action)
{
    for (int i = 0; i < Size(); ++i)
        (*this)[i]->m_content.UpdateModel(action);
}

void LcOpSelectionSetList::InvalidateCache() const
{
    for (int i = 0; i < Size(); ++i)
        (*this)[i]->m_content.InvalidateCache();
}

void LcOpSelectionSetList::InvalidateCache(LcOpState *state, const LcOpStateEvent *event,
                                           LcOpPluginEnum::Access access) const
{
    // Each content judges for itself whether the event concerns it; the others keep their caches.
    for (int i = 0; i < Size(); ++i)
        if ((*this)[i]->m_content.IsNotifyEventInvalidate(state, event, access))
            (*this)[i]->m_content.InvalidateCache();
}

void LcOpSelectionSetList::InvalidateCache(LcOpState *state, const LcOpElementClass *elementClass,
                                           unsigned parts, LcOpPluginEnum::Access access) const
{
    for (int i = 0; i < Size(); ++i)
        if ((*this)[i]->m_content.IsNotifyElementInvalidate(state, elementClass, parts, access))
            (*this)[i]->m_content.InvalidateCache();
}

void LcOpSelectionSetList::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteInt32(Size());
    for (int i = 0; i < Size(); ++i)
        (*this)[i]->WriteContents(stream);
}

void LcOpSelectionSetList::ReadContents(LcUReadStream *stream, unsigned version)
{
    ReadSets(this, stream, [&](LcOpSelectionSet *set) { set->ReadContents(stream, version); });
}

void LcOpSelectionSetList::SerialiseXML(LcUXMLStream *stream)
{
    stream->BeginElement(kSetsElement);
    if (stream->IsWriting()) {
        for (int i = 0; i < Size(); ++i)
            if ((*this)[i] && IsWrittenToXML(*(*this)[i]))
                (*this)[i]->SerialiseXML(stream);
    } else {
        // Saving the outer count lets a list read inside another on the same thread report its own
        // skips without disturbing the outer total.
        int outer = t_skipped;
        t_skipped = 0;
        stream->ChildElements(newsetCallback, this);
        if (t_skipped > 0)
            LcUError::Post(LcUError::eWARNING, LcOpSelectionSet::GetComponent(),
                           "Too many selection sets in one list: %d skipped", t_skipped);
        t_skipped = outer;
    }
    stream->EndElement();
}

// The cast from void is unchecked, so the pointer registered with this handler has to be an
// LcOpSelectionSetList.
void LcOpSelectionSetList::elementCallback(LcUXMLStream *stream, const unsigned short *, void *list)
{
    static_cast<LcOpSelectionSetList *>(list)->SerialiseXML(stream);
}

void LcOpSelectionSetList::newsetCallback(LcUXMLStream *stream, const unsigned short *name, void *data)
{
    LcOpSelectionSetList *list = static_cast<LcOpSelectionSetList *>(data);
    if (!LcUWideString::Equal(name, kSetElement)) {
        LcUError::Post(LcUError::eWARNING, LcOpSelectionSet::GetComponent(),
                       "Invalid selection set type found");
        return;
    }
    // Sets held before the read count towards the limit. An empty list offered 65540 sets keeps
    // 65536 and reports 4 skipped; one already holding 65530 takes 6 more. Children with another
    // name were turned away above and are not counted.
    if (list->Size() >= kMaxXMLSets) {
        ++t_skipped;
        return;
    }
    LcOpSelectionSet *set = new LcOpSelectionSet();
    set->SerialiseXML(stream);
    if (!list->PushBackOwn(set))
        delete set;
}

// Has to run before WriteContentsTK3 with the same map, so that the paths are already entered when
// the sets are written.
void LcOpSelectionSetList::AddWritePathTK3(LcOaPathMap *map, LcUWriteStream *stream, LcOpState *state) const
{
    for (int i = 0; i < Size(); ++i)
        (*this)[i]->m_content.AddWritePathTK3(map, stream, state);
}

void LcOpSelectionSetList::WriteContentsTK3(LcUWriteStream *stream, int useRedundantBits,
                                            const LcOaPathMap *map) const
{
    stream->WriteInt32(Size());
    for (int i = 0; i < Size(); ++i)
        (*this)[i]->WriteContentsTK3(stream, useRedundantBits, map);
}

void LcOpSelectionSetList::ReadContentsTK3(LcUReadStream *stream, LcOaPartition *partition, unsigned version,
                                           const LcOaPathMap *map)
{
    ReadSets(this, stream,
             [&](LcOpSelectionSet *set) { set->ReadContentsTK3(stream, partition, version, map); });
}

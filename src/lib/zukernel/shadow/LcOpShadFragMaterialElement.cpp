/*
 * Finds the fragments that show an appearance other than the model's, and puts such overrides
 * back. Capture walks the partition's fragment paths, compares what each shows with the appearance
 * ModelAppearances builds from its material attributes, and groups the differing paths in a
 * MaterialCopy. Apply runs DoReset over the whole partition and then DoOverride for each record.
 * Reading and writing without an item pass through a temporary MaterialCopy and these same two
 * methods. The public static operations return without a state, while Apply hands a null one to
 * the private operations.
 */
#include "shadow/LcOpShadFragMaterialElement.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "action/LcOpModelAction.h"
#include "attribute/LcOaMaterial.h"
#include "element/LcOpElementCopy.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "fragment/LcOaFragment.h"
#include "appearance/ZuglAppearance.h"
#include "node/ZuglNode.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaPathLinkMap.h"
#include "path/LcOaPathLinkSet.h"
#include "path/LcOaTempPath.h"
#include "pathset/LcOaPathSet.h"
#include "pathset/LcOaPathSetIt.h"
#include "scene/LcOaNode.h"
#include "shape/LcOaCoreShape.h"
#include "graph/LcOaGraphFragData.h"
#include "shadow/LcOpShadowSupport.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// The number an item record gives a fragment that shows no appearance of
// its own (the one an undo token gives a null node).
constexpr unsigned kNoAppearance = 0xFFFFFFFFu;

// Makes the fragment show appearance. A null appearance is what a load
// gives an item whose model has no material for it: the fragment then
// holds none and is drawn as such an item is, so that an appearance given
// to it later can be taken away again. A shape that keeps an appearance of
// its own is left as it is.
void ShowAppearance(LcOaFragment *fragment, ZuglAppearance *appearance)
{
    if (appearance) {
        fragment->UpdateAppearance(appearance);
        return;
    }
    // Only an LcOaCoreShape can have its appearance taken away here; a fragment of another kind
    // keeps what it shows.
    auto *shape = dynamic_cast<LcOaCoreShape *>(fragment);
    if (!shape || !shape->Appearance() || (shape->GetShapeFlags() & LcOaGraphFragData::kShapeOwnAppearance))
        return;
    shape->SetAppearance(nullptr);
    // Clears the transparent bit alone; the mask keeps the shape's other flags.
    shape->SetShapeFlags(shape->GetShapeFlags() & ~unsigned(LcOaFragment::eTRANSPARENT));
}

// The appearance each distinct list of material attributes makes, so that
// every item with the same materials shares one appearance object. Holds a
// reference on each.
class ModelAppearances
{
public:
    ModelAppearances() = default;
    // A copied cache would release the same references a second time in its destructor.
    ModelAppearances(const ModelAppearances &) = delete;
    ModelAppearances &operator=(const ModelAppearances &) = delete;
    ~ModelAppearances()
    {
        // An entry may be null, because For also stores the answer for a path that the model gives
        // no appearance.
        for (auto &entry : m_cache)
            if (entry.second)
                entry.second->Unref();
    }

    // The model's appearance for the fragment path, given the one it shows
    // now: the shown one itself when the model's equals it. Null when the
    // model gives the path no appearance.
    ZuglAppearance *For(const LcOaFragPath *path, ZuglAppearance *current)
    {
        // Attributes are gathered over the full path, from index 0 to its length, so materials set
        // above the item count too.
        LcOaTempPath full;
        path->MakePath(&full);
        std::vector<LcOaAttribute *> attributes;
        full.AccumAppAttribsBetween(&attributes, 0, full.GetLength());
        // The key compares attribute pointers in order. Two items share an entry when they meet
        // the same attribute objects in the same sequence; equal materials held in different
        // objects make separate entries.
        auto found = m_cache.find(attributes);
        if (found != m_cache.end())
            return found->second;
        // The cache keeps one reference to the result and callers receive a borrowed pointer,
        // which holds at least as long as this object lives.
        ZuglAppearance *made = LcOaMaterial::MakeAppearance(attributes);
        if (made)
            made->Ref();
        // Handing back the shown object when it equals the built one lets DoReset detect an
        // unchanged item by comparing pointers. current is referenced before made is released
        // because both may be the same object: the count then goes up by two and down by one,
        // which leaves the cache its single reference.
        if (made && current && (made == current || made->Equals(current))) {
            current->Ref();
            made->Unref();
            made = current;
        }
        m_cache.emplace(std::move(attributes), made);
        return made;
    }

private:
    std::map<std::vector<LcOaAttribute *>, ZuglAppearance *> m_cache;
};

// Appearances, each with the items that show it.
class MaterialCopy : public LcOpElementCopy
{
public:
    explicit MaterialCopy(const LcOpElementClass *c) : LcOpElementCopy(c) {}
    ~MaterialCopy() override { Clear(); }

    void WriteContents(LcOpElementWriteContext *context) const override;
    void ReadContents(LcOpElementReadContext *context) override;
    void UpdateModel(LcOpModelAction *action) override;

    // Takes a reference on appearance.
    void Add(ZuglAppearance *appearance, LcUConstPtrVector<LcOaPathLink> *paths)
    {
        // The record's own reference, given back by RemoveAt or Clear; the caller keeps its own.
        appearance->Ref();
        m_appearances.push_back(appearance);
        m_paths.emplace_back();
        // Swapping avoids copying the links and leaves the caller's list empty.
        m_paths.back().Swap(*paths);
    }
    void RemoveAt(int i)
    {
        // Both vectors lose the same index, otherwise the later appearances would pair with the
        // wrong paths.
        m_appearances[(size_t)i]->Unref();
        m_appearances.erase(m_appearances.begin() + i);
        m_paths.erase(m_paths.begin() + i);
    }
    void Clear()
    {
        for (ZuglAppearance *appearance : m_appearances)
            appearance->Unref();
        m_appearances.clear();
        m_paths.clear();
    }

    // Parallel vectors: m_paths[i] lists the items that show m_appearances[i]. Each pointer here
    // carries one reference.
    std::vector<ZuglAppearance *> m_appearances;
    std::vector<LcUConstPtrVector<LcOaPathLink>> m_paths;
};

void MaterialCopy::WriteContents(LcOpElementWriteContext *context) const
{
    LcUWriteStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    stream->WriteInt32((int)m_appearances.size());
    const bool old = LcOpShadowSupport::IsOldLayout(stream);
    LcOaPathLinkMap *map = context->GetPathLinkMap();
    // Outside the old layout, paths are written through the context's link map, so records without
    // a map are an error. An empty copy needs none: its count of 0 is already the whole record.
    if (!old && !map && !m_appearances.empty()) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    for (size_t i = 0; i < m_appearances.size() && !stream->IsError(); ++i) {
        ZuglNode::Write(stream, m_appearances[i]);
        if (!old) {
            map->WritePathLinks(stream, m_paths[i]);
            continue;
        }
        // The old layout has no link map: the links go into a path set, written in implicit form
        // with the redundant bits that the stream's version calls for.
        LcOaPathSet set;
        for (int k = 0; k < m_paths[i].Size(); ++k)
            set.Add(m_paths[i][k], 0);
        set.WriteContentsImplicit(stream, LcOaBasePath::RedundantBitsForVersion(stream));
    }
}

void MaterialCopy::ReadContents(LcOpElementReadContext *context)
{
    // Earlier records go first, even when there is no stream, so the copy ends up with nothing but
    // what this call read.
    Clear();
    LcUReadStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    int count = stream->ReadInt32();
    // A count of zero or less ends the read with an empty copy and sets no error.
    if (count < 1 || stream->IsError())
        return;
    const bool old = LcOpShadowSupport::IsOldLayout(stream);
    LcOaPathLinkMap *map = context->GetPathLinkMap();
    LcOaPartition *partition = LcOpShadowSupport::ContextPartition(context);
    // With at least one record to come, each layout needs its own way to resolve paths: the link
    // map, or for the old layout the partition that the path set is read against.
    if ((!old && !map) || (old && !partition)) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    // The count comes from the stream, so it only bounds the reservation. A count of 10000
    // reserves 4096 entries, and the loop still reads all 10000 if the stream holds them, with the
    // vector growing as needed.
    m_appearances.reserve((size_t)(count < LcOpShadFragMaterialElement::kMaxReserve
                                       ? count
                                       : LcOpShadFragMaterialElement::kMaxReserve));
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        // A node of another kind is released by the checked read.
        ZuglNode *node = ZuglNode::ReadChecked(stream, ZuglAppearance::GetClassType());
        if (!node) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return;
        }
        // Held while the paths are read, which may release what the
        // stream holds.
        node->Ref();
        LcUConstPtrVector<LcOaPathLink> paths;
        if (!old) {
            map->ReadPathLinks(stream, &paths, LcOaBasePath::ImplicitReadRejectAmbiguous);
        } else {
            LcOaPathSet set;
            set.ReadContentsImplicit(partition, stream, LcOaBasePath::ImplicitReadRejectAmbiguous);
            // Entries for which no link is found are left out, so a record may keep fewer paths
            // than were stored, or none.
            for (LcOaPathSetIt it = set.Begin(); it.IsValid(); ++it)
                if (const LcOaPathLink *link = it->FindLink())
                    paths.PushBack(link);
        }
        // A record whose paths failed to read is dropped while the earlier ones stay. Add takes
        // its own reference, so the one held during the read is released in either case.
        if (!stream->IsError())
            Add(static_cast<ZuglAppearance *>(node), &paths);
        node->Unref();
    }
}

void MaterialCopy::UpdateModel(LcOpModelAction *action)
{
    if (!action)
        return;
    // Goes from the back so that RemoveAt does not shift the records still to be visited. A record
    // whose list is empty is removed only when validating; under other actions it stays.
    for (int i = (int)m_appearances.size() - 1; i >= 0; --i) {
        action->Apply(&m_paths[(size_t)i]);
        if (action->GetType() == LcOpModelAction::eVALIDATE && m_paths[(size_t)i].Empty())
            RemoveAt(i);
    }
}

} // namespace

const unsigned short *LcOpShadFragMaterialElement::ClassUserName()
{
    return LcOpShadowSupport::EmptyUserName();
}

void LcOpShadFragMaterialElement::DoOverride(LcOpState *state, const LcOaPathLink *path,
                                             ZuglAppearance *appearance)
{
    LcOpShadowSupport::ForEachFragment(state, path, ePART_FRAG_MATERIAL, nullptr,
                                       [&](LcOaFragment *f) { f->UpdateAppearance(appearance); });
}

void LcOpShadFragMaterialElement::DoOverride(LcOpState *state, const LcUConstPtrVector<LcOaPathLink> &paths,
                                             ZuglAppearance *appearance)
{
    // One edit bracket spans the whole list, since the single-path overload opens none itself.
    LcOpShadowEditBracket edit(state);
    for (int i = 0; i < paths.Size(); ++i)
        DoOverride(state, paths[i], appearance);
}

void LcOpShadFragMaterialElement::DoReset(LcOpState *state, const LcUConstPtrVector<LcOaPathLink> &paths)
{
    LcOpShadowEditBracket edit(state);
    // Shared by all paths of the call, so items with the same attributes get the same object. It
    // also holds its references until the last fragment has been set.
    ModelAppearances model;
    for (int p = 0; p < paths.Size(); ++p) {
        const LcOaPathLink *path = paths[p];
        if (!path)
            continue;
        for (LcOaPathLink::ImplicitFragPathIt it = path->GetImplicitFragPathBegin(); it.IsValid(); ++it) {
            if (it->GetNumFragments() < 1)
                continue;
            // The first fragment speaks for the whole path: its appearance decides whether
            // anything changes, and if so every fragment of the path is given the target.
            LcOaFragment *first = static_cast<LcOaFragment *>(it->GetFragment(0));
            ZuglAppearance *current = first ? first->Appearance() : nullptr;
            // A null target is an item the model gives no material: it goes
            // back to showing no appearance of its own.
            ZuglAppearance *target = model.For(it.Current(), current);
            // This compares pointers, not contents. An item showing a different object that equals
            // the cached one is still switched to the shared object.
            if (target == current)
                continue;
            for (int i = 0; i < it->GetNumFragments(); ++i) {
                LcOaFragment *fragment = static_cast<LcOaFragment *>(it->GetFragment(i));
                if (!fragment)
                    continue;
                // Without a state, as when called from Apply, the fragment is changed directly
                // with no lock.
                if (!state) {
                    ShowAppearance(fragment, target);
                    continue;
                }
                // The lock is taken before the change and held to the end of this pass of the
                // loop. A fragment that cannot be locked is left as it is, and the loop goes on to
                // the next.
                LcOpAutoLock lock(fragment, state, ePART_FRAG_MATERIAL);
                if (lock.IsLocked())
                    ShowAppearance(fragment, target);
            }
        }
    }
}

void LcOpShadFragMaterialElement::Override(LcOpState *state, const LcOaPathLink *path,
                                           ZuglAppearance *appearance)
{
    if (!state)
        return;
    // Opened here because the single-path DoOverride relies on its caller for the bracket.
    LcOpShadowEditBracket edit(state);
    DoOverride(state, path, appearance);
}

void LcOpShadFragMaterialElement::Override(LcOpState *state, const LcUConstPtrVector<LcOaPathLink> &paths,
                                           ZuglAppearance *appearance)
{
    if (state)
        DoOverride(state, paths, appearance);
}

void LcOpShadFragMaterialElement::Reset(LcOpState *state, const LcUConstPtrVector<LcOaPathLink> &paths)
{
    if (state)
        DoReset(state, paths);
}

void LcOpShadFragMaterialElement::ResetAll(LcOpState *state)
{
    if (!state)
        return;
    // If the partition has no link the list stays empty, and DoReset then has nothing to walk.
    LcUConstPtrVector<LcOaPathLink> all;
    if (const LcOaPathLink *root = LcOpShadowSupport::PartitionLink(state->GetPartition()))
        all.PushBack(root);
    DoReset(state, all);
}

LcOpElementCopy *LcOpShadFragMaterialElement::CreateCopy() const
{
    return new MaterialCopy(GetClass());
}

int LcOpShadFragMaterialElement::Capture(LcOpElementCopy *copy, const LcOaPartition *partition) const
{
    // The class check is what allows the static_cast below.
    if (!copy || copy->GetClass() != GetClass())
        return 0;
    MaterialCopy *records = static_cast<MaterialCopy *>(copy);
    const LcOaPathLink *start = LcOpShadowSupport::PartitionLink(partition);
    // No link means nothing to capture, which counts as success. Records are added to those the
    // copy already holds; nothing is cleared here.
    if (!start)
        return 1;
    ModelAppearances model;
    // In the order the appearances were first met; a null set marks an
    // appearance that the model gives its items itself.
    std::vector<ZuglAppearance *> order;
    std::unordered_map<ZuglAppearance *, std::unique_ptr<LcOaPathLinkSet>> sets;
    for (LcOaPathLink::ImplicitFragPathIt it = start->GetImplicitFragPathBegin(); it.IsValid(); ++it) {
        if (it->GetNumFragments() < 1)
            continue;
        const LcOaFragment *first = static_cast<const LcOaFragment *>(it->GetFragment(0));
        ZuglAppearance *current = first ? first->Appearance() : nullptr;
        // An item that shows no appearance leaves nothing to record.
        if (!current)
            continue;
        auto found = sets.find(current);
        if (found == sets.end()) {
            // This is null when the model has no material for the item; whatever the item shows
            // then counts as an override.
            ZuglAppearance *own = model.For(it.Current(), current);
            std::unique_ptr<LcOaPathLinkSet> set;
            // The cache may hold an equal appearance made for another item.
            if (own != current && !(own && own->Equals(current)))
                set = std::make_unique<LcOaPathLinkSet>();
            found = sets.emplace(current, std::move(set)).first;
            order.push_back(current);
        }
        if (found->second)
            found->second->Add(it.Current());
    }
    for (ZuglAppearance *appearance : order) {
        std::unique_ptr<LcOaPathLinkSet> &set = sets[appearance];
        if (!set)
            continue;
        // The record gets an object of its own rather than the one the fragments show. The
        // reference taken here covers the call to Add, and after the Unref only the record's
        // reference remains.
        ZuglAppearance *recorded = appearance->Copy();
        recorded->Ref();
        LcUConstPtrVector<LcOaPathLink> paths;
        set->SwapAndApply(paths);
        records->Add(recorded, &paths);
        recorded->Unref();
    }
    return 1;
}

int LcOpShadFragMaterialElement::Apply(const LcOpElementCopy *copy, LcOaPartition *partition)
{
    if (!copy || copy->GetClass() != GetClass())
        return 0;
    LcUConstPtrVector<LcOaPathLink> all;
    if (const LcOaPathLink *root = LcOpShadowSupport::PartitionLink(partition))
        all.PushBack(root);
    // The reset must come first: an item overridden now but absent from the copy would otherwise
    // keep its appearance, and a reset after the loop would undo the records just applied.
    DoReset(nullptr, all);
    const MaterialCopy *records = static_cast<const MaterialCopy *>(copy);
    for (size_t i = 0; i < records->m_appearances.size(); ++i)
        DoOverride(nullptr, records->m_paths[i], records->m_appearances[i]);
    return 1;
}

void LcOpShadFragMaterialElement::UpdateModel(LcOpModelAction *action)
{
    const LcOaPartition *partition = LcOpShadowSupport::PrewritePartition(action);
    if (!partition)
        return;
    // The element stores no links itself, so the current overrides are captured just to pass their
    // links to the action, and the copy is then discarded.
    MaterialCopy copy(GetClass());
    Capture(&copy, partition);
    copy.UpdateModel(action);
}

void LcOpShadFragMaterialElement::WriteContents(LcOpElementWriteContext *context, void *item) const
{
    LcUWriteStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    if (item) {
        ZuglAppearance *appearance = static_cast<const LcOaFragment *>(item)->Appearance();
        // A fragment without an appearance writes the marker in place of a table index, which
        // ReadContents turns back into a null appearance.
        stream->WriteNat32(appearance ? context->WriteOgl(appearance) : kNoAppearance);
        return;
    }
    MaterialCopy copy(GetClass());
    Capture(&copy, LcOpShadowSupport::ContextPartition(context));
    copy.WriteContents(context);
}

void LcOpShadFragMaterialElement::ReadContents(LcOpElementReadContext *context, void *item)
{
    LcUReadStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    if (item) {
        unsigned index = stream->ReadNat32();
        // Checked before the index is used, so a failed read leaves the fragment unchanged.
        if (stream->IsError())
            return;
        if (index == kNoAppearance) {
            ShowAppearance(static_cast<LcOaFragment *>(item), nullptr);
            return;
        }
        ZuglNode *node = context->ReadOgl(index);
        // If the table yields no node, or one that is not an appearance, the fragment keeps what
        // it shows.
        if (node && node->IsOfType(ZuglAppearance::GetClassType()))
            static_cast<LcOaFragment *>(item)->UpdateAppearance(static_cast<ZuglAppearance *>(node));
        return;
    }
    MaterialCopy copy(GetClass());
    copy.ReadContents(context);
    // Runs whatever the read produced. An empty copy still resets the partition to the model's
    // appearances, and after a stream error the records read before it are applied.
    Apply(&copy, LcOpShadowSupport::ContextPartition(context));
}

// LcOpSelectionSetsElement: the document's named selections and searches.
// Written from format version 36 in the sets' own form; below it in the
// third-version layout, behind a path map of every path the sets use. A
// state watcher made with the kernel keeps the searches' caches honest.
#pragma once

#include "element/LcOpElementT.h"
#include "selection/LcOpSelectionSetList.h"

class LcOpStateWatcher;

class LcOpSelectionSetsElement : public LcOpElementT<LcOpSelectionSetsElement>
{
public:
    static constexpr const char *kClassName = "LcOpSelectionSetsElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x3333;
    static constexpr Part kClassPart = ePART_NONE;
    static constexpr LockType kClassLockType = eLOCK_PARTS;

    using LcOpElementT<LcOpSelectionSetsElement>::Get;
    using LcOpElementT<LcOpSelectionSetsElement>::Edit;

    LcOpSelectionSetsElement() = default;
    LcOpSelectionSetsElement(const LcOpSelectionSetsElement &other) = default;
    LcOpSelectionSetsElement &operator=(const LcOpSelectionSetsElement &other) = default;

    int GetNum() const { return m_sets.Size(); }
    const LcOpSelectionSet *Get(int index) const { return m_sets[index]; }
    const LcOpSelectionSetList &Get() const { return m_sets; }
    LcOpSelectionSetList *Edit() { return &m_sets; }
    // Appends a copy of the set.
    void Add(LcOpSelectionSet &set) { m_sets.PushBackCopy(set); }
    void Clear() { m_sets.Clear(); }

    // The watcher that invalidates the sets' searches when the model, the
    // node data conditions read or the node-attribute overrides change.
    // The caller (the kernel) deletes it.
    static LcOpStateWatcher *CreateStateWatcherInternal(LcOpState *state);

    void CopyFrom(const LcOpElement *other) override;
    // Moves the other's sets to the end of this list.
    void AppendContents(LcOpElement *other, const unsigned short *name) override;
    // Sets of a new name are moved here; a set of a name this list has
    // gives its comments, and, when neither set is a search, its items.
    void MergeContents(LcOpElement *other, const unsigned short *name) override;
    void WriteContents(LcOpElementWriteContext *context, void *detail) const override;
    void ReadContents(LcOpElementReadContext *context, void *detail) override;
    void UpdateModel(LcOpModelAction *action) override;

private:
    LcOpSelectionSetList m_sets;
};

// LcOpFindSelection: the part of the model a find searches: a locator
// through the selection trees, or, when the locator is empty, an explicit
// selection. With a locator the explicit selection only caches the last
// resolution and is emptied whenever the locator changes or the model is
// validated.
#pragma once

#include "find/LcOpFindSelectionLocator.h"
#include "selection/LcOpSelection.h"

class LcOaPartition;
class LcOpState;
class LcOaPathMap;

class LcOpFindSelection
{
public:
    LcOpFindSelection() = default;
    LcOpFindSelection(const LcOpFindSelection &other) = default;
    LcOpFindSelection &operator=(const LcOpFindSelection &other) = default;

    int IsImplicit() const { return !m_locator.IsEmpty(); }
    int IsClear() const { return m_locator.IsEmpty() && m_selection.IsEmptySet(); }
    const LcOpFindSelectionLocator &GetLocator() const { return m_locator; }
    const LcOpSelection &GetExplicitSelection() const { return m_selection; }
    const LcOpSelection &GetResolvedSelection() const { return m_selection; }
    // Resolves the locator into the explicit selection and returns it.
    const LcOpSelection &GetSelection(LcOpState *state);
    // 1 at once without a locator; else the locator's resolution into the
    // explicit selection.
    int ResolveSelection(LcOpState *state);
    void SetLocator(const LcOpFindSelectionLocator &locator);
    void SetExplicitSelection(const LcOpSelection &selection);
    LcOpFindSelectionLocator *EditLocator();
    LcOpSelection *EditExplicitSelection();
    void SelectAll();
    void Clear();

    bool operator==(const LcOpFindSelection &other) const;
    bool operator!=(const LcOpFindSelection &other) const { return !(*this == other); }

    void UpdateModel(LcOpModelAction *action);

    // Below format version 60 the explicit selection alone; from 60 the
    // locator's text as a WideString, then the explicit selection when the
    // locator is empty. A locator text that does not read sets error 16.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream, unsigned flags);

    // The third-version layout holds no locators: the explicit selection,
    // or an empty one for a find selection with a locator.
    void AddWritePathTK3(LcOaPathMap *map) const;
    void WriteImplicitTK3(LcUWriteStream *stream, int flag, const LcOaPathMap *map) const;
    void ReadImplicitTK3(LcUReadStream *stream, LcOaPartition *partition, unsigned flags,
                         const LcOaPathMap *map);

private:
    LcOpFindSelectionLocator m_locator;
    LcOpSelection m_selection;
};

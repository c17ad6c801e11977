// LcOpFindSpec: what a find searches for and where: the conditions, the
// part of the model (LcOpFindSelection), the search mode and whether
// results may contain one another. A value type.
#pragma once

#include "find/LcOpFindConditionVector.h"
#include "find/LcOpFindSelection.h"

class LcOpFindSpec
{
public:
    enum SearchMode : unsigned
    {
        eSELECTED = 1, // only the selected paths
        eBELOW = 2,    // the paths below the selected ones
        eALL = 3       // the selected paths and everything below
    };

    LcOpFindSpec() = default;
    LcOpFindSpec(const LcOpFindSpec &other) = default;
    LcOpFindSpec &operator=(const LcOpFindSpec &other) = default;

    const LcOpFindConditionVector &GetConditions() const { return m_conditions; }
    int GetNumConditions() const { return m_conditions.Size(); }
    const LcOpFindCondition *GetCondition(int index) const { return m_conditions[index]; }
    const LcOpFindSelection &GetSelection() const { return m_selection; }
    const LcOpSelection &GetExplicitSelection() const { return m_selection.GetExplicitSelection(); }
    // The explicit selection as it stands: with a locator, its last
    // resolution.
    const LcOpSelection &GetResolvedSelection() const { return m_selection.GetResolvedSelection(); }
    // Resolves the locator (when there is one) and returns the selection.
    const LcOpSelection &GetSelection(LcOpState *state) { return m_selection.GetSelection(state); }
    // Whether a change of user-defined properties concerns the conditions.
    int DependsOn(const LcOpUserPropertyData &data) const { return m_conditions.DependsOn(data); }
    int IsImplicit() const { return m_selection.IsImplicit(); }
    int IsResultDisjoint() const { return m_result_disjoint; }
    unsigned GetSearchMode() const { return m_search_mode; }

    void SetConditions(const LcOpFindConditionVector &conditions) { m_conditions = conditions; }
    void SetSelection(const LcOpFindSelection &selection) { m_selection = selection; }
    void SetExplicitSelection(const LcOpSelection &selection) { m_selection.SetExplicitSelection(selection); }
    void SetResultDisjoint(int disjoint) { m_result_disjoint = disjoint; }
    void SetSearchMode(unsigned mode) { m_search_mode = mode; }
    void SelectAll() { m_selection.SelectAll(); }
    LcOpFindSelection *EditSelection() { return &m_selection; }
    LcOpSelection *EditExplicitSelection() { return m_selection.EditExplicitSelection(); }
    LcOpFindConditionVector *EditConditions() { return &m_conditions; }
    void ClearConditions() { m_conditions.Clear(); }
    void AddCondition(const LcOpFindCondition &condition) { m_conditions.PushBackCopy(condition); }

    // Equal find selections, search modes and disjoint flags: the two can
    // be merged by AddGroups.
    int IsCompatibleForAdd(const LcOpFindSpec &other) const;
    // Takes the conditions as new groups OR-ed with the present ones (the
    // first added one starts a group); without conditions, takes a copy.
    void AddGroups(const LcOpFindConditionVector &conditions);

    // No locator paths, an empty explicit selection and no conditions.
    int IsClear() const { return m_selection.IsClear() && m_conditions.Empty(); }
    // Deletes the conditions and empties the selection; mode and disjoint
    // flag stay.
    void Clear();

    bool operator==(const LcOpFindSpec &other) const;
    bool operator!=(const LcOpFindSpec &other) const { return !(*this == other); }

    void UpdateModel(LcOpModelAction *action) { m_selection.UpdateModel(action); }

    // The conditions, the find selection, Enum mode, Boolean disjoint.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream, unsigned flags);

    // The third-version layout: the conditions, the selection's implicit
    // form, the mode (below format version 6 a Boolean, true for "below"),
    // the disjoint flag.
    void AddWritePathTK3(LcOaPathMap *map) const { m_selection.AddWritePathTK3(map); }
    void WriteImplicitTK3(LcUWriteStream *stream, int flag, const LcOaPathMap *map) const;
    void ReadImplicitTK3(LcUReadStream *stream, LcOaPartition *partition, unsigned flags,
                         const LcOaPathMap *map);

    // Element "findspec": attribute "mode" (the mode's name: "selected",
    // "below", "all"), attribute "disjoint" (0 or 1), child "conditions"
    // and, when there is a locator, child "locator" holding its text form.
    // Reading starts from the select-all locator, so a specification
    // without "locator" searches everything; explicit selections have no
    // XML form.
    void SerialiseXML(LcUXMLStream *stream);
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
    static void conditionsCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
    static void locatorCallback(LcUXMLStream *stream, const unsigned short *name, void *data);

    // The XML name of a search mode, null for a number without one; the
    // mode of a name, -1 for an unknown name.
    static const char *GetSearchModeName(unsigned mode);
    static int FindSearchModeName(const char *name);

private:
    LcOpFindSelection m_selection;
    LcOpFindConditionVector m_conditions;
    int m_result_disjoint = 1;
    unsigned m_search_mode = eALL;
};

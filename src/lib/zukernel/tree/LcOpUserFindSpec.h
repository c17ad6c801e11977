// LcOpUserFindSpec: one level specification of a user-defined tree: a
// search (conditions, where it looks relative to the parent item, whether
// results may contain one another) with the rules that turn its matches
// into tree items: how they are grouped, named, marked and drawn. A run of
// specifications joined by the continued flag forms one level of the tree.
// A value type; copies are deep.
#pragma once

#include "find/LcOpFindConditionVector.h"
#include "find/LcOpFindSpec.h"
#include "string/LcUWideString.h"
#include "tree/LcOpSelectionTreeInterface.h"

class LcUReadStream;
class LcUWriteStream;

class LcOpUserFindSpec
{
public:
    enum NameMode : unsigned
    {
        eNAME_EXPLICIT = 0, // the explicit name
        eNAME_VALUE = 1,    // the value the match's conditions found
        eNAME_STANDARD = 2  // the caption of the first path's node
    };
    enum GroupMode : unsigned
    {
        eGROUP_ALL = 0,     // one item holding every match
        eGROUP_BY_NAME = 1, // one item per distinct name, across the level
        eGROUP_NONE = 2     // one item per match
    };
    enum TextFormatMode : unsigned
    {
        eTEXT_FORMAT_EXPLICIT = 0,
        eTEXT_FORMAT_STANDARD = 1
    };
    enum IconMode : unsigned
    {
        eICON_EXPLICIT = 0,
        eICON_STANDARD = 1
    };

    // Icon numbers are a normal icon below 10 plus a base icon of 0, 10 or
    // 20: every one is below this.
    static constexpr unsigned kIconLimit = 30;

    LcOpUserFindSpec() = default;
    LcOpUserFindSpec(const LcOpUserFindSpec &other) = default;
    LcOpUserFindSpec &operator=(const LcOpUserFindSpec &other) = default;

    // Every field equal, the conditions pairwise.
    bool operator==(const LcOpUserFindSpec &other) const;
    bool operator!=(const LcOpUserFindSpec &other) const { return !(*this == other); }

    NameMode GetNameMode() const { return m_name_mode; }
    const LcUWideString &GetExplicitName() const { return m_explicit_name; }
    GroupMode GetGroupMode() const { return m_group_mode; }
    TextFormatMode GetTextFormatMode() const { return m_text_format_mode; }
    // A stored number that names no format or icon (from a damaged file)
    // reads as plain text and as no icon; it is written back as it was.
    LcOpSelectionTreeInterface::TextFormat GetExplicitTextFormat() const
    {
        return m_explicit_text_format == LcOpSelectionTreeInterface::eTEXT_MARKED
                   ? LcOpSelectionTreeInterface::eTEXT_MARKED
                   : LcOpSelectionTreeInterface::eTEXT_PLAIN;
    }
    IconMode GetIconMode() const { return m_icon_mode; }
    LcOpSelectionTreeInterface::Icon GetExplicitIcon() const
    {
        return m_explicit_icon < kIconLimit ? (LcOpSelectionTreeInterface::Icon)m_explicit_icon
                                            : LcOpSelectionTreeInterface::eICON_NONE;
    }
    unsigned GetSearchMode() const { return m_search_mode; }
    int IsSelectionDisjoint() const { return m_selection_disjoint; }
    int IsContinued() const { return m_continued; }
    const LcOpFindConditionVector &GetConditions() const { return m_conditions; }
    int GetNumConditions() const { return m_conditions.Size(); }
    // No range check.
    const LcOpFindCondition *GetCondition(int index) const { return m_conditions[index]; }

    void SetNameMode(NameMode mode) { m_name_mode = mode; }
    void SetExplicitName(const unsigned short *name) { m_explicit_name = name; }
    void SetGroupMode(GroupMode mode) { m_group_mode = mode; }
    void SetTextFormatMode(TextFormatMode mode) { m_text_format_mode = mode; }
    void SetExplicitTextFormat(LcOpSelectionTreeInterface::TextFormat format)
    {
        m_explicit_text_format = format;
    }
    void SetIconMode(IconMode mode) { m_icon_mode = mode; }
    void SetExplicitIcon(LcOpSelectionTreeInterface::Icon icon) { m_explicit_icon = icon; }
    void SetSearchMode(unsigned mode) { m_search_mode = mode; }
    // The stored format and icon numbers as they are, for callers that
    // keep any number a script gives and read it back unchanged.
    unsigned GetExplicitTextFormatValue() const { return m_explicit_text_format; }
    unsigned GetExplicitIconValue() const { return m_explicit_icon; }
    void SetExplicitTextFormatValue(unsigned format) { m_explicit_text_format = format; }
    void SetExplicitIconValue(unsigned icon) { m_explicit_icon = icon; }
    void SetSelectionDisjoint(int disjoint) { m_selection_disjoint = disjoint; }
    void SetContinued(int continued) { m_continued = continued; }
    // The old conditions are deleted and copies taken.
    void SetConditions(const LcOpFindConditionVector &conditions) { m_conditions = conditions; }
    void ClearConditions() { m_conditions.Clear(); }
    void AddCondition(const LcOpFindCondition &condition) { m_conditions.PushBackCopy(condition); }
    LcOpFindConditionVector *EditConditions() { return &m_conditions; }

    // 1 when the level searches below the parent's paths only (bit 0 of the
    // search mode clear: "below").
    int IsSelectionSubPaths() const { return (m_search_mode & 1u) ? 0 : 1; }
    // Nonzero clears bit 0 of the search mode, zero sets it.
    void SetSelectionSubPaths(int subPaths)
    {
        m_search_mode = subPaths ? (m_search_mode & ~1u) : (m_search_mode | 1u);
    }

    // Enum name mode, WideString explicit name, Enum group mode, text
    // format mode, explicit text format, icon mode and explicit icon, the
    // search mode (below stream format version 6 a Boolean that is 1 for an
    // even mode), Boolean disjoint, Boolean continued, then the conditions.
    void WriteContents(LcUWriteStream *stream) const;
    // Below read version 6 the Boolean gives search mode 2 when 1, else 3.
    void ReadContents(LcUReadStream *stream);

private:
    NameMode m_name_mode = eNAME_VALUE;
    LcUWideString m_explicit_name;
    GroupMode m_group_mode = eGROUP_BY_NAME;
    TextFormatMode m_text_format_mode = eTEXT_FORMAT_EXPLICIT;
    // Kept as read, so that any number survives a round trip.
    unsigned m_explicit_text_format = LcOpSelectionTreeInterface::eTEXT_PLAIN;
    IconMode m_icon_mode = eICON_EXPLICIT;
    unsigned m_explicit_icon = LcOpSelectionTreeInterface::eICON_SEARCH;
    unsigned m_search_mode = LcOpFindSpec::eALL;
    int m_selection_disjoint = 1;
    int m_continued = 0;
    LcOpFindConditionVector m_conditions;
};

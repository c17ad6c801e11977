// LcOpSmartTagsProps: the lines of the smart tag shown beside the item under
// the cursor: for each line a category name, an optional property name and
// flags, and whether the category is hidden. Stored in options section
// "Smart Tags", one numbered sub-section per line.
//
// Two records are equal when their name lists are; flags and the hide
// switch take no part, so changing only those does not count as a change.
#pragma once

#include <cstddef>
#include <vector>

class LcOaName;
class LcOpFindConditionVector;
class LcUWideStringBuffer;

class LcOpSmartTagsProps
{
public:
    LcOpSmartTagsProps();
    LcOpSmartTagsProps(const LcOpSmartTagsProps &other);
    LcOpSmartTagsProps &operator=(const LcOpSmartTagsProps &other);
    ~LcOpSmartTagsProps();

    // Two lines of category "LcOaNode": the item's name and its class name.
    // The hide switch stays.
    void SetDefaults();
    // Releases every name and empties the lines.
    void Empty();
    // Adds a line; both names gain a reference (property may be null).
    void AddLine(LcOaName *category, LcOaName *property, unsigned flags);
    int GetNumLines() const { return (int)m_categories.size(); }
    const LcOaName *GetCategory(int index) const { return m_categories[(std::size_t)index]; }
    const LcOaName *GetProperty(int index) const { return m_properties[(std::size_t)index]; }
    unsigned GetFlags(int index) const { return m_flags[(std::size_t)index]; }

    // One line per condition: its attribute as the category, its property
    // and its flags. A condition without a property or without an attribute
    // stops the conversion with 0 and its text in error (when given); the
    // lines taken before it stay. 1 when every condition was taken.
    int SetFromFindConditions(const LcOpFindConditionVector &conditions, LcUWideStringBuffer *error);

    bool operator==(const LcOpSmartTagsProps &other) const;
    bool operator!=(const LcOpSmartTagsProps &other) const { return !(*this == other); }

    void RegisterValues() const;
    void RestoreValues();

    int m_hide_category = 0;

private:
    std::vector<LcOaName *> m_categories;
    std::vector<LcOaName *> m_properties;
    std::vector<unsigned> m_flags;
};

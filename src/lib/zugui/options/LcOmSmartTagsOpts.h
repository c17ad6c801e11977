#pragma once
// LcOmSmartTagsOpts: the options page of the smart tags (template 13149):
// which category and property each line of the tag shows, edited in an
// in-place list (LcOmSmartTagsListCtrl), and whether the category is
// hidden. The list holds rows only while the page is in front: entering
// builds them from the working record, leaving turns them back into it,
// and a row left without a property is dropped.

#include <memory>

#include "options/LcOmPropertyPage.h"
#include "options/LcOpSmartTagsProps.h"

class LcOmFindObject;
class LcOmSmartTagsListCtrl;
class LcOpState;

class LcOmSmartTagsOpts : public LcOmPropertyPage
{
public:
    static const LcOmPageClass kClass;
    const LcOmPageClass *GetRuntimeClass() const override { return &kClass; }

    enum
    {
        eTEMPLATE = 13149,
        eIDC_LIST = 13389,
        eIDC_HIDE_CATEGORY = 13482,
        eIDC_DEFAULTS = 13066
    };
    // The column titles, and where their widths are kept.
    static constexpr unsigned kCategoryTitle = 13344;
    static constexpr unsigned kPropertyTitle = 13345;
    static constexpr const char *kColumnSection = "Smart Tags";
    // A column's width before the user sets one: half the page's list.
    static constexpr int kDefaultColumnWidth = 230;

    LcOmSmartTagsOpts();
    ~LcOmSmartTagsOpts() override;

    // Keeps the state and makes the find object.
    void SetDocState(LcOpState *state);
    void SetValues(const LcOpSmartTagsProps &current, const LcOpSmartTagsProps &defaults);
    void GetValues(LcOpSmartTagsProps *out) const;

    int OnSetActive() override;
    // Turns the rows into the working record and empties the list; never
    // keeps the page.
    int OnKillActive() override;
    // The list rebuilt from the defaults record.
    void OnDefaults();

    LcOmSmartTagsListCtrl *GetList() const { return m_list; }
    const LcOpSmartTagsProps &GetWorkingRecord() const { return m_working; }
    int IsPending() const { return m_pending; }

protected:
    void CreateControls() override;
    int OnInitDialog() override;

private:
    // Rows from the record, the editor on the first category.
    void ResetValues(const LcOpSmartTagsProps &record);

    LcOmSmartTagsListCtrl *m_list = nullptr;
    int m_hide_category = 0;
    LcOpState *m_state = nullptr;
    std::unique_ptr<LcOmFindObject> m_find;
    int m_window_ready = 0;
    int m_pending = 1;
    LcOpSmartTagsProps m_defaults;
    LcOpSmartTagsProps m_working;
};

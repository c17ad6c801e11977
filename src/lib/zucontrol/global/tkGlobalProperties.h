// tkGlobalProperties: the review's global settings as scripts see them —
// how hyperlinks are shown (3-D icons, anti-collision, icon limit, context
// menu, leader offsets, cull radius), the display settings of each
// hyperlink category, the smart-tag lines and selection highlighting. The
// object reads and writes the state's own settings (a desktop kernel's
// global properties); two objects see each other's changes.
//
// Its lock is a kernel lock of its own on the state's global-settings part:
// a write takes the kernel lock for the member's run, and releasing it
// reports the change to the state's watchers. A new document invalidates it
// like every lock but the permanent one (513 afterwards).
//
// tkURLCategory is one hyperlink category: its name, counted, and the
// display settings the global properties keep under that name, looked up
// at every call so that a category whose settings were replaced or removed
// never reads freed settings. tkURLCategoriesColl lists every category in
// use by the model, the standard ones and those of comment plug-ins.
#pragma once

#include "ItkGlobalProperties2.h"
#include "ItkURLCategoriesColl.h"
#include "ItkURLCategory.h"
#include "collection/tkCollImpl.h"
#include "options/LcOpGlobalProps.h"
#include "wrapper/tkWrapper.h"

class LcOaName;
class LcOpHyperlinkCategoryProp;

// {BBCD99A9-BB7E-4138-914B-3335BC2BB825}
constexpr IID IID_ItkGlobalProperties = {
    0xBBCD99A9, 0xBB7E, 0x4138, {0x91, 0x4B, 0x33, 0x35, 0xBC, 0x2B, 0xB8, 0x25}};

class tkGlobalProperties : public tkWrapper<tkGlobalProperties, ItkGlobalProperties2, LcOpGlobalProps>
{
public:
    static constexpr const char16_t *kObjectName = u"tkGlobalProperties";
    static constexpr const char *kKernelType = "LcOpGlobalProps";
    static constexpr bool kCopyable = false;
    static constexpr bool kNeverOwns = true;
    static const LcAuMemberTable &Table() { return kItkGlobalProperties2Table; }
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkGlobalProperties; }
    // The settings belong to the kernel.
    static void DeleteOwned(LcOpGlobalProps *) {}

    tkGlobalProperties() : tkWrapper(Table()) {}

    // A new object over the settings of `state` under a new lock on its
    // global-settings part; null when the state keeps none it can change.
    static ItkGlobalProperties2 *Make(LcOpState *state);

    HRESULT put_URLsAntiCollisionMode(VARIANT_BOOL value) override;
    HRESULT get_URLsAntiCollisionMode(VARIANT_BOOL *result) override;
    HRESULT put_URLs3dMode(VARIANT_BOOL value) override;
    HRESULT get_URLs3dMode(VARIANT_BOOL *result) override;
    HRESULT put_URLsMaxIcons(std::int32_t value) override;
    HRESULT get_URLsMaxIcons(std::int32_t *result) override;
    HRESULT put_URLsShowContextMenu(VARIANT_BOOL value) override;
    HRESULT get_URLsShowContextMenu(VARIANT_BOOL *result) override;
    HRESULT put_URLsLeaderX(std::int32_t value) override;
    HRESULT get_URLsLeaderX(std::int32_t *result) override;
    HRESULT put_URLsLeaderY(std::int32_t value) override;
    HRESULT get_URLsLeaderY(std::int32_t *result) override;
    HRESULT put_URLsCullRadiusM(double value) override;
    HRESULT get_URLsCullRadiusM(double *result) override;
    HRESULT URLsCategories(IDispatch **result) override;
    HRESULT SetSmartTagsOpts(IDispatch *opts) override;
    HRESULT put_HighlightSelectionColor(IDispatch *value) override;
    HRESULT get_HighlightSelectionColor(IDispatch **result) override;
    HRESULT put_HighlightSelection(VARIANT_BOOL value) override;
    HRESULT get_HighlightSelection(VARIANT_BOOL *result) override;

private:
    // A write member: the kernel lock on the settings part for its run,
    // valid, writable and held (513, 503, 504), then `change`.
    template <class Change>
    HRESULT Write(Change &&change);
    // A read member: a valid lock (513), then `read`.
    template <class Reader>
    HRESULT Read(Reader &&read);
    // Every viewer of the state takes the changed highlighting.
    void ApplyToViewers() const;
};

// The kernel object of a category wrapper: the category's name, counted.
struct LcOcomURLCategory
{
    explicit LcOcomURLCategory(LcOaName *category);
    ~LcOcomURLCategory();
    LcOcomURLCategory(const LcOcomURLCategory &) = delete;
    LcOcomURLCategory &operator=(const LcOcomURLCategory &) = delete;

    LcOaName *name;
};

class tkURLCategory : public tkWrapper<tkURLCategory, ItkURLCategory, LcOcomURLCategory>
{
public:
    static constexpr const char16_t *kObjectName = u"tkURLCategory";
    static constexpr const char *kKernelType = "LcOcomURLCategory";
    static constexpr bool kCopyable = false;
    static const LcAuMemberTable &Table() { return kItkURLCategoryTable; }

    tkURLCategory() : tkWrapper(Table()) {}

    HRESULT get_UserName(BSTR *result) override;
    HRESULT get_InternalName(BSTR *result) override;
    HRESULT put_Visible(VARIANT_BOOL value) override;
    HRESULT get_Visible(VARIANT_BOOL *result) override;
    HRESULT put_DisplayType(std::int32_t value) override;
    HRESULT get_DisplayType(std::int32_t *result) override;

private:
    // The settings the state keeps for this category now; 513 when it
    // keeps none.
    LcOpHyperlinkCategoryProp *Settings(const LcOcomURLCategory &category) const;
};

class tkURLCategoriesColl : public tkCollImpl<tkURLCategoriesColl, ItkURLCategoriesColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkURLCategoriesCollTable; }

protected:
    // Enters default settings for every category in use that has none yet,
    // then lists every category the settings know.
    HRESULT FillItems() override;
};

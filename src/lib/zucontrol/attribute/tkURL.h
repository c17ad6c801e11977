// Hyperlinks by automation: one hyperlink (tkURL), the one-based collection
// of the hyperlinks of a list (tkURLColl), the hyperlink attribute of a node
// (tkOaURLAttribute) and a standalone hyperlink list that stands in for the
// hyperlinks of items (tkURLOverride).
//
// Every change to a hyperlink is a write under the wrapper's lock: a
// hyperlink listed by a read-only collection answers 503 to a new name or
// URL as to a new category.
//
// Wrappers handed out by a collection do not own their hyperlinks. When a
// collection's Clear deletes the hyperlinks, or an owning override deletes
// its list, every wrapper of those hyperlinks and of their attachment
// points is detached first and answers 513, and the collections over the
// list become empty.
#pragma once

#include "ItkOaURLAttribute.h"
#include "ItkURL2.h"
#include "ItkURLColl.h"
#include "ItkURLOverride.h"
#include "attribute/tkOaValueAttributes.h"
#include "attribute/tkKeptColl.h"
#include "hyperlink/LcOaURLDefVector.h"

class LcOaBase;
class LcOaURLAttribute;

// {F60270D6-741E-4BE6-B85A-96872B41142F}: the first hyperlink interface,
// whose members ItkURL2 repeats.
constexpr IID IID_ItkURL = {0xF60270D6, 0x741E, 0x4BE6, {0xB8, 0x5A, 0x96, 0x87, 0x2B, 0x41, 0x14, 0x2F}};

class tkURL : public tkWrapper<tkURL, ItkURL2, LcOaURLDef>
{
public:
    static constexpr const char16_t *kObjectName = u"tkURL";
    static constexpr const char *kKernelType = "LcOaURLDef";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkURL2Table; }
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkURL; }

    tkURL() : tkWrapper(Table()) {}

    // Detaches every view of the hyperlink (its points included) first.
    static void DeleteOwned(LcOaURLDef *link);
    // Detaches every wrapper of `link` and of its attachment points.
    static void DetachViews(LcOaURLDef *link);

    HRESULT get_name(BSTR *result) override;
    HRESULT put_name(BSTR value) override;
    HRESULT get_URL(BSTR *result) override;
    HRESULT put_URL(BSTR value) override;
    HRESULT get_CategoryUserName(BSTR *result) override;
    HRESULT get_CategoryInternalName(BSTR *result) override;
    // The category by its user and internal names, interned in the state's
    // dictionary: an empty user name takes the internal name's localised
    // text (or "????"), an empty internal name the user-defined category;
    // both empty answer 508.
    HRESULT SetCategory(BSTR user_name, BSTR internal_name) override;
    HRESULT AttachmentPoints(IDispatch **result) override;
};

class tkURLColl : public tkKeptColl<tkURLColl, ItkURLColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkURLCollTable; }

    tkURLColl() = default;

    // Shows `links` under `lock`; `keep`, when given, is the kernel object
    // that holds the list (a hyperlink attribute), counted while the
    // collection lives.
    HRESULT Show(LcOaURLDefVector *links, const LcOcomLockRef &lock, LcOaBase *keep);
    // `links` is about to be deleted: its hyperlinks' wrappers are detached
    // and the collections over it become empty.
    static void ListGone(LcOaURLDefVector *links);

protected:
    HRESULT FillItems() override;
    HRESULT ClearItems() override;
    HRESULT InsertItem(std::int32_t position, IUnknown *object) override;
    HRESULT AddItem(IUnknown *object) override;

private:
    LcOaURLDefVector *Links() const { return static_cast<LcOaURLDefVector *>(m_container); }
};

class tkOaURLAttribute : public tkOaAttributeKind<tkOaURLAttribute, ItkOaURLAttribute, LcOaURLAttribute, true>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaURLAttribute";
    static const LcAuMemberTable &Table() { return kItkOaURLAttributeTable; }
    static bool AnswersBase(REFIID iid)
    {
        return iid == IID_ItkOaNameAttribute || iid == IID_ItkOaAttribute || iid == IID_ItkOaSceneBase;
    }

    HRESULT URLs(IDispatch **result) override;
};

class tkURLOverride : public tkWrapper<tkURLOverride, ItkURLOverride, LcOaURLDefVector>
{
public:
    static constexpr const char16_t *kObjectName = u"tkURLOverride";
    static constexpr const char *kKernelType = "LcOaURLDefVector";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkURLOverrideTable; }

    tkURLOverride() : tkWrapper(Table()) {}

    static void DeleteOwned(LcOaURLDefVector *links);

    HRESULT URLs(IDispatch **result) override;
};

#pragma once
// LcOmSelSetCommentPlugin: the comment source of the selection and search
// sets. Its iterator walks the sets of the review's selection-sets element
// as the sets bar shows them and reaches everything else through the one
// sets bar: names, icons and making a set current. It does not claim the
// position and bounds capabilities, though its iterator answers them from
// the box of each set's items.

#include "tool/LcOmCommentPlugin.h"

class LcOpSelectionSetList;

class LcOmSelSetCommentPlugin : public LcOmCommentPlugin
{
public:
    static constexpr const char *kName = "LcOmSelSetCommentPlugin";

    LcOmSelSetCommentPlugin();

    // The sets bar's icons (0 a selection set, 1 a search set); null
    // without a bar.
    const LcOmImageList *GetImageList() override;

protected:
    void IGetUserString(LcUWideStringBuffer *out) override;
    LcOpCommentIt *IBegin(LcOpState *state) override;
    LcOpLock *INotifyLock(LcOpState *state, LcOpNotify *notify) override;
};

class LcOmSelSetCommentIt : public LcOmCommentIt
{
public:
    // Stands on the first set of list (none when list is null or empty).
    LcOmSelSetCommentIt(LcOmSelSetCommentPlugin *creator, const LcOpSelectionSetList *list);
    LcOmSelSetCommentIt(const LcOmSelSetCommentIt &other) = default;

    int IsOn() const override { return m_comments != nullptr; }
    void Next() override;
    void *GetItem() const override;
    const LcOpCommentList *GetComments() const override { return m_comments; }
    // Nothing to prepare: a set's texts are always at hand.
    void Prepare(int) override {}
    // The centre of GetBounds; 0 when there are none.
    int GetPosition(LcLPos3f *position) const override;
    // The box of the set's items in the bar's state; 0 past the last set,
    // without a bar or for a set without items.
    int GetBounds(LcLBox3f *box) const override;
    void GetText(LcUWideStringBuffer *text) const override;
    int GetExtra() const override { return 0; }
    LcOmCommentIt *Clone() const override { return new LcOmSelSetCommentIt(*this); }
    // From the set the iterator stands on to the last one.
    void Renumber(LcOpState *state, LcOpCommentRenumberer *renumberer) override;
    // 1 for a search set, 0 otherwise (and past the last set).
    int GetIconMapping() const override;
    // The bar makes the set the only marked one, its items the selection
    // and its comment current.
    void MakeCurrent(int comment) override;

    int GetIndex() const { return m_index; }

private:
    void Fill();

    const LcOpSelectionSetList *m_list;
    int m_index = 0;
    const LcOpCommentList *m_comments = nullptr;
};

#pragma once
// LcOmVPCommentPlugin and LcOmRedlineTagCommentPlugin: the two comment
// sources of the saved views. The first lists the comments of every saved
// view except those tied to one of the view's redline tags; the second
// lists every redline tag of every saved view with the comment whose id is
// the tag's. Together they show each comment once.
//
// Both iterators walk the saved views depth first in element order, each
// group before its children, and reach everything else through the one
// saved viewpoints bar (names, positions, images, recall). Without a bar
// they stand on nothing. An iterator keeps pointers into the element: it
// lives no longer than the element stays unchanged (the callers hold the
// lock that NotifyLock gives, or walk within one notification).
//
// The tag order they define (views in that order, within a view its
// redlines in list order, only tags counting) is the order of tag
// navigation (LcOmVPDialog).

#include <cstdint>

#include "comment/LcOpCommentList.h"
#include "container/LcUInt32Vector.h"
#include "tool/LcOmCommentPlugin.h"

class LcOpGroupView;
class LcOpRedlineTag;
class LcOpSavedView;

class LcOmVPCommentPlugin : public LcOmCommentPlugin
{
public:
    static constexpr const char *kName = "LcOmVPCommentPlugin";
    // The source's name, as the bar's title.
    static constexpr unsigned kStringName = 13095;

    LcOmVPCommentPlugin();
    // The bar's item images; null without a bar.
    const LcOmImageList *GetImageList() override;

protected:
    void IGetUserString(LcUWideStringBuffer *out) override;
    LcOpCommentIt *IBegin(LcOpState *state) override;
    LcOpLock *INotifyLock(LcOpState *state, LcOpNotify *notify) override;
};

class LcOmRedlineTagCommentPlugin : public LcOmCommentPlugin
{
public:
    static constexpr const char *kName = "LcOmRedlineTagCommentPlugin";
    static constexpr const char *kNameKey = "IDS_WIN32_REDLINE_TAG_COMMENT_PLUGIN";

    LcOmRedlineTagCommentPlugin();
    const LcOmImageList *GetImageList() override;

protected:
    void IGetUserString(LcUWideStringBuffer *out) override;
    LcOpCommentIt *IBegin(LcOpState *state) override;
    LcOpLock *INotifyLock(LcOpState *state, LcOpNotify *notify) override;
};

// The walk over the saved views that both iterators share.
class LcOmVPSavedViewCommentIt : public LcOmCommentIt
{
public:
    // Stands on the first saved view under root (none when root is null or
    // empty).
    LcOmVPSavedViewCommentIt(LcOpCommentPlugin *creator, const LcOpGroupView *root);
    LcOmVPSavedViewCommentIt(const LcOmVPSavedViewCommentIt &other) = default;

    int IsOn() const override { return m_view != nullptr; }
    void Next() override;
    void *GetItem() const override;
    const LcOpCommentList *GetComments() const override;
    void Prepare(int) override {}
    // The bar's position of the view (a camera, or an animation's first).
    int GetPosition(LcLPos3f *position) const override;
    int GetBounds(LcLBox3f *) const override { return 0; }
    void GetText(LcUWideStringBuffer *text) const override;
    int GetExtra() const override { return 0; }
    int GetIconMapping() const override;
    // The bar selects and recalls the view with the comment index.
    void MakeCurrent(int comment) override;

    const LcUInt32Vector &GetPath() const { return m_path; }
    const LcOpSavedView *GetView() const { return m_view; }

protected:
    // Moves to the next saved view in depth-first order.
    void NextView();

private:
    LcUInt32Vector m_path;
    const LcOpGroupView *m_root;
    const LcOpSavedView *m_view = nullptr;
};

class LcOmVPCommentIt : public LcOmVPSavedViewCommentIt
{
public:
    LcOmVPCommentIt(LcOmVPCommentPlugin *creator, const LcOpGroupView *root);
    LcOmVPCommentIt(const LcOmVPCommentIt &other) = default;

    void Next() override;
    // Copies of the view's comments; a plain view's comments whose id one
    // of its redline tags carries are left out (the tag source lists them).
    const LcOpCommentList *GetComments() const override;
    LcOmCommentIt *Clone() const override { return new LcOmVPCommentIt(*this); }
    // From the view the iterator stands on to the end of the walk; a plain
    // view's redline tags that carry a renumbered comment's id take the
    // new id with it.
    void Renumber(LcOpState *state, LcOpCommentRenumberer *renumberer) override;

private:
    void Fill();

    LcOpCommentList m_comments;
};

class LcOmRedlineTagCommentIt : public LcOmVPSavedViewCommentIt
{
public:
    // The image of a tag in the bar's item images.
    static constexpr int kTagImage = 5;
    // The fallback tag label, one unsigned 64-bit number.
    static const unsigned short *TagFormat();
    static constexpr const char *kTagFormatKey = "IDS_WIN32_REDLINE_TAG_FMT";

    // Stands on the first tag under root.
    LcOmRedlineTagCommentIt(LcOmRedlineTagCommentPlugin *creator, const LcOpGroupView *root);
    LcOmRedlineTagCommentIt(const LcOmRedlineTagCommentIt &other) = default;

    int IsOn() const override { return m_tag != nullptr; }
    void Next() override;
    void *GetItem() const override;
    // A copy of the view's first comment with the tag's id; none without.
    const LcOpCommentList *GetComments() const override;
    // The tag's 3D point when it has one, else the view's position.
    int GetPosition(LcLPos3f *position) const override;
    // The tag's box when it has one.
    int GetBounds(LcLBox3f *box) const override;
    // The view's name, then ":" and the tag's label when they differ.
    void GetText(LcUWideStringBuffer *text) const override;
    int GetIconMapping() const override { return kTagImage; }
    // Recalls the view with the tag's comment current; comment is unused.
    void MakeCurrent(int comment) override;
    LcOmCommentIt *Clone() const override { return new LcOmRedlineTagCommentIt(*this); }
    // A tag's comment is a view's comment: the views' source renumbers it.
    void Renumber(LcOpState *, LcOpCommentRenumberer *) override {}

    const LcOpRedlineTag *GetTag() const { return m_tag; }
    // The tag's label alone.
    static void GetLabel(std::uint64_t id, LcUWideStringBuffer *label);

private:
    // From the redline after m_tagIndex on, the first tag, going on to the
    // next views as needed.
    void FindTag();

    int m_tagIndex = -1;
    const LcOpRedlineTag *m_tag = nullptr;
    // The tag's comment, copied when first asked for: navigation walks
    // every tag without reading comments.
    mutable LcOpCommentList m_comments;
    mutable int m_commentsFilled = 0;
};

/*
 * Feeds the comments and redline tags stored in the saved views to the comment system. Each
 * plug-in creates an iterator over the tree that the saved viewpoints bar holds, and the shared
 * base iterator steps through that tree while keeping an index path beside the current view. The
 * path is what the bar is asked with for names, positions, icons and recall, so path and view must
 * move together. The comment iterator copies a view's comments at each step, whereas the tag
 * iterator stops at each tag and looks up its comment on demand. Renumbering is done by the
 * comment iterator alone, which changes comments and their tags together under a lock.
 */
#include "viewpoints/LcOmVPCommentPlugin.h"

#include <cinttypes>

#include "comment/LcOpCommentRenumberer.h"
#include "dialog/LcOmWin32LocaleText.h"
#include "redline/LcOpRedlineTag.h"
#include "resource/LcUResource.h"
#include "standard/LcOpSavedViewsElement.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"
#include "tool/LcOmWin32RedlineTool.h"
#include "vector/LcLPos3f.h"
#include "box/LcLBox3f.h"
#include "viewpoints/LcOmVPDialogBar.h"
#include "views/LcOpGroupView.h"
#include "views/LcOpView.h"

namespace
{

// Both sources answer positions; the base adds the image-list and
// required-plug-in bits.
constexpr unsigned kSourceFlags = LcOpPlugin::eCAP_COMMENT_POSITION;

const LcOpGroupView *BarRoot()
{
    LcOmVPDialogBar *bar = LcOmVPDialogBar::GetBar();
    return bar ? bar->GetViewPointsList() : nullptr;
}

// Both plug-ins lock the same element, because tags and comments alike are stored in the saved
// views. Null without a state or the element class.
LcOpLock *LockSavedViews(LcOpState *state, LcOpNotify *notify)
{
    const LcOpElementClass *views = LcOpSavedViewsElement::GetClass();
    if (!state || !views)
        return nullptr;
    return state->Lock(views, LcOpPluginEnum::Access(0), notify, 0u);
}

// Null for a null view and for groups and other kinds of saved view, which callers then treat as
// having no redlines.
const LcOpView *PlainView(const LcOpSavedView *view)
{
    return view && view->GetType() == LcOpSavedView::eVIEW ? dynamic_cast<const LcOpView *>(view) : nullptr;
}

int HasTagWithId(const LcOpView *view, std::uint64_t id)
{
    const LcOpRedlineList &redlines = view->GetRedlines();
    for (int i = 0; i < redlines.Size(); ++i) {
        const LcOpRedline *redline = redlines[i];
        // The type is tested before the cast, since only a tag redline may be read as
        // LcOpRedlineTag.
        if (redline->GetType() == LcOpRedline::eRL_TAG &&
            static_cast<const LcOpRedlineTag *>(redline)->GetId() == id)
            return 1;
    }
    return 0;
}

} // namespace

// --- Plug-ins

LcOmVPCommentPlugin::LcOmVPCommentPlugin() : LcOmCommentPlugin(kSourceFlags, kName, 1) {}

const LcOmImageList *LcOmVPCommentPlugin::GetImageList()
{
    LcOmVPDialogBar *bar = LcOmVPDialogBar::GetBar();
    return bar ? &bar->GetItemImages() : nullptr;
}

void LcOmVPCommentPlugin::IGetUserString(LcUWideStringBuffer *out)
{
    if (!LcOmWin32BasicString::LoadResString(kStringName, out))
        out->SetFromUTF8String("Viewpoints");
}

// The state is not used: the tree comes from the bar, and without a bar the iterator starts at its
// end.
LcOpCommentIt *LcOmVPCommentPlugin::IBegin(LcOpState *)
{
    return new LcOmVPCommentIt(this, BarRoot());
}

LcOpLock *LcOmVPCommentPlugin::INotifyLock(LcOpState *state, LcOpNotify *notify)
{
    return LockSavedViews(state, notify);
}

LcOmRedlineTagCommentPlugin::LcOmRedlineTagCommentPlugin() : LcOmCommentPlugin(kSourceFlags, kName, 1) {}

const LcOmImageList *LcOmRedlineTagCommentPlugin::GetImageList()
{
    LcOmVPDialogBar *bar = LcOmVPDialogBar::GetBar();
    return bar ? &bar->GetItemImages() : nullptr;
}

void LcOmRedlineTagCommentPlugin::IGetUserString(LcUWideStringBuffer *out)
{
    if (!LcUResource::FindString(kNameKey, out))
        out->SetFromUTF8String("Redline Tags");
}

LcOpCommentIt *LcOmRedlineTagCommentPlugin::IBegin(LcOpState *)
{
    return new LcOmRedlineTagCommentIt(this, BarRoot());
}

LcOpLock *LcOmRedlineTagCommentPlugin::INotifyLock(LcOpState *state, LcOpNotify *notify)
{
    return LockSavedViews(state, notify);
}

// --- The walk over the saved views

LcOmVPSavedViewCommentIt::LcOmVPSavedViewCommentIt(LcOpCommentPlugin *creator, const LcOpGroupView *root)
    : LcOmCommentIt(creator), m_root(root)
{
    // The path holds one child index per level below the root, so the first view has the path {0}.
    if (m_root && m_root->GetNumChildren() > 0) {
        m_path.PushBack(0);
        m_view = m_root->GetChild(0);
    }
}

// Not virtual, so derived iterators can move the view first and then rebuild what they keep for
// it. With a root holding group A (children A0, A1) and view B, the paths run {0}, {0,0}, {0,1},
// {1}. From A1 the next index 2 is past A's end, so the level is popped and the climb goes on at
// the root, where index 1 is B. An empty group is visited and then left like a plain view.
void LcOmVPSavedViewCommentIt::NextView()
{
    if (!m_view)
        return;
    if (m_view->IsGroupView()) {
        const auto *group = static_cast<const LcOpGroupView *>(m_view);
        if (group->GetNumChildren() > 0) {
            m_path.PushBack(0);
            m_view = group->GetChild(0);
            return;
        }
    }
    // Climb until a level has a next sibling; past the root's last child
    // the walk is over.
    const LcOpGroupView *parent = m_view->GetParent();
    while (parent && m_path.Size() > 0) {
        const int next = m_path.Back() + 1;
        if (next < parent->GetNumChildren()) {
            m_path.Back() = next;
            m_view = parent->GetChild(next);
            return;
        }
        m_path.PopBack();
        // The climb ends at the root the walk was given, even if that group has a parent of its
        // own.
        if (parent == m_root)
            break;
        parent = parent->GetParent();
    }
    m_path.Clear();
    m_view = nullptr;
}

void LcOmVPSavedViewCommentIt::Next()
{
    NextView();
}

void *LcOmVPSavedViewCommentIt::GetItem() const
{
    return const_cast<LcOpSavedView *>(m_view);
}

const LcOpCommentList *LcOmVPSavedViewCommentIt::GetComments() const
{
    return m_view ? &m_view->GetComments() : nullptr;
}

int LcOmVPSavedViewCommentIt::GetPosition(LcLPos3f *position) const
{
    LcOmVPDialogBar *bar = LcOmVPDialogBar::GetBar();
    return m_view && bar && position ? bar->GetPosition(m_path, position) : 0;
}

// Writes the buffer in either case, so the tag iterator can append to the result without clearing
// it first.
void LcOmVPSavedViewCommentIt::GetText(LcUWideStringBuffer *text) const
{
    LcOmVPDialogBar *bar = LcOmVPDialogBar::GetBar();
    if (m_view && bar)
        bar->GetViewName(m_path, text);
    else
        text->SetFromUTF8String("");
}

int LcOmVPSavedViewCommentIt::GetIconMapping() const
{
    LcOmVPDialogBar *bar = LcOmVPDialogBar::GetBar();
    return m_view && bar ? bar->GetIconMapping(m_path) : -1;
}

void LcOmVPSavedViewCommentIt::MakeCurrent(int comment)
{
    LcOmVPDialogBar *bar = LcOmVPDialogBar::GetBar();
    if (m_view && bar)
        bar->SelectView(m_path, comment);
}

// --- Comments of the saved views

LcOmVPCommentIt::LcOmVPCommentIt(LcOmVPCommentPlugin *creator, const LcOpGroupView *root)
    : LcOmVPSavedViewCommentIt(creator, root)
{
    // The base constructor already stands on the first view, so its comments are copied before
    // anyone asks for them.
    Fill();
}

void LcOmVPCommentIt::Next()
{
    NextView();
    Fill();
}

// Clears first, so nothing of the previous view remains once the walk has ended. Given comments 3,
// 4 and 7 and a tag with id 4, a plain view yields 3 and 7; a group yields all of its comments.
void LcOmVPCommentIt::Fill()
{
    m_comments.Clear();
    const LcOpSavedView *view = GetView();
    if (!view)
        return;
    const LcOpView *plain = PlainView(view);
    const LcOpCommentList &all = view->GetComments();
    for (int i = 0; i < all.Size(); ++i)
        if (!plain || !HasTagWithId(plain, all[i]->GetId()))
            m_comments.PushBackCopy(*all[i]);
}

const LcOpCommentList *LcOmVPCommentIt::GetComments() const
{
    return GetView() ? &m_comments : nullptr;
}

// Works on the edited element, which needs the lock held for the whole walk. Without a state, a
// renumberer, a current view or the lock, nothing changes.
void LcOmVPCommentIt::Renumber(LcOpState *state, LcOpCommentRenumberer *renumberer)
{
    const LcOpElementClass *views = LcOpSavedViewsElement::GetClass();
    if (!state || !renumberer || !views || !GetView())
        return;
    LcOpAutoLock lock(views, state, 0u);
    if (!lock.IsLocked())
        return;
    LcOpSavedViewsElement *element = LcOpSavedViewsElement::Edit(state, lock);
    if (!element)
        return;
    // The walk runs over the views as read; each step's path names the same
    // view in the edited tree, whose shape a renumbering does not change.
    LcOmVPCommentIt walk(*this);
    // The walk is a copy, so this iterator stays on its view. It steps with NextView because Next
    // would also copy comments that are not needed here.
    for (; walk.GetView(); walk.NextView()) {
        LcOpSavedView *view = element->Edit()->GetChild(walk.GetPath());
        if (!view)
            continue;
        LcOpView *plain = view->GetType() == LcOpSavedView::eVIEW ? dynamic_cast<LcOpView *>(view) : nullptr;
        LcOpCommentList *comments = view->EditComments();
        // Runs over all the view's comments, not the filtered copies, because the tag source
        // leaves the renumbering of its comments to this loop.
        for (int c = 0; c < comments->Size(); ++c) {
            const std::uint64_t old = (*comments)[c]->GetId();
            std::uint64_t id = 0;
            // An id for which the renumberer answers 0 stays as it is.
            if (!renumberer->GetNewId(old, &id))
                continue;
            // Tags are matched by the old id and move with the comment. If comment 4 became 12
            // while its tag stayed at 4, the tag would lose its comment and the views' source
            // would list that comment as untied.
            if (plain) {
                LcOpRedlineList *redlines = plain->EditRedlines();
                for (int r = 0; r < redlines->Size(); ++r) {
                    LcOpRedline *redline = (*redlines)[r];
                    if (redline->GetType() == LcOpRedline::eRL_TAG &&
                        static_cast<LcOpRedlineTag *>(redline)->GetId() == old)
                        static_cast<LcOpRedlineTag *>(redline)->SetId(id);
                }
            }
            (*comments)[c]->SetId(id);
        }
    }
    // The copies were taken before the ids changed, so they are taken again.
    Fill();
}

// --- Redline tags

const unsigned short *LcOmRedlineTagCommentIt::TagFormat()
{
    // PRIu64 supplies the length modifier that fits a 64-bit number on each platform; joined to a
    // u"" literal, it becomes part of the char16_t string.
    static const char16_t kFormat[] = u"Tag %" PRIu64;
    return reinterpret_cast<const unsigned short *>(kFormat);
}

LcOmRedlineTagCommentIt::LcOmRedlineTagCommentIt(LcOmRedlineTagCommentPlugin *creator,
                                                 const LcOpGroupView *root)
    : LcOmVPSavedViewCommentIt(creator, root)
{
    FindTag();
}

// Resumes one past m_tagIndex, which starts at -1 so that redline 0 is tested too. In a view whose
// redlines are a non-tag, a tag and a tag, the calls stop at 1, then at 2, then move on to the
// next view.
void LcOmRedlineTagCommentIt::FindTag()
{
    // The copied comment belongs to the old tag, so it is dropped along with the tag.
    m_tag = nullptr;
    m_comments.Clear();
    m_commentsFilled = 0;
    // The index is reset in the loop's step, which continue also runs; otherwise the search in a
    // new view would start at the old view's index.
    for (; GetView(); NextView(), m_tagIndex = -1) {
        const LcOpView *plain = PlainView(GetView());
        if (!plain)
            continue;
        const LcOpRedlineList &redlines = plain->GetRedlines();
        for (int i = m_tagIndex + 1; i < redlines.Size(); ++i) {
            if (redlines[i]->GetType() != LcOpRedline::eRL_TAG)
                continue;
            m_tagIndex = i;
            m_tag = static_cast<const LcOpRedlineTag *>(redlines[i]);
            return;
        }
    }
    m_tagIndex = -1;
}

void LcOmRedlineTagCommentIt::Next()
{
    // Past the last tag a further call does nothing.
    if (m_tag)
        FindTag();
}

void *LcOmRedlineTagCommentIt::GetItem() const
{
    return const_cast<LcOpRedlineTag *>(m_tag);
}

const LcOpCommentList *LcOmRedlineTagCommentIt::GetComments() const
{
    if (!m_tag)
        return nullptr;
    if (!m_commentsFilled) {
        // Set before the search, so a tag without a comment is not searched for again at each
        // call.
        m_commentsFilled = 1;
        const LcOpCommentList &all = GetView()->GetComments();
        for (int c = 0; c < all.Size(); ++c) {
            if (all[c]->GetId() == m_tag->GetId()) {
                m_comments.PushBackCopy(*all[c]);
                break;
            }
        }
    }
    return &m_comments;
}

int LcOmRedlineTagCommentIt::GetPosition(LcLPos3f *position) const
{
    if (!m_tag || !position)
        return 0;
    // A tag without a valid 3D point still gets a position if the bar has one for its view.
    if (m_tag->GetPos3dValid()) {
        *position = m_tag->GetPos3d();
        return 1;
    }
    return LcOmVPSavedViewCommentIt::GetPosition(position);
}

int LcOmRedlineTagCommentIt::GetBounds(LcLBox3f *box) const
{
    if (!m_tag || !box || !m_tag->GetBox3dValid())
        return 0;
    *box = m_tag->GetBox();
    return 1;
}

void LcOmRedlineTagCommentIt::GetLabel(std::uint64_t id, LcUWideStringBuffer *label)
{
    // A translation that reads anything but the one 64-bit number is not
    // used: the shipped format is.
    if (LcOmWin32LocaleText::Format(label, kTagFormatKey, TagFormat(), id) < 0)
        label->SetFromUTF8String("");
}

void LcOmRedlineTagCommentIt::GetText(LcUWideStringBuffer *text) const
{
    LcOmVPSavedViewCommentIt::GetText(text);
    if (!m_tag)
        return;
    LcUWideStringBuffer label;
    GetLabel(m_tag->GetId(), &label);
    // Tag 7 in a view named "Lobby" reads "Lobby:Tag 7" with the fallback format; in a view itself
    // named "Tag 7" the label is not repeated.
    if (label != *text) {
        text->Append(u':');
        text->Append(label.GetString());
    }
}

void LcOmRedlineTagCommentIt::MakeCurrent(int)
{
    LcOmVPDialogBar *bar = LcOmVPDialogBar::GetBar();
    if (!m_tag || !bar)
        return;
    // The index is taken from the view's full comment list, not from the one-entry list that
    // GetComments returns.
    bar->SelectView(GetPath(), LcOmWin32RedlineTool::GetCommentIndex(GetView()->GetComments(), m_tag));
}

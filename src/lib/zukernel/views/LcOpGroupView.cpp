/*
 * Keeps an ordered, owned list of child nodes together with the parent link each child carries
 * back, and builds lookup, editing, merging and storage on the two. AddChild, InsertChild and
 * ReplaceChild set the parent of what they put in, while copying and binary reading fill the list
 * first and then call AdoptChildren. Append and Merge empty the other group by moving its nodes
 * out and then dropping its pointers. XML reading goes from SerialiseContentsXML through
 * newviewCallback into each child's SerialiseXML, with per-thread counters shared by the whole
 * tree to bound how many nodes are made.
 */
#include "views/LcOpGroupView.h"

#include "container/LcUWideTempStrVoidPtrDict.h"
#include "error/LcUError.h"
#include "progress/LcOpProgress.h"
#include "string/LcUWideLiteral.h"
#include "views/LcOpView.h"
#include "xml/LcUXMLStream.h"

namespace
{

constexpr LcUWideLiteral kView(u"view");
constexpr LcUWideLiteral kViewFolder(u"viewfolder");
constexpr LcUWideLiteral kAnimation(u"animation");
constexpr LcUWideLiteral kCutView(u"cutview");

// The read of a tree from XML under way on this thread: how deep in groups
// it is, how many views it made and how many it skipped over the limit.
thread_local int t_xml_depth = 0;
thread_local int t_xml_views = 0;
thread_local int t_xml_skipped = 0;

// Whether view is group or lies below it.
int IsWithin(const LcOpSavedView *view, const LcOpSavedView *group)
{
    // The climb starts at view itself, so a group counts as lying within itself; that is what
    // makes Append and Merge leave their own children alone when given this group.
    for (const LcOpSavedView *v = view; v; v = v->GetParent())
        if (v == group)
            return 1;
    return 0;
}

// The kind of node a child element names, -1 for none.
int KindOf(const unsigned short *name)
{
    if (LcUWideString::Equal(name, kView))
        return LcOpSavedView::eVIEW;
    if (LcUWideString::Equal(name, kViewFolder))
        return LcOpSavedView::eFOLDER;
    if (LcUWideString::Equal(name, kAnimation))
        return LcOpSavedView::eANIM;
    if (LcUWideString::Equal(name, kCutView))
        return LcOpSavedView::eCUT;
    return -1;
}

} // namespace

LcOpGroupView::LcOpGroupView(const LcOpGroupView &other) : LcOpSavedView(other), m_children(other.m_children)
{
    // Copied nodes start without a parent, because LcOpSavedView::Init clears it, so the links to
    // this group have to be set here.
    AdoptChildren();
}

LcOpGroupView &LcOpGroupView::operator=(const LcOpGroupView &other)
{
    if (this != &other) {
        LcOpSavedView::operator=(other);
        m_children = other.m_children;
        AdoptChildren();
    }
    return *this;
}

void LcOpGroupView::AdoptChildren()
{
    for (int i = 0; i < m_children.Size(); ++i)
        if (m_children[i])
            m_children[i]->EditParent() = this;
}

const LcOpSavedView *LcOpGroupView::GetChild(const LcUInt32Vector &path) const
{
    // An empty path ends at this group. For {2, 0} the first step takes the third child, which
    // must be a group for the second step to take its first child; a plain view or a cut there
    // gives null.
    const LcOpSavedView *at = this;
    for (int i = 0; i < path.Size(); ++i) {
        if (!at->IsGroupView())
            return nullptr;
        const LcOpGroupView *group = static_cast<const LcOpGroupView *>(at);
        unsigned index = path[i];
        if (index >= (unsigned)group->GetNumChildren())
            return nullptr;
        at = group->GetChild((int)index);
        // A list may hold an absent entry.
        if (!at)
            return nullptr;
    }
    return at;
}

LcOpSavedView *LcOpGroupView::GetChild(const LcUInt32Vector &path)
{
    // The cast of this to const selects the other overload; without it the call would resolve to
    // this method again and never end.
    return const_cast<LcOpSavedView *>(static_cast<const LcOpGroupView *>(this)->GetChild(path));
}

void LcOpGroupView::AddChild(LcOpSavedView *view)
{
    if (!view)
        return;
    view->EditParent() = this;
    if (!m_children.PushBackOwn(view))
        view->EditParent() = nullptr;
}

void LcOpGroupView::AddChildren(LcOpViewList *views)
{
    if (!views)
        return;
    for (int i = 0; i < views->Size(); ++i)
        AddChild((*views)[i]);
}

int LcOpGroupView::InsertChild(int index, LcOpSavedView *view)
{
    if (!view || index < 0 || index > m_children.Size())
        return 0;
    if (!m_children.InsertOwn(m_children.Begin() + index, view))
        return 0;
    // The parent is set only after the list has accepted the view, so a failed insertion leaves
    // the caller's view as it was.
    view->EditParent() = this;
    return 1;
}

int LcOpGroupView::FindChild(const LcOpSavedView *view) const
{
    return m_children.Find(view);
}

int LcOpGroupView::FindChildByName(const unsigned short *name) const
{
    // When several children share the name, the lowest index is returned.
    for (int i = 0; i < m_children.Size(); ++i)
        if (m_children[i] && LcUWideString::Equal(m_children[i]->GetName(), name))
            return i;
    return -1;
}

LcOpSavedView *LcOpGroupView::RemoveChild(int index)
{
    LcOpSavedView *view = m_children.Remove(index);
    if (view)
        view->EditParent() = nullptr;
    return view;
}

void LcOpGroupView::DeleteChild(int index)
{
    m_children.Erase(m_children.Begin() + index);
}

void LcOpGroupView::ReplaceChild(int index, LcOpSavedView *view)
{
    // A child replaced by itself stays: deleting it first would leave the
    // group holding a freed view.
    if (!view || index < 0 || index >= m_children.Size() || m_children[index] == view)
        return;
    delete m_children[index];
    // The slot is overwritten in place, so the count and the siblings' indices stay as they are
    // and remembered paths to the siblings still hold.
    m_children.Begin()[index] = view;
    view->EditParent() = this;
}

void LcOpGroupView::ReplaceChild(LcOpSavedView *old, LcOpSavedView *view)
{
    int index = old ? FindChild(old) : -1;
    if (index >= 0)
        ReplaceChild(index, view);
}

void LcOpGroupView::Append(LcOpGroupView *other)
{
    // A group below other would become a child of its own child.
    if (!other || IsWithin(this, other))
        return;
    for (int i = 0; i < other->m_children.Size(); ++i)
        if (other->m_children[i])
            AddChild(other->m_children[i]);
    // Until here both lists hold the same pointers. The other list must let go of them without
    // deleting, or the children just moved would be freed under this group.
    other->m_children.ClearAndTakeOwn();
}

int LcOpGroupView::MakeUniqueName(LcUWideStringBuffer *out, const unsigned short *name,
                                  const unsigned short *suffix) const
{
    LcUWideTempStrVoidPtrDict names;
    for (int i = 0; i < m_children.Size(); ++i)
        if (m_children[i])
            names.Enter(m_children[i]->GetName(), m_children[i]);
    return names.MakeUniqueName(out, name, suffix);
}

const LcOpSavedView *LcOpGroupView::RecursiveFindAnimationByName(const unsigned short *name) const
{
    for (int i = 0; i < m_children.Size(); ++i) {
        const LcOpSavedView *child = m_children[i];
        if (!child)
            continue;
        // A child is tested before its own children, and an animation with another name is still
        // searched, being a group too. If the first child is a folder holding an animation "a" and
        // the second is itself an animation "a", the one inside the folder is returned.
        if (child->GetType() == eANIM && LcUWideString::Equal(child->GetName(), name))
            return child;
        if (child->IsGroupView())
            if (const LcOpSavedView *found =
                    static_cast<const LcOpGroupView *>(child)->RecursiveFindAnimationByName(name))
                return found;
    }
    return nullptr;
}

LcOpSavedView *LcOpGroupView::RecursiveFindAnimationByName(const unsigned short *name)
{
    return const_cast<LcOpSavedView *>(
        static_cast<const LcOpGroupView *>(this)->RecursiveFindAnimationByName(name));
}

LcOpSavedView *LcOpGroupView::RecursiveFindFirstView()
{
    return const_cast<LcOpSavedView *>(static_cast<const LcOpGroupView *>(this)->RecursiveFindFirstView());
}

const LcOpSavedView *LcOpGroupView::RecursiveFindFirstView() const
{
    for (int i = 0; i < m_children.Size(); ++i) {
        const LcOpSavedView *child = m_children[i];
        if (!child)
            continue;
        // Cuts pass both tests unmatched. For the children cut, folder holding view A, view B, the
        // result is A, since the folder is searched to its end before B is looked at.
        if (child->GetType() == eVIEW)
            return child;
        if (child->IsGroupView())
            if (const LcOpSavedView *found =
                    static_cast<const LcOpGroupView *>(child)->RecursiveFindFirstView())
                return found;
    }
    return nullptr;
}

void LcOpGroupView::Merge(LcOpSavedView *other, const unsigned short *suffix)
{
    // A group below other would take in the branch that holds it: its
    // comments merge, its children stay where they are.
    LcOpSavedView::Merge(other, suffix);
    if (!other || !other->IsGroupView() || IsWithin(this, other))
        return;
    LcOpGroupView *from = static_cast<LcOpGroupView *>(other);
    // Only the names this group had before the merge.
    LcUWideTempStrVoidPtrDict names;
    // Where names repeat within this group, the first child in order is the one an incoming node
    // is compared and merged with.
    for (int i = 0; i < m_children.Size(); ++i) {
        void *found = nullptr;
        if (m_children[i] && !names.Find(m_children[i]->GetName(), &found))
            names.Enter(m_children[i]->GetName(), m_children[i]);
    }
    for (int i = 0; i < from->m_children.Size(); ++i) {
        LcOpSavedView *incoming = from->m_children[i];
        if (!incoming)
            continue;
        incoming->EditParent() = nullptr;
        void *found = nullptr;
        if (!names.Find(incoming->GetName(), &found)) {
            AddChild(incoming);
            continue;
        }
        LcOpSavedView *existing = static_cast<LcOpSavedView *>(found);
        // An equal name is not enough to merge: the kinds must match, and two plain views must
        // also compare equal in their LcOpAnonView part. An incoming "Front" that differs there is
        // kept as a separate child under a name made with the suffix. The kind is tested first
        // because the casts to LcOpView depend on it.
        int merge = existing->GetType() == incoming->GetType();
        if (merge && existing->GetType() == eVIEW)
            merge = static_cast<const LcOpAnonView &>(*static_cast<LcOpView *>(existing)) ==
                    static_cast<const LcOpAnonView &>(*static_cast<LcOpView *>(incoming));
        if (merge) {
            // For two groups this call recurses and moves the children out of incoming, so the
            // delete that follows does not take them along.
            existing->Merge(incoming, suffix);
            delete incoming;
        } else {
            LcUWideStringBuffer unique;
            names.MakeUniqueName(&unique, incoming->GetName(), suffix);
            incoming->SetName(unique.GetString());
            AddChild(incoming);
        }
    }
    // Each node listed here now belongs to this group or has been deleted above, so the list must
    // drop its pointers without touching the nodes.
    from->m_children.ClearAndTakeOwn();
}

void LcOpGroupView::UpdateModel(LcOpModelAction *action)
{
    m_children.UpdateModel(action);
}

void LcOpGroupView::SerialiseContentsXML(LcUXMLStream *stream)
{
    LcOpSavedView::SerialiseContentsXML(stream);
    if (stream->IsWriting()) {
        // Only a group without a parent reports, so nested groups do not restart the fraction.
        // With four children the reports are 0.25, 0.5, 0.75 and 1.0; an absent entry counts as a
        // step too. A zero result from Progress ends the loop with the remaining children
        // unwritten.
        LcOpProgress *progress = GetParent() ? nullptr : LcOpProgress::GetFromXMLStream(stream);
        int n = m_children.Size();
        for (int i = 0; i < n; ++i) {
            if (m_children[i])
                m_children[i]->SerialiseXML(stream);
            if (progress && !progress->Progress((double)(i + 1) / (double)n))
                break;
        }
        return;
    }
    // The outermost group read counts the views of the whole tree.
    if (t_xml_depth == 0) {
        // The depth counter marks the outermost group because the parent link cannot do so while
        // reading: newviewCallback adds a view to its group only after the view's own contents
        // were read, so a nested group has no parent yet at this point.
        t_xml_views = 0;
        t_xml_skipped = 0;
    }
    ++t_xml_depth;
    stream->ChildElements(newviewCallback, this);
    if (--t_xml_depth == 0 && t_xml_skipped > 0)
        LcUError::Post(LcUError::eWARNING, LcOpView::GetComponent(), "Too many saved views: %d skipped",
                       t_xml_skipped);
}

void LcOpGroupView::newviewCallback(LcUXMLStream *stream, const unsigned short *name, void *data)
{
    LcOpGroupView *group = static_cast<LcOpGroupView *>(data);
    int kind = KindOf(name);
    if (kind < 0) {
        LcUError::Post(LcUError::eWARNING, LcOpView::GetComponent(), "Invalid view type found");
        return;
    }
    if (t_xml_views >= kMaxXMLViews) {
        // A skipped group adds one to the count however many nodes it holds, since its contents
        // are not read.
        ++t_xml_skipped;
        return;
    }
    ++t_xml_views;
    // KindOf gives only kinds that CreateFromType can make, so null here means the allocation
    // failed: the class's operator new is noexcept, and the new expression then yields null
    // without running a constructor.
    LcOpSavedView *view = CreateFromType(kind);
    if (!view)
        return;
    view->SerialiseXML(stream);
    group->AddChild(view);
}

void LcOpGroupView::WriteGroupContents(LcUWriteStream *stream) const
{
    m_children.WriteContents(stream);
}

void LcOpGroupView::ReadGroupContents(LcUReadStream *stream, LcOaPartition *partition)
{
    m_children.ReadContents(stream, partition);
    // The links are not part of the binary form, so they are rebuilt from the list once it has
    // been read.
    AdoptChildren();
}

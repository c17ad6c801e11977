#include "views/LcOpGroupView.h"

#include "container/LcUWideTempStrVoidPtrDict.h"
#include "views/LcOpView.h"

LcOpGroupView::LcOpGroupView(const LcOpGroupView &other) : LcOpSavedView(other), m_children(other.m_children)
{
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

int LcOpGroupView::InsertChild(int index, LcOpSavedView *view)
{
    if (!view || index < 0 || index > m_children.Size())
        return 0;
    if (!m_children.InsertOwn(m_children.Begin() + index, view))
        return 0;
    view->EditParent() = this;
    return 1;
}

int LcOpGroupView::FindChild(const LcOpSavedView *view) const
{
    return m_children.Find(view);
}

int LcOpGroupView::FindChildByName(const unsigned short *name) const
{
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
    if (!view || index < 0 || index >= m_children.Size())
        return;
    delete m_children[index];
    m_children.Begin()[index] = view;
    view->EditParent() = this;
}

void LcOpGroupView::Append(LcOpGroupView *other)
{
    if (!other || other == this)
        return;
    for (int i = 0; i < other->m_children.Size(); ++i)
        if (other->m_children[i])
            AddChild(other->m_children[i]);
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
        if (child->GetType() == eANIM && LcUWideString::Equal(child->GetName(), name))
            return child;
        if (child->IsGroupView())
            if (const LcOpSavedView *found =
                    static_cast<const LcOpGroupView *>(child)->RecursiveFindAnimationByName(name))
                return found;
    }
    return nullptr;
}

const LcOpSavedView *LcOpGroupView::RecursiveFindFirstView() const
{
    for (int i = 0; i < m_children.Size(); ++i) {
        const LcOpSavedView *child = m_children[i];
        if (!child)
            continue;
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
    LcOpSavedView::Merge(other, suffix);
    if (!other || other == this || !other->IsGroupView())
        return;
    LcOpGroupView *from = static_cast<LcOpGroupView *>(other);
    // Only the names this group had before the merge.
    LcUWideTempStrVoidPtrDict names;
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
        int merge = existing->GetType() == incoming->GetType();
        if (merge && existing->GetType() == eVIEW)
            merge = static_cast<const LcOpAnonView &>(*static_cast<LcOpView *>(existing)) ==
                    static_cast<const LcOpAnonView &>(*static_cast<LcOpView *>(incoming));
        if (merge) {
            existing->Merge(incoming, suffix);
            delete incoming;
        } else {
            LcUWideStringBuffer unique;
            names.MakeUniqueName(&unique, incoming->GetName(), suffix);
            incoming->SetName(unique.GetString());
            AddChild(incoming);
        }
    }
    from->m_children.ClearAndTakeOwn();
}

void LcOpGroupView::UpdateModel(LcOpModelAction *action)
{
    m_children.UpdateModel(action);
}

void LcOpGroupView::WriteGroupContents(LcUWriteStream *stream) const
{
    m_children.WriteContents(stream);
}

void LcOpGroupView::ReadGroupContents(LcUReadStream *stream, LcOaPartition *partition)
{
    m_children.ReadContents(stream, partition);
    AdoptChildren();
}

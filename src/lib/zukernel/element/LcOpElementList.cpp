/*
 * Owns elements through raw pointers in a vector whose slot number is the class index, so a slot
 * may be null and every walk tests for that. Slots are added on demand and are never removed by
 * deleting an element. Overlay and SwapOver walk the other list, deal with empty slots themselves
 * and pass pairs whose contents must be joined to Combine. Overlay takes no pointer from the other
 * list, while SwapOver may move or trade pointers with it.
 */
#include "element/LcOpElementList.h"

#include <cstddef>
#include <utility>

#include "element/LcOpElementClass.h"

LcOpElementList::LcOpElementList(const LcOpElementList &other)
{
    *this = other;
}

LcOpElementList &LcOpElementList::operator=(const LcOpElementList &other)
{
    // Without this test a self-assignment would delete, in Clear, the very elements it is about to
    // copy.
    if (this == &other)
        return *this;
    Clear();
    m_elements.assign(other.m_elements.size(), nullptr);
    for (size_t i = 0; i < other.m_elements.size(); ++i) {
        if (!other.m_elements[i])
            continue;
        // When Create gives none the slot stays null, so the copy keeps the slot count of its
        // source but may hold fewer elements.
        LcOpElement *e = LcOpElement::Create((int)i);
        if (e)
            e->CopyFrom(other.m_elements[i]);
        m_elements[i] = e;
    }
    return *this;
}

LcOpElementList::~LcOpElementList()
{
    Clear();
}

LcOpElement *LcOpElementList::GetElement(int index) const
{
    if (index < 0 || index >= (int)m_elements.size())
        return nullptr;
    return m_elements[(size_t)index];
}

void LcOpElementList::Grow(int count)
{
    // The list only gets longer here. With 3 slots, CreateElement(5) calls Grow(6): slots 3 to 5
    // start out null and slot 5 is then filled.
    if (count > (int)m_elements.size())
        m_elements.resize((size_t)count, nullptr);
}

void LcOpElementList::Clear()
{
    // The loop variable is a reference, so the null lands in the slot itself and a later Clear or
    // the destructor does not delete the element twice.
    for (LcOpElement *&e : m_elements) {
        delete e;
        e = nullptr;
    }
}

void LcOpElementList::CreateElement(int index)
{
    if (index < 0)
        return;
    // The old element goes first, so if Create gives none the slot ends up empty instead of
    // keeping its former element.
    DeleteElement(index);
    Grow(index + 1);
    m_elements[(size_t)index] = LcOpElement::Create(index);
}

LcOpElement *LcOpElementList::RequireElement(int index)
{
    if (index < 0)
        return nullptr;
    if (LcOpElement *e = GetElement(index))
        return e;
    // The element is made before the list grows, so an index without a class leaves the number of
    // slots unchanged.
    LcOpElement *e = LcOpElement::Create(index);
    if (!e)
        return nullptr;
    Grow(index + 1);
    m_elements[(size_t)index] = e;
    return e;
}

void LcOpElementList::DeleteElement(int index)
{
    if (index < 0 || index >= (int)m_elements.size())
        return;
    delete m_elements[(size_t)index];
    m_elements[(size_t)index] = nullptr;
}

void LcOpElementList::Combine(LcOpElement *e, LcOpElement *q, OverlayOp op, const unsigned short *name,
                              int moving)
{
    const LcOpElementClass *c = q->GetTypeData();
    unsigned flags = c ? c->GetFlags() : 0;
    // An element whose class lacks the overlay flag, or that has no class record, is replaced
    // instead of overlaid.
    if (op == eOVERLAY_OVERLAY && !(flags & LcOpPluginEnum::eELEMENT_OVERLAY))
        op = eOVERLAY_REPLACE;
    if (op == eOVERLAY_REPLACE) {
        e->CopyFrom(q);
        return;
    }
    // eOVERLAY_KEEP and values outside the enum end here with e untouched.
    if (op != eOVERLAY_APPEND && op != eOVERLAY_OVERLAY && op != eOVERLAY_MERGE)
        return;
    // Unless the caller is moving contents, the join gets a filled clone, so whatever it does to
    // its source does not reach q, which still belongs to the other list.
    LcOpElement *source = q;
    if (!moving) {
        source = q->Clone();
        if (!source)
            return;
        source->CopyFrom(q);
    }
    if (op == eOVERLAY_APPEND)
        e->AppendContents(source, name);
    else if (op == eOVERLAY_OVERLAY)
        e->OverlayContents(source, name);
    else
        e->MergeContents(source, name);
    if (!moving)
        delete source;
}

void LcOpElementList::Overlay(const LcOpElementList &other, OverlayOp op, const unsigned short *name)
{
    if (&other == this)
        return;
    Grow((int)other.m_elements.size());
    for (size_t i = 0; i < other.m_elements.size(); ++i) {
        LcOpElement *q = other.m_elements[i];
        if (!q)
            continue;
        OverlayOp use = op;
        LcOpElement *e = m_elements[i];
        if (!e) {
            e = q->Clone();
            if (!e)
                continue;
            m_elements[i] = e;
            const LcOpElementClass *c = q->GetTypeData();
            // The new element is a bare clone without q's contents. Classes without
            // eELEMENT_OVERLAY_NEW get those by a plain replace; the others have the requested
            // operation run against the fresh element.
            if (!c || !(c->GetFlags() & LcOpPluginEnum::eELEMENT_OVERLAY_NEW))
                use = eOVERLAY_REPLACE;
        } else if ((unsigned)op > eOVERLAY_MERGE) {
            // The unsigned cast turns a negative op into a large number, so a single comparison
            // catches values on both sides of the enum.
            continue;
        }
        Combine(e, q, use, name, 0);
    }
}

void LcOpElementList::SwapOver(LcOpElementList &other, OverlayOp op, const unsigned short *name)
{
    if (&other == this)
        return;
    Grow((int)other.m_elements.size());
    for (size_t i = 0; i < other.m_elements.size(); ++i) {
        LcOpElement *q = other.m_elements[i];
        if (!q)
            continue;
        LcOpElement *e = m_elements[i];
        const LcOpElementClass *c = q->GetTypeData();
        unsigned flags = c ? c->GetFlags() : 0;
        if (!e) {
            if (!(flags & LcOpPluginEnum::eELEMENT_OVERLAY_NEW)) {
                // The pointer itself moves, and the other slot must be cleared because two lists
                // holding the same element would both delete it.
                m_elements[i] = q;
                other.m_elements[i] = nullptr;
                continue;
            }
            e = q->Clone();
            if (!e)
                continue;
            m_elements[i] = e;
        }
        OverlayOp use = op;
        if (use == eOVERLAY_OVERLAY && !(flags & LcOpPluginEnum::eELEMENT_OVERLAY))
            use = eOVERLAY_REPLACE;
        if (use == eOVERLAY_REPLACE) {
            // Replacing is a trade of pointers: this list's element, or the fresh clone made
            // above, goes to the other list. Nothing is copied or deleted, and each element still
            // has one owner.
            m_elements[i] = q;
            other.m_elements[i] = e;
        } else if (use == eOVERLAY_APPEND || use == eOVERLAY_OVERLAY || use == eOVERLAY_MERGE) {
            // The last argument hands q itself to the join without a clone. The other list still
            // owns q afterwards, though its contents may have changed.
            Combine(e, q, use, name, 1);
        }
    }
}

void LcOpElementList::SwapElement(LcOpElementList &other, int index)
{
    // The index may lie beyond one of the lists but not both. With 2 and 6 slots, index 4 passes,
    // the shorter list grows to 5 slots and the element changes sides, leaving null behind.
    if (index < 0 || (index >= (int)m_elements.size() && index >= (int)other.m_elements.size()))
        return;
    Grow(index + 1);
    other.Grow(index + 1);
    std::swap(m_elements[(size_t)index], other.m_elements[(size_t)index]);
}

void LcOpElementList::CopyElement(const LcOpElementList &other, int index)
{
    LcOpElement *q = other.GetElement(index);
    // An absent source empties the slot here too, so that afterwards both lists agree at this
    // index.
    if (!q) {
        DeleteElement(index);
        return;
    }
    // This is the case of copying from the list itself, where CreateElement would delete q before
    // CopyFrom could read it.
    if (q == GetElement(index))
        return;
    CreateElement(index);
    if (LcOpElement *e = GetElement(index))
        e->CopyFrom(q);
}

void LcOpElementList::PreWriteSceneOrSet(LcOpElementWriteContext *context)
{
    for (LcOpElement *e : m_elements)
        if (e)
            e->PreWriteSceneOrSet(context);
}

void LcOpElementList::PostWriteSceneOrSet(LcOpElementWriteContext *context, LcOpPluginEnum::SaveStatus status)
{
    for (LcOpElement *e : m_elements)
        if (e)
            e->PostWriteSceneOrSet(context, status);
}

void LcOpElementList::UpdateModel(LcOpModelAction *action)
{
    for (LcOpElement *e : m_elements)
        if (e)
            e->UpdateModel(action);
}

// Answers 1 when each element flagged eELEMENT_TKF passes its test: one with the overlay flag must
// manage to remove its overlay contents, one without it must have a counterpart in the other list.
// The first failure answers 0 at once, and elements in earlier slots have already had their
// overlay contents removed by then.
int LcOpElementList::PrepareForAlternativeOverlay(const LcOpElementList &other)
{
    for (size_t i = 0; i < m_elements.size(); ++i) {
        LcOpElement *e = m_elements[i];
        if (!e)
            continue;
        const LcOpElementClass *c = e->GetTypeData();
        unsigned flags = c ? c->GetFlags() : 0;
        if (!(flags & LcOpPluginEnum::eELEMENT_TKF))
            continue;
        if (flags & LcOpPluginEnum::eELEMENT_OVERLAY) {
            if (!e->RemoveOverlayContents())
                return 0;
        } else if (!other.GetElement((int)i)) {
            return 0;
        }
    }
    return 1;
}

/*
 * Stores, compares and shows one named selection. Its binary layouts carry no field tags, so a
 * read has to take the fields in exactly the order the matching write put them, while a single XML
 * routine serves both directions. MakeVisible runs inside one edit of the state: for each selected
 * tail it first clears hide overrides below the node, then climbs from the item towards the root.
 * Both walks change nodes through SetHidden, which locks each node separately.
 */
#include "selection/LcOpSelectionSet.h"

#include <algorithm>
#include <climits>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaGroup.h"
#include "scene/LcOaNode.h"
#include "selection/LcOpSelectPathIt.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"
#include "xml/LcUXMLStream.h"

namespace
{

// Below this format version the old layout stores the time as an Int32.
constexpr int kTimeTypeVersion = 5;

// The state part of node overrides, locked around each change of one.
constexpr unsigned kNodeOverridePart = 0x200000;

constexpr LcUWideLiteral kSetElement(u"selectionset");
constexpr LcUWideLiteral kNameValue(u"name");
constexpr LcUWideLiteral kCommentsElement(u"comments");

LcUComponent s_component;

// Sets the node's hide override to on under a lock of the node; a refused
// lock leaves the node as it is.
void SetHidden(LcOaNode *node, LcOpState *state, int on)
{
    // The lock lasts until the function returns, so it covers the flag change below.
    LcOpAutoLock lock(node, state, kNodeOverridePart);
    if (lock.IsLocked())
        node->SetOverrideFlag(on, LcOaNode::eOVERRIDE_HIDE);
}

} // namespace

int LcOpSelectionSet::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpSelectionSet", __FILE__);
    if (!start.IsFirst())
        return 0;
    // Reached by the first start only; a return of 0 means the component was already running, not
    // that starting failed.
    LcOpSelection::Initialise();
    return 1;
}

int LcOpSelectionSet::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpSelection::Terminate();
    return 1;
}

int LcOpSelectionSet::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOpSelectionSet::GetComponent()
{
    return &s_component;
}

bool LcOpSelectionSet::operator==(const LcOpSelectionSet &other) const
{
    // Comparing the comment counts here keeps the index into the other list in range in the loop
    // below.
    if (!LcUWideString::Equal(m_name, other.m_name) || !LcUWideString::Equal(m_author, other.m_author) ||
        m_time != other.m_time || m_comments.Size() != other.m_comments.Size())
        return false;
    for (int i = 0; i < m_comments.Size(); ++i)
        if (*m_comments[i] != *other.m_comments[i])
            return false;
    return m_content == other.m_content;
}

void LcOpSelectionSet::WriteContents(LcUWriteStream *stream) const
{
    m_content.WriteContents(stream);
    stream->WriteWideString(m_author);
    m_comments.WriteContents(stream);
    stream->WriteTime(m_time);
    stream->WriteWideString(m_name);
}

void LcOpSelectionSet::ReadContents(LcUReadStream *stream, unsigned version)
{
    m_content.ReadContents(stream, version);
    // The author is kept as a plain string, so it is read through a buffer; the name is a buffer
    // itself and is filled directly.
    LcUWideStringBuffer author;
    stream->ReadWideString(&author);
    m_author = author.GetString();
    m_comments.ReadContents(stream);
    m_time = (std::int64_t)stream->ReadTime();
    stream->ReadWideString(&m_name);
}

void LcOpSelectionSet::WriteContentsTK3(LcUWriteStream *stream, int useRedundantBits,
                                        const LcOaPathMap *map) const
{
    stream->WriteWideString(m_author);
    m_comments.WriteContents(stream);
    // Clamping keeps a late time at the end of the range instead of wrapping to a negative one:
    // 2147483700 is stored as 2147483647.
    if (stream->GetFormatVersion() < kTimeTypeVersion)
        stream->WriteInt32((std::int32_t)std::clamp<std::int64_t>(m_time, INT32_MIN, INT32_MAX));
    else
        stream->WriteTime(m_time);
    stream->WriteWideString(m_name);
    m_content.WriteContentsTK3(stream, useRedundantBits, map, nullptr);
}

void LcOpSelectionSet::ReadContentsTK3(LcUReadStream *stream, LcOaPartition *partition, unsigned version,
                                       const LcOaPathMap *map)
{
    LcUWideStringBuffer author;
    stream->ReadWideString(&author);
    m_author = author.GetString();
    m_comments.ReadContents(stream);
    // The width of the time follows the stream's own read version; the version argument is only
    // handed on to the content.
    if (stream->GetCurrentReadVersion() < kTimeTypeVersion)
        m_time = stream->ReadInt32();
    else
        m_time = (std::int64_t)stream->ReadTime();
    stream->ReadWideString(&m_name);
    m_content.ReadContentsTK3(stream, partition, version, map);
}

void LcOpSelectionSet::MakeVisible(LcOpState *state) const
{
    if (!state)
        return;
    state->BeginEdit(nullptr);
    const LcOpSelection &items = m_content.GetSelection(state);
    for (LcOpSelectPathIt it = items.BeginTailSelected(); it.IsValid(); it.Next()) {
        const LcOaPathLink *path = it.Current();
        LcOaNode *tail = path->GetNode();
        if (tail && tail->IsGroup())
            EnsureChildrenVisible(static_cast<LcOaGroup *>(tail), state);
        EnsurePathVisible(path, nullptr, state);
    }
    state->EndEdit();
}

// Descends into visible groups too, since a hidden node may lie below a visible one. The group
// itself is left to EnsurePathVisible.
void LcOpSelectionSet::EnsureChildrenVisible(LcOaGroup *group, LcOpState *state) const
{
    for (LcOaNode *child : group->GetChildren()) {
        if (!child)
            continue;
        if (child->IsOverrideHide())
            SetHidden(child, state, 0);
        if (child->IsGroup())
            EnsureChildrenVisible(static_cast<LcOaGroup *>(child), state);
    }
}

// Climbs until nothing at or above the link is hidden, so groups above the topmost hidden node
// keep their children as they are. With items A and B under a hidden group G, A's climb shows G
// and hides B; B's climb then shows B and stops at G, which is visible by now, so A stays visible.
// The first call passes no node below, which keeps the item's own children from being hidden.
void LcOpSelectionSet::EnsurePathVisible(const LcOaPathLink *path, LcOaNode *below, LcOpState *state) const
{
    for (const LcOaPathLink *link = path; link; link = link->GetParent()) {
        if (!IsNodeOrParentHidden(link))
            return;
        LcOaNode *node = link->GetNode();
        if (node) {
            if (node->IsOverrideHide())
                SetHidden(node, state, 0);
            // Only the way down to the item comes to light: the other
            // children of a group on it are hidden.
            if (below && node->IsGroup())
                for (LcOaNode *child : static_cast<LcOaGroup *>(node)->GetChildren())
                    if (child && child != below && !child->IsOverrideHide())
                        SetHidden(child, state, 1);
        }
        // A link without a node clears this, so the next group up hides none of its children.
        below = node;
    }
}

int LcOpSelectionSet::IsNodeOrParentHidden(const LcOaPathLink *path) const
{
    for (const LcOaPathLink *link = path; link; link = link->GetParent())
        if (link->GetNode() && link->GetNode()->IsOverrideHide())
            return 1;
    return 0;
}

void LcOpSelectionSet::SerialiseXML(LcUXMLStream *stream)
{
    stream->BeginElement(kSetElement);
    SerialiseContentsXML(stream);
    stream->EndElement();
}

void LcOpSelectionSet::SerialiseContentsXML(LcUXMLStream *stream)
{
    // The name goes by address because the same call fills it on reading and writes it out on
    // writing.
    stream->ValueWideStringBuffer(kNameValue, &m_name);
    m_content.SerialiseContentsXML(stream);
    stream->ChildElement(kCommentsElement, LcOpCommentList::elementCallback, &m_comments);
}

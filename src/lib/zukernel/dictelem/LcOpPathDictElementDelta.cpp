/*
 * Carries one dictionary change through prewrite, write and read, and looks after the value it
 * owns. UpdateModel enters the key in the link map ahead of writing; WriteContents and
 * ReadContents then share the order of kind, key and value, so a change to one needs the same
 * change in the other. The kind steers all of this: it decides whether the untyped key is a node
 * or a path link, and whether a value follows.
 */
#include "dictelem/LcOpPathDictElementDelta.h"

#include "action/LcOpModelAction.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "path/LcOaPathLinkMap.h"
#include "pathset/LcOaObjectProtocol.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

LcOpPathDictElementDelta::~LcOpPathDictElementDelta()
{
    SetValue(nullptr);
}

void LcOpPathDictElementDelta::SetValue(void *value)
{
    // Setting the pointer already held frees nothing, so that value stays usable.
    if (m_value && m_value != value && m_protocol)
        m_protocol->FreeObject(m_value);
    m_value = value;
}

void *LcOpPathDictElementDelta::TakeValue()
{
    void *value = m_value;
    // Without this the destructor would free a value the caller now owns.
    m_value = nullptr;
    return value;
}

void LcOpPathDictElementDelta::UpdateModel(LcOpModelAction *action)
{
    if (!action || action->GetType() != LcOpModelAction::ePREWRITE || m_kind == eNOTHING || !m_key)
        return;
    LcOaPathLinkMap *map = action->PrewritePathLinkMap();
    if (!map)
        return;
    if (IsNodeKind())
        map->AddNode(GetNode());
    else
        map->AddPathLink(GetPath());
}

void LcOpPathDictElementDelta::WriteContents(LcOpElementWriteContext *context) const
{
    LcUWriteStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    stream->WriteEnum((unsigned)m_kind);
    if (m_kind == eNOTHING)
        return;
    LcOaPathLinkMap *map = context->GetPathLinkMap();
    if (!map) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    if (IsNodeKind())
        map->WriteNode(stream, GetNode());
    else
        map->WritePathLink(stream, GetPath());
    // A remove ends here: eREMOVE_NODE gives 4 and the node, with no value after it.
    if (m_kind == eREMOVE_PATH || m_kind == eREMOVE_NODE)
        return;
    if (!m_protocol) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    m_protocol->SaveObject(stream, m_value);
}

void LcOpPathDictElementDelta::ReadContents(LcOpElementReadContext *context)
{
    SetValue(nullptr);
    m_key = nullptr;
    m_kind = eNOTHING;
    LcUReadStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    unsigned kind = stream->ReadEnum();
    if (stream->IsError() || kind == eNOTHING || kind > eREPLACE_NODE)
        return;
    // Has to precede the key, as IsNodeKind reads m_kind to choose between ReadNode and
    // ReadPathLink.
    m_kind = (Kind)kind;
    LcOaPathLinkMap *map = context->GetPathLinkMap();
    if (!map) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    if (IsNodeKind())
        m_key = map->ReadNode(stream, nullptr);
    else
        m_key = map->ReadPathLink(stream, nullptr);
    if (m_kind == eREMOVE_PATH || m_kind == eREMOVE_NODE || stream->IsError())
        return;
    if (!m_protocol) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    void *value = m_protocol->LoadObject(stream);
    // A failed load may still hand back an object; it is freed here and m_value stays null.
    if (stream->IsError()) {
        if (value)
            m_protocol->FreeObject(value);
        return;
    }
    m_value = value;
}

// The Vistrel element's delta: ownership of its entity and names, its
// undo record, and its keys in the kernel's pre-write pass.
#include "element/LcOwVistrelDelta.h"

#include "Utils/LcGuiWaitScope.h"

#include "lisesman.h"
#include "sn_api.h"

#include "action/LcOpModelAction.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "material/LcOwMaterial.h"
#include "path/LcOaPathLinkMap.h"
#include "scene/LcOaNode.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "util/LcOwUtil.h"
#include "vistrel/LcOaVistrelTextureSpace.h"

namespace
{

using Action = LcOpElementRWContext::Action;

// Holds one change as a kind plus the operands that kind uses, owns the kit entity and strings
// among them, and turns the whole into a stream record and back. Before a write, UpdateModel
// enters the path or node in the path-link map, because WriteContents can express a key only
// through that map. ReadContents resolves keys through the map of its own context and marks the
// stream as failed when a part does not fit. Records of the do, undo and redo actions travel
// without the material thumbnail, which reading renders again.
int IsUndoAction(Action action)
{
    return action >= LcOpElementRWContext::eACTION_DO && action <= LcOpElementRWContext::eACTION_REDO;
}

// Names are allocated by the kit because the Take methods free them with LiGStringDestroy.
char *KitCopy(const char *text)
{
    return text ? LiGStringCreate(text) : nullptr;
}

// A kit string of the text read; null for a null string or on error.
char *ReadKitString(LcUReadStream *stream)
{
    LcUStringBuffer text;
    if (!stream->ReadString(&text) || text.IsNull())
        return nullptr;
    return LiGStringCreate(text.GetString());
}

// An entity type read; anything but the three types fails the stream.
LcOwSerialize::EntityType CheckedType(LcUReadStream *stream, unsigned type)
{
    // A number from a failed read means nothing; returning here also keeps the stream's first
    // error instead of replacing it with a parse error.
    if (stream->IsError())
        return LcOwSerialize::eENTITY_USER;
    if (type > LcOwSerialize::eENTITY_STUB) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return LcOwSerialize::eENTITY_USER;
    }
    return LcOwSerialize::EntityType(type);
}

} // namespace

LcOwVistrelDelta::~LcOwVistrelDelta()
{
    // Done in the body, while the members still exist, so that m_kit_hold covers the destruction
    // of the entity.
    TakeEntity(nullptr);
    TakeName(nullptr);
    TakeNewName(nullptr);
}

void LcOwVistrelDelta::SetName(const char *name)
{
    // The copy is made before TakeName frees the old string, so passing in the result of GetName
    // works.
    TakeName(KitCopy(name));
}

void LcOwVistrelDelta::SetNewName(const char *name)
{
    TakeNewName(KitCopy(name));
}

void LcOwVistrelDelta::TakeName(char *name)
{
    // Handing back the string already held must not free it, hence the pointer comparison.
    if (m_name && m_name != name)
        LiGStringDestroy(m_name);
    m_name = name;
}

void LcOwVistrelDelta::TakeNewName(char *name)
{
    if (m_new_name && m_new_name != name)
        LiGStringDestroy(m_new_name);
    m_new_name = name;
}

// The caller now owns the string and has to free it; the cleared member keeps the destructor from
// freeing it too.
char *LcOwVistrelDelta::ReleaseName()
{
    char *name = m_name;
    m_name = nullptr;
    return name;
}

char *LcOwVistrelDelta::ReleaseNewName()
{
    char *name = m_new_name;
    m_new_name = nullptr;
    return name;
}

void LcOwVistrelDelta::TakeEntity(_LtEntity *entity)
{
    if (m_entity && m_entity != entity)
        LiEntityDestroy(m_entity);
    m_entity = entity;
    m_kit_hold.Take();
}

// Ownership passes to the caller, but m_kit_hold stays with this delta and does not protect the
// released entity.
_LtEntity *LcOwVistrelDelta::ReleaseEntity()
{
    _LtEntity *entity = m_entity;
    m_entity = nullptr;
    return entity;
}

void LcOwVistrelDelta::UpdateModel(LcOpModelAction *action)
{
    if (!action || action->GetType() != LcOpModelAction::ePREWRITE)
        return;
    LcOaPathLinkMap *map = action->PrewritePathLinkMap();
    if (!map)
        return;
    // Only kinds 5, 6 and 8 have a key in the model; the others add nothing to the map.
    if (m_kind == eADD_MAPPING || m_kind == eREMOVE_MAPPING) {
        if (m_path)
            map->AddPathLink(m_path);
        else if (m_node)
            map->AddNode(m_node);
    } else if (m_kind == eSET_TEXTURE_SPACE && m_node) {
        map->AddNode(m_node);
    }
}

void LcOwVistrelDelta::WriteContents(LcOpElementWriteContext *context) const
{
    LcUWriteStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    const int undo = IsUndoAction(context->GetAction());
    // The thumbnail is made again after reading: undo records leave it out.
    auto writeEntity = [&]() {
        if (undo && m_entity) {
            // A generic pointer of null clears the variable. This alters the held entity itself,
            // although the method is const.
            LtData none{};
            none.type = LtTypeGenericPtr;
            LiEntitySetVariable(m_entity, kThumbnailVariable, &none);
        }
        LcOwUtil::WriteEntity(stream, m_entity, LcOwSerialize::eHINT_SINGLE);
    };
    const LcOaPathLinkMap *map = context->GetPathLinkMap();
    auto writeNode = [&](const LcOaNode *node) {
        // A missing map or node fails the stream, as the reader could not resolve such a record.
        if (map && node)
            map->WriteNode(stream, node);
        else
            stream->SetError(LcUStream::ePARSE_ERROR);
    };
    stream->WriteEnum(m_kind);
    // The order of the fields in each case is the format, and ReadContents must consume them in
    // the same order.
    switch (m_kind) {
    case eADD_MATERIAL:
    case eEDIT_MATERIAL:
    case eREMOVE_MATERIAL:
        writeEntity();
        stream->WriteEnum(m_type);
        break;
    case eRENAME_MATERIAL:
        stream->WriteString(m_name);
        stream->WriteString(m_new_name);
        stream->WriteEnum(m_type);
        break;
    case eADD_MAPPING:
    case eREMOVE_MAPPING:
        stream->WriteString(m_name);
        stream->WriteEnum(m_type);
        stream->WriteBoolean(m_path != nullptr);
        if (!m_path)
            writeNode(m_node);
        else if (map)
            map->WritePathLink(stream, m_path);
        else
            stream->SetError(LcUStream::ePARSE_ERROR);
        break;
    case eCHANGE_BACKGROUND:
        if (!m_entity) {
            // The marker takes the slot where the reader expects the type, so an empty background
            // is written as 7, 3 and then the real type.
            stream->WriteEnum(kNoEntity);
            stream->WriteEnum(m_type);
            break;
        }
        // Here the type comes before the entity, the reverse of the material kinds.
        stream->WriteEnum(m_type);
        writeEntity();
        break;
    case eSET_TEXTURE_SPACE:
        stream->WriteEnum((unsigned)m_mapping);
        writeNode(m_node);
        stream->WriteBoolean(m_entity != nullptr);
        if (m_entity)
            writeEntity();
        break;
    default:
        break;
    }
}

void LcOwVistrelDelta::ReadContents(LcOpElementReadContext *context)
{
    LcUReadStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    // Everything is reset first, so a reused delta keeps nothing of its former change when the
    // read stops early. The path and node are merely forgotten, since the model owns them.
    TakeEntity(nullptr);
    TakeName(nullptr);
    TakeNewName(nullptr);
    m_path = nullptr;
    m_node = nullptr;
    m_type = LcOwSerialize::eENTITY_USER;
    m_mapping = 0;
    const unsigned kind = stream->ReadEnum();
    // Kind 8 is accepted, while 0 or 9 becomes eNONE, which reads no further fields and raises no
    // error here.
    m_kind = !stream->IsError() && kind >= eADD_MATERIAL && kind <= eSET_TEXTURE_SPACE ? Kind(kind) : eNONE;
    const int undo = IsUndoAction(context->GetAction());
    auto readEntity = [&]() {
        if (stream->IsError())
            return;
        _LtEntity *entity = LcOwUtil::ReadEntity(stream, LcOwSerialize::eHINT_SINGLE);
        if (!entity) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return;
        }
        // Records of other actions were written with the thumbnail variable untouched, so nothing
        // is rendered for them.
        if (undo) {
            // The thumbnail renders on this thread with the kit's workers:
            // their notifications must not wait for it.
            LcGuiWaitScope waiting;
            LiEntityAction(entity, kThumbnailAction, nullptr);
        }
        TakeEntity(entity);
    };
    const LcOaPathLinkMap *map = context->GetPathLinkMap();
    auto readNode = [&]() -> const LcOaNode * {
        if (stream->IsError())
            return nullptr;
        const LcOaNode *node = map ? map->ReadNode(stream, nullptr) : nullptr;
        if (!node)
            stream->SetError(LcUStream::ePARSE_ERROR);
        return node;
    };
    switch (m_kind) {
    case eADD_MATERIAL:
    case eEDIT_MATERIAL:
    case eREMOVE_MATERIAL:
        readEntity();
        m_type = CheckedType(stream, stream->ReadEnum());
        // The record of these kinds has no name field; the name comes from the entity, and this
        // delta takes over the string returned.
        if (m_entity)
            TakeName(LcOwMaterial::GetName(m_entity));
        break;
    case eRENAME_MATERIAL:
        TakeName(ReadKitString(stream));
        TakeNewName(ReadKitString(stream));
        m_type = CheckedType(stream, stream->ReadEnum());
        break;
    case eADD_MAPPING:
    case eREMOVE_MAPPING: {
        TakeName(ReadKitString(stream));
        m_type = CheckedType(stream, stream->ReadEnum());
        const int isPath = stream->ReadBoolean();
        // Without a valid Boolean there is no telling whether a path or a node follows.
        if (stream->IsError())
            break;
        if (isPath) {
            m_path = map ? map->ReadPathLink(stream, nullptr) : nullptr;
            if (!m_path)
                stream->SetError(LcUStream::ePARSE_ERROR);
        } else {
            m_node = readNode();
        }
        break;
    }
    case eCHANGE_BACKGROUND: {
        const unsigned type = stream->ReadEnum();
        // After 7, a 3 means that the real type follows and m_entity stays null; any other number
        // is itself the type, with an entity behind it.
        if (type == kNoEntity) {
            m_type = CheckedType(stream, stream->ReadEnum());
            break;
        }
        m_type = CheckedType(stream, type);
        readEntity();
        break;
    }
    case eSET_TEXTURE_SPACE: {
        const unsigned mapping = stream->ReadEnum();
        if (!stream->IsError() && mapping > LcOaVistrelTextureSpace::eMAPPING_5)
            stream->SetError(LcUStream::ePARSE_ERROR);
        // A rejected mapping is stored as 0, so m_mapping never holds a value out of range.
        m_mapping = stream->IsError() ? 0 : (int)mapping;
        m_node = readNode();
        // The node may exist in the map and still be of the wrong sort. It stays in m_node, so
        // callers must look at the stream's error before using the delta.
        if (m_node && !m_node->IsGeometry())
            stream->SetError(LcUStream::ePARSE_ERROR);
        // After an earlier error readEntity returns at once, so no entity is made from a broken
        // record.
        if (stream->ReadBoolean())
            readEntity();
        break;
    }
    default:
        break;
    }
}

// The texture spaces of the Vistrel element: entries, records, merging and
// the setting of a node's mapping.
#include "texture/LcOwTextureSpaceDict.h"

#include "lisesman.h"
#include "sn_api.h"

#include "action/LcOpModelAction.h"
#include "box/LcOgOrientedBoxBuilder.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "geomnode/LcOaExGeometry.h"
#include "pathset/LcOaPathMap.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUWriteStream.h"
#include "texture/LcOwProjectionFit.h"
#include "texture/LcOwTextureSpaceProtocol.h"

#include <vector>

namespace
{

// Keeps owned LcOwTextureSpace values in m_dict under their geometry nodes, with m_protocol doing
// the freeing, saving, loading and copying of the values. Find, Enter and Remove are the basic
// steps, and AddMapping builds on them to turn a picked mapping into an entry or into no entry.
// The dictionary calls back into the protocol while it writes or reads, so the action and the
// partial flag are set there first. WriteTK3 and ReadTK3 go round those callbacks: they name nodes
// through a path map and handle the texture space records directly.
LcUComponent s_component;

// From this version file sets store entity types, and leave out what the
// published model brings.
constexpr int kLastUntypedVersion = 66;
// The only form of the older record.
constexpr unsigned kOlderForm = 1;
// What LcOaPathMap answers for a node it did not find.
constexpr int kNotFound = LcOaBasePath::ImplicitNone;
// AddMapping accepts 0 up to this value, so 5 passes and 6 is refused before anything is touched.
constexpr int kLastMapping = LcOaVistrelTextureSpace::eMAPPING_5;
// The name of a fitted texture space's kit entity.
constexpr const char *kFittedEntityName = "texture space shader";

// Null comes back both for a null node and for one that is not geometry, so callers need a single
// test. The downcast is valid only because IsGeometry() was asked first.
const LcOaExGeometry *GeometryKey(const LcOaNode *node)
{
    return node && node->IsGeometry() ? static_cast<const LcOaExGeometry *>(node) : nullptr;
}

} // namespace

int LcOwTextureSpaceDict::Initialise()
{
    // The error and box builder components are started only when this call reports true;
    // Terminate() stops them under the matching condition, in reverse order.
    if (s_component.Initialise("LcOwTextureSpaceDict", "LcOwTextureSpaceDict.cpp")) {
        LcUError::Initialise();
        LcOgOrientedBoxBuilder::Initialise();
    }
    return s_component.IsInitialised();
}

int LcOwTextureSpaceDict::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOgOrientedBoxBuilder::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcOwTextureSpaceDict::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOwTextureSpaceDict::GetComponent()
{
    return &s_component;
}

// m_protocol is declared before m_dict in the class, so it already exists when the dictionary is
// given its raw pointer. Reordering the two members would pass a pointer from an unset unique_ptr.
LcOwTextureSpaceDict::LcOwTextureSpaceDict()
    : m_protocol(std::make_unique<LcOwTextureSpaceProtocol>()), m_dict(m_protocol.get())
{}

LcOwTextureSpaceDict::~LcOwTextureSpaceDict()
{
    // The values go through the protocol while it lives.
    m_dict.RemoveAll(1);
}

LcOwTextureSpace *LcOwTextureSpaceDict::Find(const LcOaExGeometry *geometry) const
{
    void *value = nullptr;
    if (!geometry || !m_dict.Find(static_cast<const LcOaNode *>(geometry), &value))
        return nullptr;
    return static_cast<LcOwTextureSpace *>(value);
}

// The dictionary owns the new object; the returned pointer is for filling it in and must not be
// deleted or kept past the entry's replacement or removal.
LcOwTextureSpace *LcOwTextureSpaceDict::Enter(const LcOaExGeometry *geometry)
{
    if (!geometry)
        return nullptr;
    auto *textureSpace = new LcOwTextureSpace;
    m_dict.Enter(static_cast<const LcOaNode *>(geometry), textureSpace);
    return textureSpace;
}

LcOwTextureSpace *LcOwTextureSpaceDict::Enter(const LcOaExGeometry *geometry,
                                              const LcOwTextureSpace &textureSpace)
{
    if (!geometry)
        return nullptr;
    auto *copy = new LcOwTextureSpace(textureSpace);
    m_dict.Enter(static_cast<const LcOaNode *>(geometry), copy);
    return copy;
}

int LcOwTextureSpaceDict::Remove(const LcOaExGeometry *geometry)
{
    return geometry ? m_dict.Remove(static_cast<const LcOaNode *>(geometry)) : 0;
}

void LcOwTextureSpaceDict::RemoveAll()
{
    m_dict.RemoveAll(1);
}

void LcOwTextureSpaceDict::UpdateModel(LcOpModelAction *action)
{
    // Cleared before the null test, so a partial flag left by an earlier write cannot affect a
    // pass that is not a prewrite.
    m_protocol->SetPartialWrite(0);
    if (!action)
        return;
    if (action->GetType() == LcOpModelAction::ePREWRITE) {
        LcOpElementWriteContext *context = action->PrewritePathLinkContext();
        const LcUWriteStream *stream = context ? context->GetStream() : nullptr;
        // This must agree with the choice in WriteContents, or the path-link map and the record
        // would cover different nodes. With eACTION_TKF, version 66 gives the full form and
        // version 67 the partial one.
        m_protocol->SetPartialWrite(context && stream &&
                                    context->GetAction() == LcOpElementRWContext::eACTION_TKF &&
                                    stream->GetFormatVersion() > kLastUntypedVersion);
    }
    // Comes last because the pass over the entries may ask the protocol whether the write is
    // partial.
    action->Apply(&m_dict);
}

void LcOwTextureSpaceDict::WriteContents(LcUWriteStream *stream, Action action)
{
    m_protocol->SetAction(action);
    m_protocol->SetPartialWrite(action == LcOpElementRWContext::eACTION_TKF &&
                                stream->GetFormatVersion() > kLastUntypedVersion);
    m_dict.WriteContents(stream);
}

void LcOwTextureSpaceDict::ReadContents(LcUReadStream *stream, Action action)
{
    // LoadObject hands this action to the texture spaces it reads, so it has to be in place before
    // the dictionary starts reading.
    m_protocol->SetAction(action);
    m_dict.ReadContents(stream, 0);
    // Texture spaces belong to geometry nodes alone; a damaged record may
    // name paths or other nodes.
    std::vector<const LcOaNode *> strays;
    // Keys are gathered first and removed afterwards, so that the dictionary does not change under
    // its own iterator.
    for (LcOaPathVoidPtrDictNodeIt it = m_dict.BeginNodes(); it.IsValid(); it.Next())
        if (!GeometryKey(it.GetKey()))
            strays.push_back(it.GetKey());
    for (const LcOaNode *node : strays)
        m_dict.Remove(node);
    std::vector<const LcOaPathLink *> paths;
    for (LcOaPathVoidPtrDictPathIt it = m_dict.BeginPaths(); it.IsValid(); it.Next())
        paths.push_back(it.GetKey());
    for (const LcOaPathLink *link : paths)
        m_dict.Remove(link);
}

void LcOwTextureSpaceDict::AppendContents(const LcOwTextureSpaceDict &other)
{
    // Appending to itself would make Enter destroy the very texture space that theirs points to,
    // before its mapping and shader were read.
    if (&other == this)
        return;
    for (LcOaPathVoidPtrDictNodeIt it = other.m_dict.BeginNodes(); it.IsValid(); it.Next()) {
        const auto *theirs = static_cast<const LcOwTextureSpace *>(it.GetValue());
        const LcOaExGeometry *geometry = GeometryKey(it.GetKey());
        if (theirs && geometry)
            Enter(geometry)->SetValue(theirs->GetMapping(), theirs->GetShader());
    }
}

void LcOwTextureSpaceDict::PostWriteSceneOk()
{
    // From here on ShouldWriteObject() answers 0 for these entries, and AddMapping sees them as
    // the model's, so picking box or explicit enters an override where it would otherwise remove
    // the entry.
    for (LcOaPathVoidPtrDictNodeIt it = m_dict.BeginNodes(); it.IsValid(); it.Next())
        if (auto *textureSpace = static_cast<LcOwTextureSpace *>(it.GetValue()))
            textureSpace->SetType(LcOwSerialize::eENTITY_SCENE);
}

void LcOwTextureSpaceDict::Swap(LcOwTextureSpaceDict &other)
{
    // The path dictionaries swap their protocol pointers with their entries.
    m_protocol.swap(other.m_protocol);
    m_dict.Swap(other.m_dict);
}

void LcOwTextureSpaceDict::WritePathsToPathMapTK3(LcOaPathMap *pathMap) const
{
    for (LcOaPathVoidPtrDictNodeIt it = m_dict.BeginNodes(); it.IsValid(); it.Next())
        pathMap->AddPathsBetween(const_cast<LcOaNode *>(it.GetKey()));
}

void LcOwTextureSpaceDict::WriteTK3(LcUWriteStream *stream, const LcOaPathMap *pathMap) const
{
    stream->WriteEnum(kOlderForm);
    // The count covers node entries only, matching the loop below; ReadTK3 relies on the same
    // order of form, count, then paths and record for each node.
    stream->WriteInt32(m_dict.GetNumNodes());
    for (LcOaPathVoidPtrDictNodeIt it = m_dict.BeginNodes(); it.IsValid(); it.Next()) {
        pathMap->WritePathsBetween(stream, it.GetKey());
        static_cast<LcOwTextureSpace *>(it.GetValue())
            ->WriteContents(stream, LcOpElementRWContext::eACTION_NONE);
    }
}

void LcOwTextureSpaceDict::ReadTK3(LcUReadStream *stream, LcOpElementReadContext *,
                                   const LcOaPathMap *pathMap)
{
    // Emptied before anything is read, so a stream that fails at the form leaves an empty
    // dictionary, and one that fails later leaves the entries read so far.
    m_dict.RemoveAll(1);
    const unsigned form = stream->ReadEnum();
    if (stream->IsError())
        return;
    if (form != kOlderForm) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    const int count = stream->ReadInt32();
    // Every entry consumes data, so a damaged count ends with the stream.
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        LcOaNode *node = nullptr;
        const int match = pathMap->ReadPathsBetween(stream, &node);
        // The record is read even when the node was not matched, because the stream must stand at
        // the next entry's paths for the following round.
        auto *textureSpace = new LcOwTextureSpace;
        if (!stream->IsError())
            textureSpace->ReadContents(stream, LcOpElementRWContext::eACTION_NONE);
        const LcOaExGeometry *geometry = GeometryKey(node);
        if (match != kNotFound && geometry && !stream->IsError())
            m_dict.Enter(static_cast<const LcOaNode *>(geometry), textureSpace);
        else
            delete textureSpace;
    }
}

// Tests and fitting come before Enter(), since Enter() destroys the node's present texture space
// and a refusal has to leave it alone.
int LcOwTextureSpaceDict::AddMapping(_LtEntity *entity, const LcOaExGeometry *geometry, int mapping,
                                     int hasTextureCoordinates)
{
    if (!geometry || mapping < 0 || mapping > kLastMapping)
        return 0;
    const auto kind = static_cast<LcOwTextureSpace::Mapping>(mapping);
    if (entity) {
        Enter(geometry)->SetValue(kind, entity);
        return 1;
    }
    const LcOwTextureSpace *present = Find(geometry);
    // Taken as a plain value now, because present dangles once Enter() or Remove() has run.
    const int overridesModel = present && present->GetType() == LcOwSerialize::eENTITY_SCENE;
    switch (mapping) {
    case LcOaVistrelTextureSpace::eMAPPING_0:
        // Without an entry, a node with coordinates would not show box, so box is then stored
        // explicitly. For example, mapping 0 with hasTextureCoordinates 1 enters an empty texture
        // space, while with 0 and no model entry it removes.
        if (overridesModel || hasTextureCoordinates)
            Enter(geometry);
        else
            Remove(geometry);
        return 1;
    case LcOaVistrelTextureSpace::eMAPPING_5:
        if (overridesModel)
            Enter(geometry)->SetValue(kind, static_cast<_LtEntity *>(nullptr));
        else
            Remove(geometry);
        return 1;
    case LcOaVistrelTextureSpace::eMAPPING_4:
        return 0;
    default:
        break;
    }
    _LtShader *shader = LcOwProjectionFit::MakeShader(geometry, mapping);
    if (!shader)
        return 0;
    _LtEntity *fitted = LiEntityCreateTextureSpace(kFittedEntityName, shader);
    // The shader is only needed to build the entity, so it is released before the test and does
    // not leak when no entity was made.
    LiShaderDestroy(shader);
    if (!fitted)
        return 0;
    Enter(geometry)->SetValue(kind, fitted);
    // SetValue took its own copy, so the local entity is released here.
    LiEntityDestroy(fitted);
    return 1;
}

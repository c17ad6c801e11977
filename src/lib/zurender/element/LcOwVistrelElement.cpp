// The Vistrel element: its component and class, its value in documents
// (the current form and the older one), merging, and the edits that build
// and apply its deltas.
#include "element/LcOwVistrelElement.h"

#include "element/LcOwKitHold.h"

#include "element/LcOwDeltaCommit.h"
#include "element/LcOwVistrelDelta.h"

#include "lishaddb.h"
#include "lisesman.h"
#include "sn_api.h"

#include "archive/LcOaArchive.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "fragment/LcOaFragment.h"
#include "geometry/ZuglGeometry.h"
#include "geomnode/LcOaExGeometry.h"
#include "material/LcOwMaterial.h"
#include "object/LcOaBaseStreamContext.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaBasePath.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaPathLinkMap.h"
#include "pathset/LcOaPathMap.h"
#include "resource/LcOwResource.h"
#include "resource/LcOwVistrelResourceFile.h"
#include "resource/LcUResource.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"
#include "unit/LcOaUnit.h"
#include "util/LcOwUtil.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace
{

// Counts the rendering kit's starts and stops, and carries a review's visual settings through
// documents, copies, merges and undo. Starts, stops and holds change the count of one component
// under one mutex, and the kit is torn down when the last count goes. An edit meant for undo does
// not touch the dictionaries itself: it fills a delta for LcOwCommitDelta, and ApplyDelta makes
// the change and returns the inverse. WriteValue and ReadValue must stay mirror images of each
// other in both forms, and CopyFrom depends on that because it copies by writing to memory and
// reading back.
LcUComponent s_component;
// Set when a post needed the component before any start: that record then
// stands for the first counted start.
std::atomic<bool> s_component_lent{false};
// Held for the whole of a start or stop. It is not recursive, so code that runs inside Initialise
// or Terminate must not reach a path that locks it again.
std::mutex s_component_mutex;

using Delta = LcOwVistrelDelta;
using Action = LcOpElementRWContext::Action;

constexpr LtNat32 kShaderVariable = 65;
constexpr const char *kColourArgument = "colour";
// The name of the entity of a texture-space change.
constexpr const char *kTextureEntityName = "texture";
// The older form: its Int32 forms, and the write version from which the
// unit factor is no longer written.
constexpr int kFormMaterialsOnly = 1, kFormWithUnits = 2, kFormCurrent = 3, kLastUnitsVersion = 4;
// Feet as the older form writes them: slightly off the exact 0.3048, and
// within kUnitTolerance of it, so that it reads back as feet.
constexpr double kOlderFeetFactor = 0.304794509;
constexpr double kUnitTolerance = 0.0001;

// The buffer is a function-local static, so it exists from its first use, even when the class name
// is asked for during static initialisation, and it outlives the pointer that ClassUserName hands
// out.
LcUWideStringBuffer &UserName()
{
    static LcUWideStringBuffer name;
    return name;
}

// The caller owns the result. ApplyDelta builds its inverses with this and returns them to its own
// caller.
Delta *NewDelta(Delta::Kind kind)
{
    Delta *delta = new Delta;
    delta->SetKind(kind);
    return delta;
}

// A copy of entity named name (null: the kit's naming), for a delta.
_LtEntity *Copy(_LtEntity *entity, const char *name)
{
    // The const_cast only fits the signature of CopyEntity, which takes a plain char pointer.
    return LcOwUtil::CopyEntity(entity, const_cast<char *>(name));
}

} // namespace

LcUComponent *LcOwVistrelElement::GetComponent()
{
    // Checked once without the lock, so the usual call costs no locking, and again under it, so
    // two threads cannot both start the component. The unlocked check also lets code running
    // inside Initialise or Terminate call this without deadlock, as the component is already
    // started there.
    if (!s_component.IsInitialised()) {
        std::lock_guard<std::mutex> hold(s_component_mutex);
        if (!s_component.IsInitialised() && s_component.Initialise(kClassName, nullptr))
            s_component_lent = true;
    }
    return &s_component;
}

// The text is fetched again on each call into one shared buffer, so a caller should not keep an
// earlier pointer across a later call. A null or empty text falls back to the fixed name.
const unsigned short *LcOwVistrelElement::ClassUserName()
{
    LcUWideStringBuffer &name = UserName();
    name = LcOwVistrelResourceFile::GetString(LcOwVistrelResourceFile::eVISTREL_ELEMENT_NAME);
    if (name.IsNull() || !*name.GetString())
        name.SetString(LcUWideLiteral(u"Undo Vistrel"));
    return name.GetString();
}

// Returns the count after the start. From a clean state the first call brings it to 1 and starts
// the kit; a second call only brings it to 2 and leaves at the early return.
int LcOwVistrelElement::Initialise()
{
    std::lock_guard<std::mutex> hold(s_component_mutex);
    int first;
    // A lent component already has a count of 1 that no caller owns. This start adopts that count
    // instead of adding one, so a single Terminate still reaches the teardown, and it goes on to
    // start the kit, which lending did not do.
    if (s_component_lent.exchange(false))
        first = 1;
    else
        first = s_component.Initialise(kClassName, nullptr);
    if (!first)
        return s_component.IsInitialised();
    // Error reporting starts first so that a failing kit start can be posted. Terminate stops
    // these parts in exactly the reverse order, so a part added here needs its counterpart at the
    // mirrored place there.
    LcUError::Initialise();
    LcUWideStringBuffer dir;
    LcOwResource::GetTessalyDir(&dir);
    // A failure is posted and the start carries on, so the element can still be read, written and
    // copied as data.
    if (const unsigned status = InitialiseKIVO(dir.GetString()))
        LcUError::Post(LcUError::eWARNING, &s_component, "KIVO failed to initialise, status %d", (int)status);
    LcUResource::Initialise();
    LcOwUtil::Initialise();
    LcOwTextureSpaceDict::Initialise();
    LcOpElement::Initialise();
    LcOpElementT::Initialise();
    return s_component.IsInitialised();
}

// Returns 1 only for the call that tears the kit down. With two starts, the first call takes the
// count from 2 to 1 and returns 0, and the second runs the teardown and returns 1.
int LcOwVistrelElement::Terminate()
{
    std::lock_guard<std::mutex> hold(s_component_mutex);
    // A lent count belongs to no caller, so a stop without a matching start must not consume it.
    if (!s_component.IsInitialised() || s_component_lent)
        return 0;
    if (s_component.IsInitialised() > 1) {
        s_component.Terminate();
        return 0;
    }
    LcOpElementT::Terminate();
    LcOpElement::Terminate();
    LcOwTextureSpaceDict::Terminate();
    LcOwUtil::Terminate();
    LcUResource::Terminate();
    TerminateKIVO();
    LcUError::Terminate();
    // The component goes last. While it still counts as started, GetComponent returns without
    // locking; were it stopped earlier, a post made during the teardown would try to take the
    // mutex this method already holds.
    s_component.Terminate();
    return 1;
}

// The check and the extra count happen under one lock, so the kit cannot be torn down between
// them.
int LcOwVistrelElement::HoldKit()
{
    std::lock_guard<std::mutex> hold(s_component_mutex);
    if (s_component_lent || !s_component.IsInitialised())
        return 0;
    // The count is at least 1 here, so this only raises it and starts nothing.
    s_component.Initialise(kClassName, nullptr);
    return 1;
}

// Giving the count back may be what stops the kit. After one start (1), a hold (2) and a Terminate
// (1), the kit is still running, and this destructor's Terminate takes the last count and tears it
// down.
LcOwKitHold::~LcOwKitHold()
{
    if (m_held)
        LcOwVistrelElement::Terminate();
}

// Takes at most one count per object, however often it is called. If the kit has not started,
// m_held stays false, so a later call can try again.
void LcOwKitHold::Take()
{
    if (!m_held)
        m_held = LcOwVistrelElement::HoldKit() != 0;
}

// A lent component reports 0: posts can use it, but the kit behind it has not been started.
int LcOwVistrelElement::IsInitialised()
{
    return s_component_lent ? 0 : s_component.IsInitialised();
}

LcOwVistrelElement::~LcOwVistrelElement()
{
    // Pending deltas hold kit entities: free them while the kit lives.
    ClearDeltas();
    m_materials.RemoveAllMaterials();
    m_background.Clear();
}

// ---------------------------------------------------------------------------
// Copying, merging and the document passes.

LcOaPartition *LcOwVistrelElement::FindRootPartition() const
{
    // Any one key is enough, because the keys belong to the same model. The search takes the first
    // mapping that yields a link, using a node's first instance when the mapping has no path, and
    // skips nodes without an instance.
    const LcOaPathLink *link = nullptr;
    std::vector<std::unique_ptr<LcOwMaterialMapping>> mappings;
    m_materials.GetMappings(&mappings);
    for (const auto &mapping : mappings) {
        link = mapping->GetPath() ? mapping->GetPath()
                                  : (mapping->GetNode() ? mapping->GetNode()->GetFirstInstance() : nullptr);
        if (link)
            break;
    }
    // Texture spaces are searched only when no material mapping gave a link.
    for (LcOaPathVoidPtrDictNodeIt it = m_texture_spaces.GetDict().BeginNodes(); !link && it.IsValid();
         it.Next())
        link = it.GetKey()->GetFirstInstance();
    LcOaNode *head = link ? link->GetHead() : nullptr;
    // A link whose topmost node is not a partition counts as no root, which also protects the
    // cast.
    return head && head->IsPartition() ? static_cast<LcOaPartition *>(head) : nullptr;
}

// Works in two stages: the other element is written to a memory archive, then read into a
// temporary. This element changes only after both stages have succeeded.
void LcOwVistrelElement::CopyFrom(const LcOpElement *other)
{
    // Equal type data is what makes the static_cast below valid.
    if (!other || other == this || other->GetTypeData() != GetTypeData())
        return;
    const auto *from = static_cast<const LcOwVistrelElement *>(other);
    LcOaPartition *root = from->FindRootPartition();
    LcUStreamBlockBuffer buffer;
    LcOaArchive archive(&buffer);
    archive.SetAscii(0);
    archive.SetCompressed(0);
    {
        // The root and the path numbering must be in place before the value is written, because
        // the keys are stored relative to them. The reading half builds the matching map from the
        // same root. Without a root there are no maps.
        LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(&archive);
        base->SetRootPartition(root);
        if (root)
            base->GetPathLinkMap()->GenerateWriteMap(&archive);
        LcOpElementWriteContext context(&archive, LcOpElementRWContext::eACTION_COPY, nullptr, root, nullptr);
        if (!archive.BeginWrite(0))
            return;
        from->WriteValue(&context, nullptr);
        if (archive.IsError() || !archive.EndWrite())
            return;
    }
    // Reads go into this temporary, so the early returns below can simply drop a half-read value.
    LcOwVistrelElement copy;
    LcUReadStream *in = archive.GetReadStream();
    LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(in);
    base->SetRootPartition(root);
    if (!archive.BeginRead(0))
        return;
    if (root)
        base->GetPathLinkMap()->GenerateReadMap(in);
    // The stream's error state is noted inside the block so that the read context is gone before
    // EndRead closes the archive.
    int ok;
    {
        LcOpElementReadContext context(in, LcOpElementRWContext::eACTION_COPY, nullptr, root, nullptr);
        copy.ReadValue(&context, nullptr);
        ok = !in->IsError();
    }
    if (!archive.EndRead(1) || !ok)
        return;
    // The commit point: nothing returns early from here on. After the swaps the temporary holds
    // this element's former dictionaries and frees them on return.
    m_materials.Swap(copy.m_materials);
    m_texture_spaces.Swap(copy.m_texture_spaces);
    m_background = copy.m_background;
    ClearDeltas();
}

// Unlike OverlayContents, this leaves the background as it is. An element of another type, or the
// element itself, is ignored.
void LcOwVistrelElement::AppendContents(LcOpElement *other, const unsigned short *qualifier)
{
    if (!other || other == this || other->GetTypeData() != GetTypeData())
        return;
    auto *from = static_cast<LcOwVistrelElement *>(other);
    m_materials.AppendContents(&from->m_materials, qualifier);
    m_texture_spaces.AppendContents(from->m_texture_spaces);
}

// The other element's background replaces this one outright, whereas materials and texture spaces
// are merged by their dictionaries.
void LcOwVistrelElement::OverlayContents(LcOpElement *other, const unsigned short *qualifier)
{
    if (!other || other == this || other->GetTypeData() != GetTypeData())
        return;
    auto *from = static_cast<LcOwVistrelElement *>(other);
    m_materials.OverlayContents(&from->m_materials, qualifier);
    m_texture_spaces.OverlayContents(from->m_texture_spaces);
    m_background = from->m_background;
}

// The texture spaces are only attempted when the materials report success, and the result is 1
// only when both do.
int LcOwVistrelElement::RemoveOverlayContents()
{
    return m_materials.RemoveOverlayContents() && m_texture_spaces.RemoveOverlayContents() ? 1 : 0;
}

// Acts only after a write with action eACTION_TKD that ended with status 0. A failed write or
// another action leaves the types as they were, which matters because ApplyDelta treats entities
// of type eENTITY_SCENE differently when a mapping is removed.
void LcOwVistrelElement::PostWriteSceneOrSet(LcOpElementWriteContext *context, SaveStatus status)
{
    if (!context || context->GetAction() != LcOpElementRWContext::eACTION_TKD || status != 0)
        return;
    m_materials.PostWriteSceneOk();
    m_texture_spaces.PostWriteSceneOk();
    m_background.SetType(LcOwSerialize::eENTITY_SCENE);
}

// Sums the two dictionaries and leaves the background out, so the result is an estimate and not an
// exact size.
unsigned LcOwVistrelElement::EstimateWriteSize(LcOpElementWriteContext *, void *) const
{
    return (unsigned)m_materials.EstimateWriteSize() + m_texture_spaces.EstimateWriteSize();
}

// Only the dictionaries are passed the model action, since they are keyed by model items and the
// background is not.
void LcOwVistrelElement::UpdateValue(LcOpModelAction *action)
{
    m_materials.UpdateModel(action);
    m_texture_spaces.UpdateModel(action);
}

LcOpDelta *LcOwVistrelElement::CreateDelta()
{
    return new Delta;
}

// ---------------------------------------------------------------------------
// The value.

void LcOwVistrelElement::WriteValue(LcOpElementWriteContext *context, void *) const
{
    LcUWriteStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    // Version 38 still gets the older form and 39 is the first to get the current one. ReadValue
    // makes the same comparison, and the two must agree or the records will be misread.
    if (stream->GetFormatVersion() <= kOlderFormVersion) {
        WriteOlderForm(context);
        return;
    }
    const Action action = context->GetAction();
    // The order is background, materials, texture spaces, the same as in ReadValue. The background
    // is written with eACTION_NONE whatever the context's action is, and read back in the same
    // way.
    m_background.WriteContents(stream, LcOpElementRWContext::eACTION_NONE, LcOwSerialize::eHINT_SINGLE);
    m_materials.WriteContents(stream, action);
    m_texture_spaces.WriteContents(stream, action);
}

void LcOwVistrelElement::ReadValue(LcOpElementReadContext *context, void *)
{
    LcUReadStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    const Action action = context->GetAction();
    // Set for the duration of the read and cleared on the last line. An early return added between
    // the two would leave a pointer to a context that no longer exists.
    LcOwUtil::SetReadContext(context);
    if (stream->GetCurrentReadVersion() <= kOlderFormVersion) {
        ReadOlderForm(context);
    } else {
        // Each part is read only while the stream is free of errors, since after a failure the
        // position no longer marks the start of the next part.
        m_background.ReadContents(stream, LcOpElementRWContext::eACTION_NONE, LcOwSerialize::eHINT_SINGLE);
        if (!stream->IsError())
            m_materials.ReadContents(stream, action);
        if (!stream->IsError())
            m_texture_spaces.ReadContents(stream, action);
    }
    // Only these two actions resolve file names; the eACTION_COPY read made by CopyFrom skips the
    // step.
    if (action == LcOpElementRWContext::eACTION_TKD || action == LcOpElementRWContext::eACTION_TKF) {
        m_materials.ResolveFilenames();
        m_background.ResolveFilenames(kBackgroundClass);
    }
    LcOwUtil::SetReadContext(nullptr);
}

void LcOwVistrelElement::WriteOlderForm(LcOpElementWriteContext *context) const
{
    LcUWriteStream *stream = context->GetStream();
    // Version 4 and below get form 2 followed by the unit factor; version 5, for example, gets
    // form 3 and goes straight to the background.
    if (stream->GetFormatVersion() > kLastUnitsVersion) {
        stream->WriteInt32(kFormCurrent);
    } else {
        stream->WriteInt32(kFormWithUnits);
        const LcOaPartition *partition = context->GetPartition();
        // Without a partition the units are taken as metres. Feet get their own constant instead
        // of the computed factor.
        const auto units = LcOaUnit::Linear(partition ? partition->GetLinearUnits() : LcOaUnit::eMETRES);
        stream->WriteFloat(units == LcOaUnit::eFEET ? kOlderFeetFactor
                                                    : LcOaUnit::ScaleFactor(units, LcOaUnit::eMETRES));
    }
    m_background.WriteContents(stream, LcOpElementRWContext::eACTION_NONE, LcOwSerialize::eHINT_SINGLE);
    // Both dictionaries put their paths into one map, and the map is written before their records.
    // The reader needs the map first, because it passes it to both dictionaries to resolve their
    // keys.
    LcOaPathMap map;
    m_materials.WritePathsToPathMapTK3(&map);
    m_texture_spaces.WritePathsToPathMapTK3(&map);
    map.WriteContentsImplicit(stream, LcOaBasePath::RedundantBitsForVersion(stream));
    m_materials.WriteTK3(stream, context, &map);
    m_texture_spaces.WriteTK3(stream, &map);
}

void LcOwVistrelElement::ReadOlderForm(LcOpElementReadContext *context)
{
    LcUReadStream *stream = context->GetStream();
    const int form = stream->ReadInt32();
    if (stream->IsError())
        return;
    // The first form holds materials alone, so nothing after them may be read: no background, path
    // map or texture spaces follow.
    if (form == kFormMaterialsOnly) {
        m_materials.ReadFileVersion1(stream, context);
        return;
    }
    // Zero or a negative form reads nothing and sets no stream error. Form 3 and anything above it
    // continue below without a unit factor.
    if (form < kFormMaterialsOnly)
        return;
    LcOaPartition *partition = context->GetPartition();
    if (form == kFormWithUnits) {
        const double factor = stream->ReadFloat();
        if (stream->IsError())
            return;
        // Finds the units whose factor in metres lies within the tolerance, and the first match
        // wins. For feet the stored 0.304794509 differs from 0.3048 by about 0.0000055, well
        // inside 0.0001. When nothing matches, the partition keeps its units.
        for (int units = 0; units < LcOaUnit::eNUM_LINEAR; ++units)
            if (std::fabs(LcOaUnit::ScaleFactor(LcOaUnit::Linear(units), LcOaUnit::eMETRES) - factor) <=
                kUnitTolerance) {
                // Reading this element can therefore change the linear units of the partition it
                // is read for.
                if (partition)
                    partition->SetLinearUnits(units);
                break;
            }
    }
    m_background.ReadContents(stream, LcOpElementRWContext::eACTION_NONE, LcOwSerialize::eHINT_SINGLE);
    if (stream->IsError())
        return;
    // The path map is read against the partition, so without one the keys cannot be resolved and
    // the read ends as a parse error. By now the background has already been read.
    if (!partition) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    LcOaPathMap map;
    map.ReadContentsImplicit(partition, stream, 0);
    if (!stream->IsError())
        m_materials.ReadTK3(stream, context, &map);
    if (!stream->IsError())
        m_texture_spaces.ReadTK3(stream, context, &map);
}

// ---------------------------------------------------------------------------
// Materials, assignments, texture spaces, background.

LcOwMaterial *LcOwVistrelElement::FindMaterialHandle(const char *kitName) const
{
    // A null name finds nothing, so callers such as RemoveMaterial and ApplyDelta can pass a
    // delta's or caller's name without checking it first.
    return kitName ? m_materials.FindMaterialHandle(kitName) : nullptr;
}

void LcOwVistrelElement::AddMaterialMapping(const LcOaPathLink *path, LcOwMaterial *material)
{
    m_materials.AddMaterialMapping(path, material);
}

void LcOwVistrelElement::AddMaterialMapping(const LcOaNode *node, LcOwMaterial *material)
{
    m_materials.AddMaterialMapping(node, material);
}

int LcOwVistrelElement::ReplaceMaterial(const char *oldName, _LtEntity *, const char *newName,
                                        _LtEntity *newEntity)
{
    return m_materials.ReplaceMaterial(oldName, newName, newEntity);
}

LcOwMaterial *LcOwVistrelElement::AddUserMaterial(const LcOaPathLink *path, _LtEntity *entity)
{
    // The key and the entity type are checked before AddEntity, so a rejected call leaves no
    // unassigned material in the dictionary.
    if (!path || !entity || !LiEntityIsType(entity, 3))
        return nullptr;
    LcOwMaterial *material = m_materials.AddEntity(entity);
    m_materials.AddMaterialMapping(path, material);
    return material;
}

LcOwMaterial *LcOwVistrelElement::AddUserMaterial(const LcOaNode *node, _LtEntity *entity)
{
    if (!node || !entity || !LiEntityIsType(entity, 3))
        return nullptr;
    LcOwMaterial *material = m_materials.AddEntity(entity);
    m_materials.AddMaterialMapping(node, material);
    return material;
}

void LcOwVistrelElement::RemoveMaterial(const char *kitName)
{
    if (LcOwMaterial *material = FindMaterialHandle(kitName))
        m_materials.RemoveMaterial(material);
}

void LcOwVistrelElement::GetMaterialName(LcOwMaterial *material, LcUStringBuffer *out) const
{
    // The name is a kit string that this method must free, and it can be freed only after
    // SetString has read it. A null material passes a null string to out.
    char *name = material ? m_materials.GetMaterialName(material) : nullptr;
    out->SetString(name);
    if (name)
        LiGStringDestroy(name);
}

int LcOwVistrelElement::GetTextureSpaceMapping(const LcOaExGeometry *geometry) const
{
    if (const LcOwTextureSpace *space = m_texture_spaces.Find(geometry))
        return space->GetMapping();
    // The cast selects the node overload, which walks the node's fragments. The result is computed
    // on each call and not stored.
    return HasTextureCoordinates(static_cast<const LcOaNode *>(geometry))
               ? LcOaVistrelTextureSpace::eMAPPING_5
               : LcOaVistrelTextureSpace::eMAPPING_0;
}

int LcOwVistrelElement::AddTextureSpaceMapping(_LtEntity *entity, const LcOaExGeometry *geometry, int mapping)
{
    // The dictionary is also told whether the node has texture coordinates of its own, the same
    // test that decides the default mapping in GetTextureSpaceMapping.
    return m_texture_spaces.AddMapping(entity, geometry, mapping,
                                       HasTextureCoordinates(static_cast<const LcOaNode *>(geometry)));
}

int LcOwVistrelElement::HasTextureCoordinates(const LcOaPathLink *link)
{
    // Only the link's node counts: the walk starts from that node's first instance, so two links
    // to one node give the same answer.
    return link ? HasTextureCoordinates(link->GetNode()) : 0;
}

int LcOwVistrelElement::HasTextureCoordinates(const LcOaNode *node)
{
    const LcOaPathLink *instance = node ? node->GetFirstInstance() : nullptr;
    if (!instance)
        return 0;
    // Turns to 1 only once a fragment has passed the test, so a walk that meets no fragment does
    // not count as having coordinates.
    int reached = 0;
    for (LcOaPathLink::ImplicitFragPathIt it = instance->GetImplicitFragPathBegin(); it.IsValid();
         it.Next()) {
        const LcOaFragPath *path = it.Current();
        for (int i = 0; i < path->GetNumFragments(); ++i) {
            const auto *fragment = static_cast<const LcOaFragment *>(path->GetFragment(i));
            if (!HasTextureCoordinates(fragment->Geometry()))
                return 0;
            reached = 1;
        }
    }
    return reached;
}

int LcOwVistrelElement::HasTextureCoordinates(const ZuglGeometry *geometry)
{
    // Vertex property 4: texture coordinates.
    return geometry && (geometry->GetVertexProps() & 4) ? 1 : 0;
}

int LcOwVistrelElement::GetColour(_LtEntity *entity, double (*colour)[3])
{
    LtData value{};
    // Bit 2 of the status is taken as failure and other bits are let through. A null shader
    // pointer is caught by the overload called below.
    if (!entity || (LiEntityGetVariable(entity, kShaderVariable, &value) & 2))
        return 0;
    return GetColour(static_cast<_LtShader *>(value.value.ptr), colour);
}

int LcOwVistrelElement::GetColour(_LtShader *shader, double (*colour)[3])
{
    // The type is checked before the components are read, because the value member holds different
    // kinds of data. On failure colour is left untouched, so a caller can preset a default.
    LtData value{};
    if (!shader || !colour || LiShaderGetArg(shader, kColourArgument, &value) != 0 ||
        value.type != LtTypeColour)
        return 0;
    for (int i = 0; i < 3; ++i)
        (*colour)[i] = value.value.v[i];
    return 1;
}

// ---------------------------------------------------------------------------
// Edits.

int LcOwVistrelElement::DeltaAddMaterial(LcOpState *state, _LtEntity *entity)
{
    if (!entity)
        return 0;
    return LcOwCommitDelta<LcOwVistrelElement, Delta>(state, 1, [&](Delta *delta) {
        delta->SetKind(Delta::eADD_MATERIAL);
        // The name has to be set first, because the copy on the next line is made under the name
        // the delta holds. The caller keeps its own entity.
        delta->TakeName(LcOwMaterial::GetName(entity));
        delta->TakeEntity(Copy(entity, delta->GetName()));
        delta->SetEntityType(LcOwSerialize::eENTITY_USER);
    });
}

int LcOwVistrelElement::DeltaRemoveMaterial(LcOpState *state, _LtEntity *entity)
{
    if (!entity)
        return 0;
    return LcOwCommitDelta<LcOwVistrelElement, Delta>(state, 0, [&](Delta *delta) {
        delta->SetKind(Delta::eREMOVE_MATERIAL);
        delta->TakeName(LcOwMaterial::GetName(entity));
        delta->TakeEntity(Copy(entity, delta->GetName()));
    });
}

int LcOwVistrelElement::DeltaEditMaterial(LcOpState *state, const char *name, _LtEntity *entity)
{
    if (!name || !entity)
        return 0;
    return LcOwCommitDelta<LcOwVistrelElement, Delta>(state, 0, [&](Delta *delta) {
        delta->SetKind(Delta::eEDIT_MATERIAL);
        delta->SetName(name);
        // The copy is made under the target material's name, whatever name the given entity
        // carries.
        delta->TakeEntity(Copy(entity, name));
        delta->SetEntityType(LcOwSerialize::eENTITY_USER);
    });
}

int LcOwVistrelElement::DeltaRenameMaterial(LcOpState *state, const char *oldName, const char *newName)
{
    if (!oldName || !newName)
        return 0;
    return LcOwCommitDelta<LcOwVistrelElement, Delta>(state, 0, [&](Delta *delta) {
        delta->SetKind(Delta::eRENAME_MATERIAL);
        delta->SetName(oldName);
        delta->SetNewName(newName);
        delta->SetEntityType(LcOwSerialize::eENTITY_USER);
    });
}

int LcOwVistrelElement::AddMapping(LcOpState *state, const char *name, const LcOaPathLink *path,
                                   const LcOaNode *node)
{
    // The material must exist before a delta is made, so a mapping to an unknown name is refused
    // here and never reaches the undo record.
    const LcOwVistrelElement *element = Get(static_cast<const LcOpState *>(state));
    if (!name || (!path && !node) || !element || !element->FindMaterialHandle(name))
        return 0;
    return LcOwCommitDelta<LcOwVistrelElement, Delta>(state, 1, [&](Delta *delta) {
        delta->SetKind(Delta::eADD_MAPPING);
        delta->SetName(name);
        delta->SetKey(path, node);
        delta->SetEntityType(LcOwSerialize::eENTITY_USER);
    });
}

int LcOwVistrelElement::RemoveMapping(LcOpState *state, const char *name, const LcOaPathLink *path,
                                      const LcOaNode *node)
{
    // The name may be null, since the key alone decides what is removed. ApplyDelta then takes the
    // name for the inverse from the material it finds.
    if (!path && !node)
        return 0;
    return LcOwCommitDelta<LcOwVistrelElement, Delta>(state, 0, [&](Delta *delta) {
        delta->SetKind(Delta::eREMOVE_MAPPING);
        delta->SetName(name);
        delta->SetKey(path, node);
        // eENTITY_STUB tells ApplyDelta to leave the material's type alone. Inverses of an added
        // mapping carry a real type instead, which is then put back.
        delta->SetEntityType(LcOwSerialize::eENTITY_STUB);
    });
}

int LcOwVistrelElement::DeltaAddMapping(LcOpState *state, const char *name, const LcOaPathLink *path)
{
    return AddMapping(state, name, path, nullptr);
}

int LcOwVistrelElement::DeltaAddMapping(LcOpState *state, const char *name, const LcOaNode *node)
{
    return AddMapping(state, name, nullptr, node);
}

int LcOwVistrelElement::DeltaRemoveMapping(LcOpState *state, const char *name, const LcOaPathLink *path)
{
    return RemoveMapping(state, name, path, nullptr);
}

int LcOwVistrelElement::DeltaRemoveMapping(LcOpState *state, const char *name, const LcOaNode *node)
{
    return RemoveMapping(state, name, nullptr, node);
}

int LcOwVistrelElement::DeltaAddMappingImpl(LcOpState *state, const char *name, const LcOaPathLink *link,
                                            const LcOaNode *node)
{
    // When both keys are given the link wins and the node is dropped, so the delta holds a single
    // key.
    return AddMapping(state, name, link, link ? nullptr : node);
}

int LcOwVistrelElement::DeltaRemoveMapping(LcOpState *state, const char *name,
                                           const LcOwMaterialMapping &mapping)
{
    return RemoveMapping(state, name, mapping.GetPath(), mapping.GetPath() ? nullptr : mapping.GetNode());
}

int LcOwVistrelElement::DeltaChangeBackground(LcOpState *state, _LtEntity *entity)
{
    // Unlike the material edits, this has no check for a null entity.
    return LcOwCommitDelta<LcOwVistrelElement, Delta>(state, 1, [&](Delta *delta) {
        delta->SetKind(Delta::eCHANGE_BACKGROUND);
        delta->TakeEntity(Copy(entity, nullptr));
        delta->SetEntityType(LcOwSerialize::eENTITY_USER);
    });
}

int LcOwVistrelElement::DeltaAddTextureSpaceMapping(LcOpState *state, const LcOaExGeometry *geometry,
                                                    int mapping, _LtEntity *entity)
{
    if (!geometry)
        return 0;
    return LcOwCommitDelta<LcOwVistrelElement, Delta>(state, 1, [&](Delta *delta) {
        delta->SetKind(Delta::eSET_TEXTURE_SPACE);
        delta->SetMapping(mapping);
        delta->SetKey(nullptr, geometry);
        // The entity type is not set, because ApplyDelta does not use it for texture spaces.
        delta->TakeEntity(Copy(entity, kTextureEntityName));
    });
}

// ---------------------------------------------------------------------------
// Applying a delta.

LcOpDelta *LcOwVistrelElement::ApplyDelta(LcOpDelta *change)
{
    auto *delta = static_cast<Delta *>(change);
    if (!delta)
        return nullptr;
    // The type the changed entity is to have afterwards. Cases that restore a type on undo read
    // the old one before they overwrite it.
    const LcOwSerialize::EntityType type = delta->GetEntityType();
    switch (delta->GetKind()) {
    case Delta::eADD_MATERIAL: {
        LcOwMaterial *material = m_materials.AddEntity(delta->GetEntity(), delta->GetName());
        if (!material)
            return nullptr;
        material->SetType(type);
        Delta *inverse = NewDelta(Delta::eREMOVE_MATERIAL);
        // The name and the entity pass from the applied delta to the inverse without another copy,
        // so the delta must not be used for them afterwards.
        inverse->TakeName(delta->ReleaseName());
        inverse->TakeEntity(delta->ReleaseEntity());
        return inverse;
    }
    case Delta::eEDIT_MATERIAL: {
        LcOwMaterial *material = FindMaterialHandle(delta->GetName());
        if (!material || !delta->GetEntity())
            return nullptr;
        // Comes before the copy below, because that copy is what undo puts back. The old entity
        // and type must both be recorded before SetEntity and SetType replace them.
        material->RequireEntity();
        Delta *inverse = NewDelta(Delta::eEDIT_MATERIAL);
        inverse->SetName(delta->GetName());
        inverse->TakeEntity(Copy(material->GetEntity(), delta->GetName()));
        inverse->SetEntityType(material->GetType());
        material->SetEntity(delta->GetEntity());
        material->SetType(type);
        return inverse;
    }
    case Delta::eRENAME_MATERIAL: {
        LcOwMaterial *material = FindMaterialHandle(delta->GetName());
        LcOwSerialize::EntityType old = LcOwSerialize::eENTITY_USER;
        if (material && delta->GetNewName()) {
            old = material->GetType();
            material->RequireEntity();
            material->SetName(delta->GetNewName());
            material->SetType(type);
        }
        Delta *inverse = NewDelta(Delta::eRENAME_MATERIAL);
        // The two names change places: renaming "a" to "b" yields an inverse that renames "b" to
        // "a". Both strings are moved, not copied.
        inverse->TakeName(delta->ReleaseNewName());
        inverse->TakeNewName(delta->ReleaseName());
        inverse->SetEntityType(old);
        return inverse;
    }
    case Delta::eREMOVE_MATERIAL: {
        LcOwMaterial *material = FindMaterialHandle(delta->GetName());
        if (!material)
            return nullptr;
        Delta *inverse = NewDelta(Delta::eADD_MATERIAL);
        // Type, name and entity are all collected before RemoveMaterial, after which the material
        // can no longer be asked. The name goes in first because the fallback copy is made under
        // it.
        inverse->SetEntityType(material->GetType());
        inverse->TakeName(delta->ReleaseName());
        inverse->TakeEntity(delta->GetEntity() ? delta->ReleaseEntity()
                                               : Copy(material->GetEntity(), inverse->GetName()));
        m_materials.RemoveMaterial(material);
        return inverse;
    }
    case Delta::eADD_MAPPING: {
        LcOwMaterial *material = FindMaterialHandle(delta->GetName());
        const LcOaPathLink *path = delta->GetPath();
        const LcOaNode *node = delta->GetNode();
        if (!material || (!path && !node))
            return nullptr;
        // The key's present material decides the inverse. If the key held "A" and "B" is added,
        // undo adds "A" back with its old type; if the key was free, undo removes the mapping. It
        // must be looked up before the new mapping replaces it.
        LcOwMaterial *present = path ? m_materials.GetMaterial(path) : m_materials.GetMaterial(node);
        Delta *inverse;
        if (present) {
            inverse = NewDelta(Delta::eADD_MAPPING);
            inverse->TakeName(present->GetName());
            inverse->SetEntityType(present->GetType());
        } else {
            inverse = NewDelta(Delta::eREMOVE_MAPPING);
            inverse->SetName(delta->GetName());
            // Records the material's type before SetType below changes it, so that removing the
            // mapping on undo also restores the type.
            inverse->SetEntityType(material->GetType());
        }
        inverse->SetKey(path, node);
        if (path)
            m_materials.AddMaterialMapping(path, material);
        else
            m_materials.AddMaterialMapping(node, material);
        material->SetType(type);
        return inverse;
    }
    case Delta::eREMOVE_MAPPING: {
        const LcOaPathLink *path = delta->GetPath();
        const LcOaNode *node = delta->GetNode();
        LcOwMaterial *material = path ? m_materials.GetMaterial(path) : m_materials.GetMaterial(node);
        if (!material)
            return nullptr;
        // Read first because the type decides both the null mapping below and the type in the
        // inverse. For example, adding a mapping to an eENTITY_SCENE material as eENTITY_USER and
        // then undoing it finds eENTITY_USER here, so no null mapping is left, and the type goes
        // back to eENTITY_SCENE.
        const LcOwSerialize::EntityType present = material->GetType();
        if (path)
            m_materials.RemoveMaterialMapping(path);
        else
            m_materials.RemoveMaterialMapping(node);
        // The model's own assignment of a scene material stays suppressed.
        if (present == LcOwSerialize::eENTITY_SCENE) {
            if (path)
                m_materials.AddMaterialMapping(path, nullptr);
            else
                m_materials.AddMaterialMapping(node, nullptr);
        }
        if (type != LcOwSerialize::eENTITY_STUB)
            material->SetType(type);
        Delta *inverse = NewDelta(Delta::eADD_MAPPING);
        // A name given with the edit is kept for the inverse; otherwise the name comes from the
        // material that the key held.
        if (delta->GetName())
            inverse->SetName(delta->GetName());
        else
            inverse->TakeName(material->GetName());
        inverse->SetKey(path, node);
        inverse->SetEntityType(present);
        return inverse;
    }
    case Delta::eCHANGE_BACKGROUND: {
        Delta *inverse = NewDelta(Delta::eCHANGE_BACKGROUND);
        // The current background is copied before SetEntity replaces it. GetBackgroundShader may
        // have to build the entity first.
        inverse->TakeEntity(Copy(GetBackgroundShader(), nullptr));
        inverse->SetEntityType(m_background.GetType());
        m_background.SetEntity(delta->GetEntity());
        m_background.SetType(type);
        return inverse;
    }
    case Delta::eSET_TEXTURE_SPACE: {
        const LcOaNode *node = delta->GetNode();
        // The delta stores its key as a plain node, so this test is needed before the cast to a
        // geometry node.
        if (!node || !node->IsGeometry())
            return nullptr;
        const auto *geometry = static_cast<const LcOaExGeometry *>(node);
        Delta *inverse = NewDelta(Delta::eSET_TEXTURE_SPACE);
        inverse->SetKey(nullptr, node);
        if (LcOwTextureSpace *space = m_texture_spaces.Find(geometry)) {
            inverse->TakeEntity(Copy(space->GetEntity(), kTextureEntityName));
            inverse->SetMapping(space->GetMapping());
        } else {
            // With no stored space, the inverse carries the default that GetTextureSpaceMapping
            // would report, 5 with texture coordinates or 0 without, and no entity.
            inverse->SetMapping(HasTextureCoordinates(node) ? LcOaVistrelTextureSpace::eMAPPING_5
                                                            : LcOaVistrelTextureSpace::eMAPPING_0);
        }
        AddTextureSpaceMapping(delta->GetEntity(), geometry, delta->GetMapping());
        return inverse;
    }
    default:
        // An unknown kind changes nothing, and null is returned in place of an inverse.
        return nullptr;
    }
}

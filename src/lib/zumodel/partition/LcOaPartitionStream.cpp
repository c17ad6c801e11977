// The partition's document record and its hierarchy streams.
#include <algorithm>
#include <cstring>
#include <utility>

#include "fragment/LcOaFragment.h"
#include "hierarchy/LcOaCoreStream.h"
#include "error/LcUError.h"
#include "light/LcOaLight.h"
#include "object/LcOaBaseStreamContext.h"
#include "partition/LcOaPartition.h"
#include "partition/LcOaPartitionPropsReadChunk.h"
#include "partition/LcOaPartitionPropsWriteChunk.h"
#include "partition/LcOaPartitionTraversable.h"
#include "path/LcOaPathLinkMap.h"
#include "shape/LcOaRunPath.h"
#include "shape/LcOaCoreShape.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Versions at which the record or its streams changed.
// Version 28 stored its run paths as node paths and its compact fragments
// ahead of the others; from 29 the run paths follow from the graph.
constexpr int kEarliestReadVersion = 28;
constexpr int kHierarchyStreamsVersion = 29;
// From 30 a boolean after the children says whether run paths were saved. Documents at 28 and 29
// have no such flag, and the reader builds the run paths for them in any case.
constexpr int kRunPathsFlagVersion = 30;
// Before this version core shapes name their run path by its position
// among the geometry instances, depth first.
constexpr int kPathLinkMapVersion = 32;
constexpr int kUnitsVersion = 5;
constexpr int kMergedVersion = 45;
constexpr int kAxesVersion = 53;
constexpr int kSourceNameVersion = 57;
// No field of the record belongs to this version; ReadContents only derives
// m_precise_override_flags from it.
constexpr int kPreciseOverrideVersion = 69;
// From this version on a paged logical hierarchy carries the attribute
// count of each property sub-stream.
constexpr int kPagedPropsVersion = 42;
// Counts are read one by one; a number beyond what the stream holds ends
// at its end.
constexpr int kMaxReservePropStreams = 100000;
// Lights are read one by one; a count beyond what the stream holds ends
// at its end.
constexpr int kMaxReserveLights = 1000;

void WriteVec(LcUWriteStream *stream, const LcLVec3f &v)
{
    for (int k = 0; k < 3; ++k)
        stream->WriteFloat(v[k]);
}

LcLVec3f ReadVec(LcUReadStream *stream)
{
    // Read into named values first, because C++ leaves the evaluation order of constructor
    // arguments open and the components could otherwise be swapped.
    const double x = stream->ReadFloat();
    const double y = stream->ReadFloat();
    const double z = stream->ReadFloat();
    return LcLVec3f(x, y, z);
}

void WriteWide(LcUWriteStream *stream, const std::u16string &text)
{
    stream->WriteWideString(reinterpret_cast<const unsigned short *>(text.c_str()));
}

std::u16string ReadWide(LcUReadStream *stream)
{
    LcUWideStringBuffer buffer;
    stream->ReadWideString(&buffer);
    const unsigned short *s = buffer.GetString();
    // A null buffer gives an empty string, since building a std::u16string from a null pointer is
    // undefined.
    return s ? std::u16string(reinterpret_cast<const char16_t *>(s), (size_t)buffer.GetLength())
             : std::u16string();
}

} // namespace

// The first partition written through a context becomes its root. Only the root writes the
// hierarchy streams, and only when the context is not paged; a nested partition is written like a
// group. Fields must keep the order in which ReadContents takes them.
void LcOaPartition::WriteContents(LcUWriteStream *stream) const
{
    const int version = stream->GetFormatVersion();
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    if (!context) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    if (!context->GetRootPartition())
        context->SetRootPartition(const_cast<LcOaPartition *>(this));
    if (RefuseLoadFailedProps(stream))
        return;
    if (version < kEarliestReadVersion) {
        WriteContentsEarly(stream);
        return;
    }
    if (context->GetRootPartition() == this) {
        // The node form, not the group form: the root's children are written by
        // WriteLogicalHierarchy, and the group form would store them a second time.
        LcOaNode::WriteContents(stream);
        if (!context->IsPaged()) {
            // The order matters on reading: run paths are built from the children, fragments are
            // read next, and the spatial hierarchy is resolved against the list of fragments just
            // read.
            WriteLogicalHierarchy(stream);
            WriteFragments(stream);
            WriteSpatialHierarchy(stream);
        }
    } else {
        LcOaGroup::WriteContents(stream);
    }
    // Writing the nodes loads their properties: one that failed just now
    // must not reach the document either.
    if (RefuseLoadFailedProps(stream))
        return;
    stream->WriteEnum((unsigned)m_usage);
    stream->WriteInt32((int)m_lights.size());
    for (const LcOaLight *light : m_lights)
        LcOaBase::Write(stream, light);
    WriteVec(stream, m_global_ambient);
    // ReadContents reads this value and drops it, but it must stay in place or every later field
    // would be read from the wrong position.
    stream->WriteNat32(0);
    stream->WriteString(m_creator.c_str());
    stream->WriteEnum((unsigned)m_file_version);
    stream->WriteEnum((unsigned)m_linear_units);
    stream->WriteEnum((unsigned)m_angular_units);
    // Fields do not stand in version order. At version 50 the merged flag directly follows the
    // units; at version 60 the two axes come between them and the source name ends the record.
    if (version >= kAxesVersion) {
        WriteVec(stream, m_up);
        WriteVec(stream, m_north);
    }
    if (version >= kMergedVersion)
        stream->WriteBoolean(m_merged_duplicate_geometry);
    if (version >= kSourceNameVersion)
        WriteWide(stream, m_source_filename);
}

int LcOaPartition::RefuseLoadFailedProps(LcUWriteStream *stream) const
{
    if (!HasLoadFailedProps())
        return 0;
    LcUError::Post(LcUError::eWARNING, nullptr,
                   "LcOaPartition::WriteContents: properties that failed to load would be lost");
    // WriteContents returns nothing, so the stream's error state is what tells the caller that the
    // save was refused.
    stream->SetError(LcUStream::ePARSE_ERROR);
    return 1;
}

void LcOaPartition::ReadContents(LcUReadStream *stream)
{
    const int version = stream->GetCurrentReadVersion();
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    if (version < kEarliestReadVersion && context) {
        ReadContentsEarly(stream);
        return;
    }
    if (version < kEarliestReadVersion || !context) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    // Set before any child is read, so that a partition nested in this one finds a root already
    // there and takes the group branch below.
    if (!context->GetRootPartition())
        context->SetRootPartition(this);
    Invalidate();
    if (context->GetRootPartition() == this) {
        LcOaNode::ReadContents(stream);
        if (!context->IsPaged() && !stream->IsError()) {
            ReadLogicalHierarchy(stream);
            if (!stream->IsError())
                ReadFragments(stream);
            if (!stream->IsError())
                ReadSpatialHierarchy(stream);
        }
    } else {
        LcOaGroup::ReadContents(stream);
    }
    if (stream->IsError())
        return;
    const unsigned usage = stream->ReadEnum();
    // Compared as unsigned before the cast: 0xFFFFFFFF is refused here, while as an int it would
    // be -1 and pass a test against the maximum.
    if (stream->IsError() || usage > (unsigned)kMaxUsage) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    m_usage = (int)usage;
    // Reading into a partition that already has lights replaces them instead of adding to them.
    RemoveAllLights();
    const int lights = stream->ReadInt32();
    if (lights < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    for (int i = 0; i < lights && !stream->IsError(); ++i) {
        LcOaBase *light = LcOaBase::ReadChecked(stream, LcOaLight::GetClassType());
        // A null light without a stream error is turned into a parse error, which also ends the
        // loop, so a short list is not accepted as complete.
        if (light)
            AddLight(static_cast<LcOaLight *>(light));
        else if (!stream->IsError())
            stream->SetError(LcUStream::ePARSE_ERROR);
    }
    (void)kMaxReserveLights;
    m_global_ambient = ReadVec(stream);
    stream->ReadNat32();
    LcUStringBuffer creator;
    stream->ReadString(&creator);
    m_creator = creator.GetString() ? creator.GetString() : "";
    m_file_version = (int)stream->ReadEnum();
    if (version < kUnitsVersion) {
        m_linear_units = 0;
    } else {
        m_linear_units = (int)stream->ReadEnum();
        // The stored angular unit is read only to step over it; the member gets a fixed value
        // below.
        stream->ReadEnum();
    }
    // Angles are radians whatever a document says.
    m_angular_units = 1;
    if (version < kAxesVersion) {
        m_up = LcLVec3f(0, 0, 0);
        m_north = LcLVec3f(0, 0, 0);
    } else {
        m_up = ReadVec(stream);
        m_north = ReadVec(stream);
    }
    m_merged_duplicate_geometry = version < kMergedVersion ? 0 : stream->ReadBoolean();
    m_source_filename = version < kSourceNameVersion ? std::u16string() : ReadWide(stream);
    m_precise_override_flags = version >= kPreciseOverrideVersion ? 1 : 0;
}

// A props chunk passed in must have finished its WriteContents, because its stream counts are
// filled as its sub-streams close. In a paged context the counts and the partition's object id
// come ahead of the children.
void LcOaPartition::WriteLogicalHierarchy(LcUWriteStream *stream, LcOaPartitionPropsWriteChunk *props) const
{
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    if (context && context->IsPaged()) {
        // The comparison is strict, so counts are first written at version 43.
        // ReadLogicalHierarchy makes the same test, and the two must change together, or the
        // counts would be taken for the object id and children.
        if (props && stream->GetFormatVersion() > kPagedPropsVersion) {
            const std::vector<std::uint32_t> &counts = props->GetStreamCounts();
            stream->WriteInt32((int)counts.size());
            for (std::uint32_t count : counts)
                stream->WriteInt32((int)count);
            context->SetPagedProps(1);
        }
        // The other chunks of the document name the partition by this number.
        unsigned id = stream->GetObjectId(this);
        if (!id)
            id = stream->AddObject(this, LcOaBase::GetEntryForType(GetType()));
        stream->WriteNat32(id);
    }
    stream->WriteInt32((int)GetChildren().size());
    for (const LcOaNode *child : GetChildren())
        LcOaBase::Write(stream, child);
    // Cleared as soon as the children are written, so the setting does not reach whatever is
    // written later with this context.
    if (context)
        context->SetPagedProps(0);
    if (stream->GetFormatVersion() >= kRunPathsFlagVersion)
        stream->WriteBoolean(m_root_link != nullptr);
    if (m_root_link && context) {
        LcOaPathLinkMap *map = context->GetPathLinkMap();
        map->SetRoot(m_root_link);
        map->GenerateWriteMap(stream);
        if (stream->GetFormatVersion() < kPathLinkMapVersion) {
            // Three geometry instances get the numbers 0, 1 and 2. ReadRunPaths fills its table
            // from the same walk, so a stored number is an index into that table.
            unsigned index = 0;
            for (auto it = m_root_link->GetImplicitFragPathBegin(); it.IsValid(); ++it)
                context->EnterObjectId(it.Current(), index++);
        }
    }
    if (stream->GetFormatVersion() < kHierarchyStreamsVersion)
        WriteStoredRunPaths(stream);
}

void LcOaPartition::ReadLogicalHierarchy(LcUReadStream *stream, LcOaPartitionPropsReadChunk *props)
{
    // From here on a non-null pagedContext also means that the document is paged.
    LcOaBaseStreamContext *pagedContext = LcOaBase::GetBaseStreamContext(stream);
    if (pagedContext && !pagedContext->IsPaged())
        pagedContext = nullptr;
    if (pagedContext && props && stream->GetCurrentReadVersion() > kPagedPropsVersion) {
        const int streams = stream->ReadInt32();
        if (stream->IsError() || streams < 0) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return;
        }
        std::vector<std::uint32_t> counts;
        // The cap keeps a damaged count from reserving huge memory before the first read fails: at
        // most 100000 entries of four bytes, 400000 bytes. Longer valid lists still grow as they
        // are read.
        counts.reserve((size_t)std::min(streams, kMaxReservePropStreams));
        for (int i = 0; i < streams && !stream->IsError(); ++i) {
            const int count = stream->ReadInt32();
            if (count < 0)
                stream->SetError(LcUStream::ePARSE_ERROR);
            counts.push_back((std::uint32_t)count);
        }
        if (stream->IsError())
            return;
        // Reached only when all counts were read without error, so a damaged list never gets this
        // reader attached.
        AttachPropsReader(props);
        props->SetCounts(std::move(counts), 0);
        pagedContext->SetPagedProps(1);
    }
    if (pagedContext) {
        const unsigned id = stream->ReadNat32();
        if (stream->IsError()) {
            // This return skips the reset after ReadChildren, so the flag has to be cleared here
            // too.
            pagedContext->SetPagedProps(0);
            return;
        }
        stream->AddObject(this, LcOaBase::GetEntryForType(GetType()), id);
    }
    ReadChildren(stream);
    if (pagedContext)
        pagedContext->SetPagedProps(0);
    if (stream->IsError())
        return;
    ReadRunPaths(stream);
}

void LcOaPartition::ReadChildren(LcUReadStream *stream)
{
    // The children: the same form as a group's after its node contents.
    const int count = stream->ReadInt32();
    if (stream->IsError() || count < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    // Removed from the end, so that the index stays valid as the list shrinks.
    while (!GetChildren().empty())
        RemoveChild((int)GetChildren().size() - 1);
    // The children keep the change flags they were stored with (which tell
    // a child added since the last update), as a group's children do.
    const unsigned ownLocal = GetLocalModified();
    // Both flag sets are put back after the loop, so that adding the stored children does not
    // count as a change to the partition.
    const unsigned ownModified = GetModified();
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        LcOaBase *object = LcOaBase::ReadChecked(stream, LcOaNode::GetClassType());
        if (!object) {
            if (!stream->IsError())
                stream->SetError(LcUStream::ePARSE_ERROR);
            break;
        }
        LcOaNode *child = static_cast<LcOaNode *>(object);
        const unsigned childLocal = child->GetLocalModified();
        // The extra reference keeps the child alive through the flag reset even when AddChild
        // refuses it; Unref then gives it up.
        child->Ref();
        const int added = AddChild(child);
        child->SetLocalModifiedInternal(childLocal);
        child->Unref();
        if (!added)
            stream->SetError(LcUStream::ePARSE_ERROR);
    }
    SetLocalModifiedInternal(ownLocal);
    SetModifiedInternal(ownModified);
}

void LcOaPartition::ReadRunPaths(LcUReadStream *stream)
{
    // The version test comes first, so that no boolean is consumed from a document that has none.
    // A stored 0 leaves the partition without run paths.
    if (stream->GetCurrentReadVersion() >= kRunPathsFlagVersion && !stream->ReadBoolean())
        return;
    // The run paths as they were saved: children added after the last
    // update before saving have no links (nor fragments, nor properties in
    // the property chunk's walk).
    if (!BuildRunPathsFiltered(0, 1)) {
        // The build fails when the graph nests deeper than kMaxRunPathDepth links; m_root_link is
        // then null and must not be walked below.
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    // The document was saved with its fragments made: nothing is pending
    // but those children, which the next update builds.
    ClearModified();
    // The flags are cleared before the Notify calls further down, since clearing them afterwards
    // would wipe what those calls raise on the partition.
    SetLocalModifiedInternal(0);
    SetModifiedInternal(0);
    std::vector<LcOaNode *> pendingParents;
    std::vector<LcOaPathLink *> work{m_root_link};
    while (!work.empty()) {
        LcOaPathLink *link = work.back();
        work.pop_back();
        for (LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling())
            work.push_back(child);
        const LcOaNode *node = link->GetNode();
        // A group placed three times has three links, but only the head of its instance chain
        // passes, so each group is examined once.
        if (!node || !node->IsGroup() || node->GetFirstInstance() != link)
            continue;
        for (LcOaNode *child : static_cast<const LcOaGroup *>(node)->GetChildren())
            if ((child->GetLocalModified() & eMODIFY_CHILD_ADDED) && !link->FindChild(child)) {
                pendingParents.push_back(const_cast<LcOaNode *>(node));
                break;
            }
    }
    // BuildRunPathsIncremental goes down only through groups whose modified flags hold this bit,
    // so without the notification the next update would not reach the added children.
    for (LcOaNode *group : pendingParents)
        group->Notify(eMODIFY_CHILD_ADDED);
    if (LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream)) {
        LcOaPathLinkMap *map = context->GetPathLinkMap();
        map->SetRoot(m_root_link);
        map->GenerateReadMap(stream);
        if (stream->GetCurrentReadVersion() < kPathLinkMapVersion) {
            std::vector<LcOaRunPath *> *table = context->Get15688CompatibilityRunPaths();
            table->clear();
            if (stream->GetCurrentReadVersion() < kHierarchyStreamsVersion) {
                ReadStoredRunPaths(stream, table);
            } else {
                // A link that is not an LcOaRunPath still takes a slot, as null, so the positions
                // after it stay right.
                for (auto it = m_root_link->GetImplicitFragPathBegin(); it.IsValid(); ++it)
                    table->push_back(dynamic_cast<LcOaRunPath *>(it.Current()));
            }
        }
    }
}

void LcOaPartition::WriteFragments(LcUWriteStream *stream) const
{
    std::vector<LcOaFragment *> fragments;
    CollectFragments(&fragments);
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    unsigned index = 0;
    if (stream->GetFormatVersion() < kHierarchyStreamsVersion) {
        // The compact fragments come first and are numbered first; the
        // others follow them.
        stream->WriteInt32((int)m_compact_frags.size());
        for (LcOaFragment *fragment : m_compact_frags) {
            if (context && fragment)
                context->EnterObjectId(fragment, index);
            // Empty slots are counted too: with compact fragments A, null, B the numbers are 0 for
            // A, 2 for B, and 3 for the first of the others.
            ++index;
            LcOaCoreShape::WriteObject(stream, static_cast<LcOaCoreShape *>(fragment));
        }
        stream->WriteBoolean(m_compact_frags_once);
        // Compact fragments also found through the run paths were written above; taking them out
        // here stores each once and keeps the others in order.
        fragments.erase(std::remove_if(fragments.begin(), fragments.end(),
                                       [this](LcOaFragment *f) {
                                           return std::find(m_compact_frags.begin(), m_compact_frags.end(),
                                                            f) != m_compact_frags.end();
                                       }),
                        fragments.end());
    }
    stream->WriteInt32((int)fragments.size());
    for (LcOaFragment *fragment : fragments) {
        if (context)
            context->EnterObjectId(fragment, index++);
        LcOaCoreShape::WriteObject(stream, static_cast<LcOaCoreShape *>(fragment));
    }
}

void LcOaPartition::ReadFragments(LcUReadStream *stream)
{
    DeleteCompactFrags();
    m_compact_frags_once = 0;
    if (stream->GetCurrentReadVersion() < kHierarchyStreamsVersion)
        ReadEarlyCompactFrags(stream);
    // A count of 0, or -1 on failure, leaves the flag as the steps above set it.
    const int count = ReadCompactFragRecords(stream);
    if (count > 0)
        m_compact_frags_once = 1;
}

// Appends to m_compact_frags and returns the count the stream declared, which can exceed the
// number appended when the stream ends early; a bad count gives -1.
int LcOaPartition::ReadCompactFragRecords(LcUReadStream *stream)
{
    const int count = stream->ReadInt32();
    if (stream->IsError() || count < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return -1;
    }
    // One by one: a count beyond the stream's end stops at the end.
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        LcOaCoreShape *shape = LcOaCoreShape::ReadObject(stream);
        if (shape) {
            shape->SetUserOwned(1);
            m_compact_frags.push_back(shape);
        } else if (!stream->IsError()) {
            // A null record keeps its slot, because later fragments are found by their position in
            // the list.
            m_compact_frags.push_back(nullptr);
        }
    }
    return count;
}

void LcOaPartition::WriteSpatialHierarchy(LcUWriteStream *stream) const
{
    LcOaCoreStream::WriteChild(stream, m_trav_root);
}

void LcOaPartition::ReadSpatialHierarchy(LcUReadStream *stream)
{
    InvalidateRuntimeHierarchy();
    LcOcTraversable *root = LcOaCoreStream::ReadRoot(stream, m_compact_frags);
    // Without a root nothing takes over the fragments, so all of them are deleted. No error is set
    // here; ReadContents tests the stream itself.
    if (!root) {
        DeleteCompactFrags();
        return;
    }
    m_trav_root = root;
    root->AddParent(m_anchor);
    // The hierarchy owns the fragments it took; the rest go.
    std::vector<LcOaFragment *> fragments;
    // Swapped out first, so that the member holds no pointers to fragments the loop deletes.
    fragments.swap(m_compact_frags);
    for (LcOaFragment *fragment : fragments) {
        if (!fragment)
            continue;
        fragment->SetUserOwned(0);
        // A parent means that the hierarchy took the fragment. One without a parent has no owner
        // left and is detached from its run path before deletion, or the path would keep a
        // dangling pointer.
        if (!fragment->HasParent()) {
            if (LcOaRunPath *path = static_cast<LcOaCoreShape *>(fragment)->GetRunPath())
                path->RemoveShape(static_cast<LcOaCoreShape *>(fragment));
            delete fragment;
        }
    }
    m_compact_frags_once = 0;
}

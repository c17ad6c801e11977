/*
 * Turns the tagged records of a stream into review elements, model references and a partition. The
 * tagged layouts are read in a loop that takes the tags of its own layout and passes the rest to
 * ReadCommonRecord, whose 0 ends the loop. No length precedes a record, so its payload has to be
 * consumed exactly or the next tag is read from the wrong place. Failure travels as the error
 * state of the stream, which is tested before new views, frames and references are handed to their
 * owners.
 */
#include "document/LcOpQelLegacy.h"

#include <memory>

#include "archive/LcOaArchive.h"
#include "comment/LcOpComment.h"
#include "element/LcOpElementList.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaGroup.h"
#include "scene/LcOpSceneRef.h"
#include "scene/LcOpSceneRefList.h"
#include "standard/LcOpBackgroundElement.h"
#include "standard/LcOpCullingElement.h"
#include "standard/LcOpCurrentAnimationElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpHeadlightElement.h"
#include "standard/LcOpPlanViewElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "standard/LcOpSectionViewElement.h"
#include "standard/LcOpSpeedElement.h"
#include "stream/LcUReadStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpAnonView.h"
#include "views/LcOpView.h"

namespace
{

// Every part of a stored viewpoint.
constexpr unsigned kAllViewParts = 4095;
// Tags of the common records.
enum Tag : unsigned
{
    eEND = 0,
    eVIEWS_FIRST_FORM = 2,
    eBACKGROUND = 5,
    eHEADLIGHT_INTENSITY = 6,
    eHEADLIGHT_AMBIENT = 7,
    eTARGET_FRAME_TIME = 8,
    eAREA_CULL = 9,
    eMAX_NEAR = 10,
    eMIN_FAR = 11,
    eCURRENT_VIEW = 13,
    ePLAN_VIEW = 14,
    eSECTION_VIEW = 15,
    eFRAMES = 16,
    eVIEWS_SECOND_FORM = 17,
    eANIMATION = 20,
    eFOLDER = 21,
    // ReadCommonRecord takes tags from here up as damage, while an unknown smaller one just ends
    // the records: 500 stops without an error, 1200 fails the stream.
    eFIRST_BAD = 999
};
// Tags of the callers.
constexpr unsigned kViewpointTag = 1;
// ReadCommonRecord has no case for these, so a caller that knows one has to take it first; passed
// on, it would end the records.
constexpr unsigned kStatisticsTag = 3;
constexpr unsigned kReferencesFirstForm = 4;
constexpr unsigned kDroppedInt = 12;
constexpr unsigned kReferencesSecondForm = 18;
constexpr unsigned kDroppedEnum = 19;

constexpr int kDamaged = 128;
constexpr int kUnknownLayout = 512;

template <class E>
E *Require(LcOpElementList *elements)
{
    return elements ? E::Require(*elements) : nullptr;
}

// A String in the multi-byte code page, widened.
void ReadText(LcUReadStream *stream, LcUWideStringBuffer *out)
{
    LcUStringBuffer text;
    stream->ReadString(&text);
    // A null string counts as empty text, so a buffer reused across entries does not keep the text
    // of the one before.
    out->SetFromMultiString(text.GetString() ? text.GetString() : "");
}

// A non-empty comment becomes the view's one comment, of no user.
void AddComment(LcOpSavedView *view, const LcUWideStringBuffer &comment)
{
    if (comment.IsEmpty())
        return;
    static const unsigned short kEmpty[] = {0};
    LcOpComment *c = new LcOpComment(0);
    c->SetBody(comment.GetString());
    c->SetUser(kEmpty);
    // The list owns the comment once it accepts it; a refused one still belongs here and is
    // deleted.
    if (!view->EditComments()->PushBackOwn(c))
        delete c;
}

// An Int32 count of at most limit entries; -1 (and the stream failed) for
// a negative or larger count.
int ReadCount(LcUReadStream *stream, int limit)
{
    // On -1 the callers' loops run zero times. With a limit of 65536, a count of 65536 is accepted
    // and 65537 is damage.
    const int count = stream->ReadInt32();
    if (stream->IsError())
        return -1;
    if (count < 0 || count > limit) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return -1;
    }
    return count;
}

// Frames of an animation: the old ones deleted, then each an anonymous
// view, a name and a comment.
void ReadFrames(LcUReadStream *stream, LcOpGroupView *animation)
{
    // The old frames go before the count is read, so a failing record leaves just the frames read
    // up to the failure.
    animation->RemoveAllChildren();
    const int count = ReadCount(stream, LcOpQelLegacy::kMaxEntries);
    LcUWideStringBuffer name, comment;
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        LcOpAnonView anon;
        *stream >> anon;
        ReadText(stream, &name);
        ReadText(stream, &comment);
        if (stream->IsError())
            break;
        LcOpView *frame = new LcOpView;
        // Assigning through the base copies the anonymous-view part alone; the name and the
        // comment are set on the frame afterwards.
        static_cast<LcOpAnonView &>(*frame) = anon;
        frame->SetName(name.GetString());
        AddComment(frame, comment);
        animation->AddChild(frame);
    }
}

// An entry here is a name, a comment and then a bare viewpoint; in the second form the view comes
// first and frames follow the texts.
void ReadViewsFirstForm(LcUReadStream *stream, LcOpFolderView *folder)
{
    const int count = stream->ReadInt32();
    if (stream->IsError() || count < 0 || count > LcOpQelLegacy::kMaxFirstFormViews)
        return;
    folder->RemoveAllChildren();
    LcUWideStringBuffer name, comment;
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        ReadText(stream, &name);
        ReadText(stream, &comment);
        LcOpView *view = new LcOpView;
        view->EditViewPoint()->Read(stream, kAllViewParts);
        // Nothing owns the view before AddChild, so a failed read has to delete it here.
        if (stream->IsError()) {
            delete view;
            break;
        }
        view->SetName(name.GetString());
        AddComment(view, comment);
        folder->AddChild(view);
    }
}

// The content of an entry decides its type: a camera and no frames make a plain view, anything
// else an animation. An entry with a camera and 12 frames becomes an LcOpAnimView of those 12, and
// its own viewpoint is not carried over.
void ReadViewsSecondForm(LcUReadStream *stream, LcOpFolderView *folder)
{
    folder->RemoveAllChildren();
    const int count = ReadCount(stream, LcOpQelLegacy::kMaxEntries);
    LcUWideStringBuffer name, comment;
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        LcOpAnonView anon;
        *stream >> anon;
        ReadText(stream, &name);
        ReadText(stream, &comment);
        // The unique_ptr frees the frames on a break or when a plain view is made; otherwise
        // release passes them on as the entry.
        std::unique_ptr<LcOpAnimView> frames = std::make_unique<LcOpAnimView>();
        ReadFrames(stream, frames.get());
        if (stream->IsError())
            break;
        LcOpSavedView *entry = nullptr;
        if (anon.GetViewPoint().HasPart(LcNvViewPoint::eCAMERA) && frames->GetNumChildren() == 0) {
            LcOpView *view = new LcOpView;
            static_cast<LcOpAnonView &>(*view) = anon;
            entry = view;
        } else {
            entry = frames.release();
        }
        entry->SetName(name.GetString());
        AddComment(entry, comment);
        folder->AddChild(entry);
    }
}

// A viewpoint of every part that becomes the current view (no clip planes).
void ReadCurrentViewpoint(LcUReadStream *stream, LcOpElementList *elements)
{
    // Read into a local, so that a damaged record leaves the current view as it was, and read
    // before the list is looked at, so that the stream reaches the next tag even without one.
    LcNvViewPoint viewpoint;
    viewpoint.Read(stream, kAllViewParts);
    if (stream->IsError())
        return;
    if (LcOpCurrentViewElement *current = Require<LcOpCurrentViewElement>(elements)) {
        LcOpAnonView view;
        *view.EditViewPoint() = viewpoint;
        current->Set(view);
    }
}

} // namespace

// A known tag answers 1 even when reading its payload failed, so a caller has to test the stream
// before it reads another tag, as both loops here do. The partition is used by the animation and
// folder records alone; the file-set reader passes null for it.
int LcOpQelLegacy::ReadCommonRecord(LcUReadStream *stream, unsigned tag, LcOpElementList *elements,
                                    LcOaPartition *partition)
{
    switch (tag) {
    case eVIEWS_FIRST_FORM:
        if (LcOpSavedViewsElement *views = Require<LcOpSavedViewsElement>(elements))
            ReadViewsFirstForm(stream, views->Edit());
        return 1;
    case eBACKGROUND: {
        double rgb[3] = {0.0, 0.0, 0.0};
        // The values are read before the element is asked for, so the payload is consumed even
        // when elements is null.
        stream->ReadFloatArray(rgb, 3);
        if (LcOpBackgroundElement *e = Require<LcOpBackgroundElement>(elements))
            e->SetColor(LcLVec3f(rgb[0], rgb[1], rgb[2]));
        return 1;
    }
    case eHEADLIGHT_INTENSITY:
    case eHEADLIGHT_AMBIENT: {
        const double value = stream->ReadFloat();
        if (LcOpHeadlightElement *e = Require<LcOpHeadlightElement>(elements)) {
            if (tag == eHEADLIGHT_INTENSITY)
                e->SetIntensity(value);
            else
                e->SetAmbient(value);
        }
        return 1;
    }
    case eTARGET_FRAME_TIME: {
        const double value = stream->ReadFloat();
        if (LcOpSpeedElement *e = Require<LcOpSpeedElement>(elements))
            e->SetTargetFrameTime(value);
        return 1;
    }
    case eAREA_CULL:
    case eMAX_NEAR:
    case eMIN_FAR: {
        const double value = stream->ReadFloat();
        if (LcOpCullingElement *e = Require<LcOpCullingElement>(elements)) {
            if (tag == eAREA_CULL)
                e->SetAreaCullThreshold(value);
            else if (tag == eMAX_NEAR)
                e->SetMaxNearDistance(value);
            else
                e->SetMinFarDistance(value);
        }
        return 1;
    }
    case eCURRENT_VIEW:
    case ePLAN_VIEW:
    case eSECTION_VIEW: {
        LcOpAnonView view;
        *stream >> view;
        if (stream->IsError())
            return 1;
        if (tag == eCURRENT_VIEW) {
            if (LcOpCurrentViewElement *e = Require<LcOpCurrentViewElement>(elements))
                e->Set(view);
        } else if (tag == ePLAN_VIEW) {
            if (LcOpPlanViewElement *e = Require<LcOpPlanViewElement>(elements))
                e->Set(view);
        } else if (LcOpSectionViewElement *e = Require<LcOpSectionViewElement>(elements)) {
            e->Set(view);
        }
        return 1;
    }
    case eFRAMES:
        if (LcOpCurrentAnimationElement *e = Require<LcOpCurrentAnimationElement>(elements))
            ReadFrames(stream, e->Edit());
        return 1;
    case eVIEWS_SECOND_FORM:
        if (LcOpSavedViewsElement *views = Require<LcOpSavedViewsElement>(elements))
            ReadViewsSecondForm(stream, views->Edit());
        return 1;
    case eANIMATION:
        if (LcOpCurrentAnimationElement *e = Require<LcOpCurrentAnimationElement>(elements))
            e->Edit()->ReadContents(stream, partition);
        return 1;
    case eFOLDER:
        if (LcOpSavedViewsElement *views = Require<LcOpSavedViewsElement>(elements))
            views->Edit()->ReadContents(stream, partition);
        return 1;
    default:
        if (tag >= eFIRST_BAD)
            stream->SetError(LcUStream::ePARSE_ERROR);
        return 0;
    }
}

namespace
{

// Version-0 archives keep the partitions nested in the root's groups out of
// date: every one is invalidated.
void InvalidateNested(LcOaNode *node)
{
    if (!node || !node->IsGroup())
        return;
    LcOaGroup *group = static_cast<LcOaGroup *>(node);
    // An explicit stack instead of recursion keeps deep nesting off the call stack. The walk goes
    // on below a partition: with partition P in the root and partition Q inside P, both P and Q
    // are invalidated, the root itself is not.
    std::vector<LcOaGroup *> open{group};
    while (!open.empty()) {
        LcOaGroup *g = open.back();
        open.pop_back();
        for (int i = 0; i < g->GetNumChildren(); ++i) {
            LcOaNode *child = g->GetChild(i);
            if (!child || !child->IsGroup())
                continue;
            if (child->IsPartition())
                static_cast<LcOaPartition *>(child)->Invalidate();
            open.push_back(static_cast<LcOaGroup *>(child));
        }
    }
}

} // namespace

// The partition stands first in the archive and the records follow on the same stream, so this
// order has to be kept. A null partition does not stop the records from being read.
int LcOpQelLegacy::ReadSingleArchive(LcOaArchive *archive, LcOaPartition **partition,
                                     LcOpElementList *elements, LcUWideStringBuffer *statistics,
                                     int *hasStatistics)
{
    *partition = archive->Read<LcOaPartition>();
    LcUReadStream *stream = archive->GetReadStream();
    if (*partition && stream->GetCurrentReadVersion() == 0)
        InvalidateNested(*partition);
    while (!stream->IsError()) {
        const unsigned tag = stream->ReadEnum();
        if (stream->IsError())
            break;
        if (tag == kViewpointTag) {
            ReadCurrentViewpoint(stream, elements);
        } else if (tag == kStatisticsTag) {
            ReadText(stream, statistics);
            // The flag is raised after a good read and not cleared here, so the caller has to set
            // it to 0 beforehand.
            if (!stream->IsError() && hasStatistics)
                *hasStatistics = 1;
        } else if (tag == kDroppedInt) {
            // The value is not used, but it has to be read to reach the next tag.
            stream->ReadInt32();
        } else if (tag == kDroppedEnum) {
            stream->ReadEnum();
        } else if (!ReadCommonRecord(stream, tag, elements, *partition)) {
            return stream->IsError() ? kDamaged : 0;
        }
    }
    // Reached only with a failed stream: records that stop without an ending tag count as damage.
    return kDamaged;
}

namespace
{

void ReadMatrixAndTranslation(LcUReadStream *stream, LcOpSceneRef *ref)
{
    // The nine values fill the 3x3 matrix from element [0][0] on in memory order, which relies on
    // its rows lying next to each other.
    stream->ReadFloatArray(&ref->EditMatrix()[0][0], 9);
    stream->ReadFloatArray(ref->EditTranslation().EditValue(), 3);
}

} // namespace

// Version 1 is a counted list of references and nothing more; versions 2 and 3 are tagged records,
// read alike. References are appended one by one, so refs may be partly filled when 128 is
// returned.
int LcOpQelLegacy::ReadSingleStreamFileSet(LcUReadStream *stream, LcOpSceneRefList *refs,
                                           LcOpElementList *elements)
{
    const int version = stream->ReadInt32();
    if (stream->IsError())
        return kDamaged;
    LcUWideStringBuffer file, second;
    LcUStringBuffer loader;
    if (version == 1) {
        const int count = ReadCount(stream, kMaxEntries);
        if (count < 0)
            return kDamaged;
        for (int i = 0; i < count && !stream->IsError(); ++i) {
            ReadText(stream, &file);
            ReadText(stream, &second);
            stream->ReadString(&loader);
            const unsigned mask = stream->ReadBoolean() ? 1u : 0u;
            // A half-read reference is freed by the unique_ptr on a break; release gives a
            // complete one to the list.
            auto ref = std::make_unique<LcOpSceneRef>();
            ReadMatrixAndTranslation(stream, ref.get());
            if (stream->IsError())
                break;
            ref->SetFilename(file.GetString());
            ref->SetName(second.GetString());
            ref->SetPluginName(loader.GetString());
            ref->SetFlags(0);
            // The stored boolean decides the mask alone: true gives values 1 with mask 1, false
            // gives values 1 with mask 0.
            ref->SetOverrides(1, mask);
            refs->Append(ref.release());
        }
        return stream->IsError() ? kDamaged : 0;
    }
    if (version != 2 && version != 3)
        return kUnknownLayout;
    while (!stream->IsError()) {
        const unsigned tag = stream->ReadEnum();
        if (stream->IsError())
            break;
        if (tag == kViewpointTag) {
            ReadCurrentViewpoint(stream, elements);
        } else if (tag == kReferencesFirstForm || tag == kReferencesSecondForm) {
            // A references record replaces the list, so of several in one stream the last one
            // stands.
            refs->Clear();
            const int count = ReadCount(stream, kMaxEntries);
            for (int i = 0; i < count && !stream->IsError(); ++i) {
                auto ref = std::make_unique<LcOpSceneRef>();
                unsigned mask = 0, values = 0, flags = 0;
                if (tag == kReferencesFirstForm) {
                    ReadText(stream, &file);
                    ReadText(stream, &second);
                    stream->ReadString(&loader);
                    const unsigned kind = stream->ReadEnum();
                    // Kind 1 gives mask 1, kind 2 gives mask 2 and other kinds 0, with values at 3
                    // in each case.
                    mask = kind == 1 ? 1u : kind == 2 ? 2u : 0u;
                    values = 3;
                    stream->ReadBoolean();
                } else {
                    stream->ReadWideString(&file);
                    stream->ReadWideString(&second);
                    stream->ReadString(&loader);
                    // The bit of value 4 is dropped from both words, so a stored 7 arrives as 3.
                    // The stream holds the mask before the values, while SetOverrides takes the
                    // values first.
                    mask = stream->ReadBitfield() & ~4u;
                    values = stream->ReadBitfield() & ~4u;
                    flags = stream->ReadBitfield();
                }
                ReadMatrixAndTranslation(stream, ref.get());
                if (stream->IsError())
                    break;
                ref->SetFilename(file.GetString());
                ref->SetName(second.GetString());
                ref->SetPluginName(loader.GetString());
                ref->SetFlags(flags);
                ref->SetOverrides(values, mask);
                refs->Append(ref.release());
            }
            if (stream->IsError())
                return kDamaged;
        } else if (!ReadCommonRecord(stream, tag, elements, nullptr)) {
            return stream->IsError() ? kDamaged : 0;
        }
    }
    return kDamaged;
}

/*
 * Keeps an ordered list of owned scene references and moves it to and from a versioned document
 * stream. Writing puts out the count and then each reference; reading builds one reference at a
 * time and adds it only if the stream is still free of errors. The writer and the reader of a
 * single reference take the same fields in the same order under the same version limits, so a
 * change to one needs the matching change in the other.
 */
#include "scene/LcOpSceneRefList.h"

#include <algorithm>

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Document versions at which fields of a reference appear or go.
constexpr int kVersionUnits = 5;
constexpr int kVersionVectors = 53;
constexpr int kVersionXrefs = 63;
constexpr int kVersionNoOverrides = 64;
constexpr int kVersionValidData = 72;

// Bit 4 of the old override flags is not an override; reading drops it.
constexpr unsigned kOverrideIgnoredBit = 4;

// Room reserved before reading, whatever count the stream claims.
constexpr int kMaxReserve = 100;

} // namespace

LcOpSceneRefList::LcOpSceneRefList(const LcOpSceneRefList &other)
{
    *this = other;
}

LcOpSceneRefList &LcOpSceneRefList::operator=(const LcOpSceneRefList &other)
{
    // Without this test, assigning a list to itself would clear the references it is about to
    // copy.
    if (this == &other)
        return *this;
    m_refs.clear();
    m_refs.reserve(other.m_refs.size());
    for (const auto &ref : other.m_refs)
        m_refs.push_back(std::make_unique<LcOpSceneRef>(*ref));
    return *this;
}

void LcOpSceneRefList::Append(LcOpSceneRef *ref)
{
    // The loops over the list dereference each entry without a test, so a null must not get in.
    if (ref)
        m_refs.emplace_back(ref);
}

void LcOpSceneRefList::DeleteSceneRef(int index)
{
    if (index < 0 || index >= (int)m_refs.size())
        return;
    m_refs.erase(m_refs.begin() + index);
}

void LcOpSceneRefList::Resolve(const unsigned short *savedDocumentName,
                               const unsigned short *currentDocumentName)
{
    for (auto &ref : m_refs)
        ref->Resolve(savedDocumentName, currentDocumentName);
}

void LcOpSceneRefList::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteInt32((int)m_refs.size());
    for (const auto &ref : m_refs)
        WriteRef(*ref, stream);
}

void LcOpSceneRefList::ReadContents(LcUReadStream *stream)
{
    m_refs.clear();
    int count = stream->ReadInt32();
    if (stream->IsError())
        return;
    if (count < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    // The count comes from the stream, so it does not set the memory taken: a count of 5000
    // reserves 100 slots, and the vector grows from there as references are read.
    m_refs.reserve((size_t)std::min(count, kMaxReserve));
    while ((int)m_refs.size() < count && !stream->IsError()) {
        auto ref = std::make_unique<LcOpSceneRef>();
        ReadRef(ref.get(), stream);
        // The local pointer still owns the reference here, so leaving the loop deletes it; those
        // read before it stay in the list.
        if (stream->IsError())
            break;
        m_refs.push_back(std::move(ref));
    }
}

void LcOpSceneRefList::WriteRef(const LcOpSceneRef &ref, LcUWriteStream *stream)
{
    // Version 60 gets the two override words, units and vectors but no cross-references; version
    // 64 drops the override words and has the cross-reference list; version 72 has the valid data
    // in place of that list.
    int version = stream->GetFormatVersion();
    stream->WriteWideString(ref.GetName().GetString());
    stream->WriteWideString(ref.GetFilename().GetString());
    stream->WriteString(ref.GetPluginName().GetString());
    // ReadRef takes two words here as override values and mask; the zeros keep the later fields in
    // position.
    if (version < kVersionNoOverrides) {
        stream->WriteBitfield(0);
        stream->WriteBitfield(0);
    }
    stream->WriteBitfield(ref.GetFlags());
    stream->WriteFloatArray(&ref.GetMatrix()[0][0], 9);
    stream->WriteFloatArray(ref.GetTranslation().GetValue(), 3);
    if (version >= kVersionUnits) {
        stream->WriteEnum((unsigned)ref.GetLinearUnits());
        stream->WriteEnum((unsigned)ref.GetAngularUnits());
        stream->WriteBoolean(ref.GetReverses());
    }
    if (version >= kVersionVectors) {
        stream->WriteFloatArray(ref.GetUpVector().GetValue(), 3);
        stream->WriteFloatArray(ref.GetNorthVector().GetValue(), 3);
    }
    const LcOpSceneValidData &valid = ref.GetValidData();
    // The newer limit is tested first because version 72 also passes the test for 63.
    if (version >= kVersionValidData) {
        valid.WriteContents(stream);
    } else if (version >= kVersionXrefs) {
        stream->WriteInt32(valid.GetNumXrefs());
        for (int i = 0; i < valid.GetNumXrefs(); ++i)
            valid.GetXref(i)->WriteContents(stream);
    }
}

void LcOpSceneRefList::ReadRef(LcOpSceneRef *ref, LcUReadStream *stream)
{
    int version = stream->GetCurrentReadVersion();
    LcUWideStringBuffer wide;
    stream->ReadWideString(&wide);
    ref->SetName(wide.GetString());
    stream->ReadWideString(&wide);
    ref->SetFilename(wide.GetString());
    LcUStringBuffer narrow;
    stream->ReadString(&narrow);
    ref->SetPluginName(narrow.GetString());
    if (version < kVersionNoOverrides) {
        // The bit worth 4 is cleared from both words, so a stored 6 becomes 2.
        unsigned values = stream->ReadBitfield() & ~kOverrideIgnoredBit;
        unsigned mask = stream->ReadBitfield() & ~kOverrideIgnoredBit;
        ref->SetOverrides(values, mask);
    }
    ref->SetFlags(stream->ReadBitfield());
    stream->ReadFloatArray(&ref->EditMatrix()[0][0], 9);
    stream->ReadFloatArray(ref->EditTranslation().EditValue(), 3);
    if (version >= kVersionUnits) {
        unsigned linear = stream->ReadEnum();
        stream->ReadEnum(); // every model is placed in radians, whatever was stored
        ref->SetReverses(stream->ReadBoolean());
        // The number is checked before it is cast to the enum. One out of range fails the stream,
        // an earlier error being kept, and metres are set instead.
        if (linear >= (unsigned)LcOaUnit::eNUM_LINEAR && !stream->IsError())
            stream->SetError(LcUStream::ePARSE_ERROR);
        ref->SetLinearUnits(stream->IsError() ? LcOaUnit::eMETRES : (LcOaUnit::Linear)linear);
    } else {
        ref->SetLinearUnits(LcOaUnit::eMETRES);
        ref->SetReverses(0);
    }
    ref->SetAngularUnits(LcOaUnit::eRADIANS);
    LcLUnitVec3f up, north;
    // Versions below 53 store no vectors, so both stay zero for them.
    up.SetUnitValue(0.0, 0.0, 0.0);
    north.SetUnitValue(0.0, 0.0, 0.0);
    if (version >= kVersionVectors) {
        stream->ReadFloatArray(up.EditUnitValue(), 3);
        stream->ReadFloatArray(north.EditUnitValue(), 3);
    }
    ref->SetUpVector(up);
    ref->SetNorthVector(north);
    LcOpSceneValidData &valid = ref->EditValidData();
    if (version >= kVersionValidData) {
        valid.ReadContents(stream);
    } else if (version >= kVersionXrefs) {
        int count = stream->ReadInt32();
        // A negative count fails the stream, and the loop below then does not run.
        if (count < 0 && !stream->IsError())
            stream->SetError(LcUStream::ePARSE_ERROR);
        for (int i = 0; i < count && !stream->IsError(); ++i) {
            LcOpCacheXref *xref = new LcOpCacheXref;
            if (!xref) {
                stream->SetError(LcUStream::ePARSE_ERROR);
                break;
            }
            xref->ReadContents(stream);
            valid.AddXref(xref);
        }
    }
}

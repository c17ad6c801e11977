/*
 * Saves and loads the content of a file set: the references first, then the set's own units and
 * vectors as far as the document version has them. Reading puts units and vectors back to their
 * defaults before it takes stored ones, so none survive from an earlier load. The oldest layout
 * goes through one installed function that all sets share.
 */
#include "scene/LcOpSceneSet.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

constexpr int kVersionUnits = 5;
constexpr int kVersionVectors = 53;

// Status bits of the old-layout reader that mean the read failed.
constexpr int kOldLayoutFailureBits = 0xffc0;

LcUComponent s_component;
LcOpSceneSet::OldLayoutReader s_old_reader = nullptr;

} // namespace

LcOpSceneSet::LcOpSceneSet()
{
    m_up.SetUnitValue(0.0, 0.0, 0.0);
    m_north.SetUnitValue(0.0, 0.0, 0.0);
}

void LcOpSceneSet::Swap(LcOpSceneSet &other)
{
    m_elements.Swap(other.m_elements);
    m_refs.Swap(other.m_refs);
}

void LcOpSceneSet::Clear()
{
    m_elements.Clear();
    m_refs.Clear();
}

void LcOpSceneSet::WriteContents(LcUWriteStream *stream) const
{
    m_refs.WriteContents(stream);
    int version = stream->GetFormatVersion();
    if (version >= kVersionUnits) {
        stream->WriteEnum((unsigned)m_linear_units);
        stream->WriteEnum((unsigned)m_angular_units);
    }
    if (version >= kVersionVectors) {
        stream->WriteFloatArray(m_up.GetValue(), 3);
        stream->WriteFloatArray(m_north.GetValue(), 3);
    }
}

void LcOpSceneSet::ReadContents(LcUReadStream *stream)
{
    m_refs.ReadContents(stream);
    int version = stream->GetCurrentReadVersion();
    m_linear_units = LcOaUnit::eMETRES;
    m_angular_units = LcOaUnit::eRADIANS;
    if (version >= kVersionUnits) {
        unsigned linear = stream->ReadEnum();
        unsigned angular = stream->ReadEnum();
        // Both numbers are read before either is checked, and both are stored or neither: a good
        // linear unit beside a bad angular one still leaves metres and radians.
        if ((linear >= (unsigned)LcOaUnit::eNUM_LINEAR || angular > (unsigned)LcOaUnit::eRADIANS) &&
            !stream->IsError())
            stream->SetError(LcUStream::ePARSE_ERROR);
        if (!stream->IsError()) {
            m_linear_units = (LcOaUnit::Linear)linear;
            m_angular_units = (LcOaUnit::Angular)angular;
        }
    }
    m_up.SetUnitValue(0.0, 0.0, 0.0);
    m_north.SetUnitValue(0.0, 0.0, 0.0);
    if (version >= kVersionVectors) {
        stream->ReadFloatArray(m_up.EditUnitValue(), 3);
        stream->ReadFloatArray(m_north.EditUnitValue(), 3);
    }
}

void LcOpSceneSet::ReadContents_1_3(LcUReadStream *stream)
{
    // With no reader installed the mask itself serves as the status, so the test below sees a
    // failure. A returned 0x3f passes, having none of these bits, while 0x40 fails.
    int status = s_old_reader ? s_old_reader(stream, this) : kOldLayoutFailureBits;
    if ((status & kOldLayoutFailureBits) && !stream->IsError())
        stream->SetError(LcUStream::ePARSE_ERROR);
}

void LcOpSceneSet::SetOldLayoutReader(OldLayoutReader reader)
{
    s_old_reader = reader;
}

int LcOpSceneSet::Initialise()
{
    if (!s_component.Initialise("LcOpSceneSet", ""))
        return 1;
    // Reached only when the component's own call returns nonzero; Terminate takes these two down
    // in the opposite order.
    LcUError::Initialise();
    LcOpSceneProps::Initialise();
    return 1;
}

int LcOpSceneSet::Terminate()
{
    if (!s_component.Terminate())
        return 1;
    LcOpSceneProps::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcOpSceneSet::IsInitialised()
{
    return s_component.IsInitialised();
}

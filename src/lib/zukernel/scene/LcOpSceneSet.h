// LcOpSceneSet: the content of a file-set document: its scene properties,
// the ordered models it lists, and the set's own units and orientation.
// The stream form holds the models, units and vectors; the document writer
// stores the elements in chunks of their own.
#pragma once

#include "scene/LcOpSceneProps.h"
#include "scene/LcOpSceneRefList.h"
#include "unit/LcOaUnit.h"
#include "vector/LcLUnitVec3f.h"

class LcUReadStream;
class LcUWriteStream;

class LcOpSceneSet : public LcOpSceneProps
{
public:
    LcOpSceneSet();
    LcOpSceneSet(const LcOpSceneSet &other) = default;
    LcOpSceneSet &operator=(const LcOpSceneSet &other) = default;

    LcOaUnit::Linear GetLinearUnits() const { return m_linear_units; }
    void SetLinearUnits(LcOaUnit::Linear units) { m_linear_units = units; }
    LcOaUnit::Angular GetAngularUnits() const { return m_angular_units; }
    const LcLUnitVec3f &GetUpVector() const { return m_up; }
    void SetUpVector(const LcLUnitVec3f &up) { m_up = up; }
    const LcLUnitVec3f &GetNorthVector() const { return m_north; }
    void SetNorthVector(const LcLUnitVec3f &north) { m_north = north; }

    const LcOpSceneRefList &GetSceneRefs() const { return m_refs; }
    LcOpSceneRefList &EditSceneRefs() { return m_refs; }
    void DeleteSceneRef(int index) { m_refs.DeleteSceneRef(index); }
    void ClearSceneRefs() { m_refs.Clear(); }
    void SwapSceneRefs(LcOpSceneRefList &refs) { m_refs.Swap(refs); }
    void SwapSceneRefs(LcOpSceneSet &other) { m_refs.Swap(other.m_refs); }
    // Deletes the current-view element.
    void ClearCurrentView() { RemovePropA(LcOpPluginEnum::ePART_CURRENT_VIEW); }
    // Exchanges element lists and models; units and vectors stay.
    void Swap(LcOpSceneSet &other);
    // Empties the element list and the models; units and vectors stay.
    void Clear();

    // The models, then from version 5 the units and from version 53 the up
    // and north vectors. Older versions read as metres, radians and unset
    // vectors.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);
    // The oldest file-set layout, through the reader the kernel installs for
    // it; without one the stream gets error 16.
    using OldLayoutReader = int (*)(LcUReadStream *stream, LcOpSceneSet *set);
    void ReadContents_1_3(LcUReadStream *stream);
    static void SetOldLayoutReader(OldLayoutReader reader);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    LcOpSceneRefList m_refs;
    LcOaUnit::Linear m_linear_units = LcOaUnit::eMETRES;
    LcOaUnit::Angular m_angular_units = LcOaUnit::eRADIANS;
    LcLUnitVec3f m_up;
    LcLUnitVec3f m_north;
};

// LcOpSceneRef: one model of a file set: its display name, its file, the
// scene plug-in that loaded it, its placement, units and orientation, and
// what its cache depended on. Documents older than version 64 also carried
// the root node's override flags here (values and mask), which the kernel
// applies once and clears.
#pragma once

#include "cache/LcOpSceneValidData.h"
#include "matrix/LcLMatrix3f.h"
#include "string/LcUString.h"
#include "string/LcUWideString.h"
#include "unit/LcOaUnit.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec3f.h"

class LcOpModel;

class LcOpSceneRef
{
public:
    LcOpSceneRef();
    LcOpSceneRef(const LcOpSceneRef &other) = default;
    LcOpSceneRef &operator=(const LcOpSceneRef &other) = default;
    virtual ~LcOpSceneRef() = default;

    // The model this reference is, or null for a bare reference: what a
    // dynamic cast to the model would answer, for the price of one call.
    virtual LcOpModel *AsModel() { return nullptr; }

    const LcUWideString &GetName() const { return m_name; }
    void SetName(const unsigned short *name) { m_name = name; }
    const LcUWideString &GetFilename() const { return m_filename; }
    void SetFilename(const unsigned short *name) { m_filename = name; }
    const LcUString &GetPluginName() const { return m_plugin_name; }
    void SetPluginName(const char *name) { m_plugin_name = name; }
    unsigned GetFlags() const { return m_flags; }
    void SetFlags(unsigned flags) { m_flags = flags; }
    const LcLMatrix3f &GetMatrix() const { return m_matrix; }
    LcLMatrix3f &EditMatrix() { return m_matrix; }
    const LcLVec3f &GetTranslation() const { return m_translation; }
    LcLVec3f &EditTranslation() { return m_translation; }
    const LcOpSceneValidData &GetValidData() const { return m_valid_data; }
    LcOpSceneValidData &EditValidData() { return m_valid_data; }
    LcOaUnit::Linear GetLinearUnits() const { return m_linear_units; }
    void SetLinearUnits(LcOaUnit::Linear units) { m_linear_units = units; }
    LcOaUnit::Angular GetAngularUnits() const { return m_angular_units; }
    void SetAngularUnits(LcOaUnit::Angular units) { m_angular_units = units; }
    int GetReverses() const { return m_reverses; }
    void SetReverses(int reverses) { m_reverses = reverses; }
    const LcLUnitVec3f &GetUpVector() const { return m_up; }
    void SetUpVector(const LcLUnitVec3f &up) { m_up = up; }
    const LcLUnitVec3f &GetNorthVector() const { return m_north; }
    void SetNorthVector(const LcLUnitVec3f &north) { m_north = north; }
    unsigned GetOverrideValues() const { return m_override_values; }
    unsigned GetOverrideMask() const { return m_override_mask; }
    void SetOverrides(unsigned values, unsigned mask)
    {
        m_override_values = values;
        m_override_mask = mask;
    }

    // Finds the model file again for a file set saved as savedDocumentName
    // and opened as currentDocumentName. On success the cache's references
    // follow the model file to its new place; on failure the file name is
    // emptied and the kernel skips the model.
    void Resolve(const unsigned short *savedDocumentName, const unsigned short *currentDocumentName);

    // Everything but the override values and mask, exactly.
    bool operator==(const LcOpSceneRef &other) const;
    bool operator!=(const LcOpSceneRef &other) const { return !(*this == other); }

private:
    LcUWideString m_name;
    LcUWideString m_filename;
    LcUString m_plugin_name;
    unsigned m_flags = 0;
    LcLMatrix3f m_matrix;
    LcLVec3f m_translation;
    LcOpSceneValidData m_valid_data;
    LcOaUnit::Linear m_linear_units;
    LcOaUnit::Angular m_angular_units;
    int m_reverses = 0;
    LcLUnitVec3f m_up;
    LcLUnitVec3f m_north;
    unsigned m_override_values = 0;
    unsigned m_override_mask = 0;
};

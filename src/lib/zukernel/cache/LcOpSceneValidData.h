// LcOpSceneValidData: what a cached model depends on, and the check that
// says whether the cache still holds: the files the model referred to (each
// with the time and size it had), the scene plug-in that read the model
// (name, version and parameter values), and the collapse-composite-objects
// setting in force.
//
// A file set keeps one per model it lists; a cache file keeps one in its
// record. The stream form has a header and a footer so that a cache file
// can place fields of its own between the two.
#pragma once

#include <memory>
#include <vector>

#include "cache/LcOpCacheXref.h"
#include "string/LcUString.h"
#include "value/LcOaData.h"

class LcOpSceneCreator;
class LcUReadStream;
class LcUWriteStream;

class LcOpSceneValidData
{
public:
    enum ResolvedValid
    {
        eVALID = 0,
        ePLUGIN_CHANGED = 1, // the plug-in, its version or its settings differ
        eFILES_CHANGED = 2   // a referenced file changed, went or newly appeared
    };

    LcOpSceneValidData() = default;
    LcOpSceneValidData(const LcOpSceneValidData &other);
    LcOpSceneValidData &operator=(const LcOpSceneValidData &other);
    ~LcOpSceneValidData();

    const char *GetPluginName() const { return m_plugin_name.GetString(); }
    void SetPluginName(const char *name) { m_plugin_name = name; }
    int GetPluginVersion() const { return m_plugin_version; }
    void SetPluginVersion(int version) { m_plugin_version = version; }
    int GetCollapseCompositeObjects() const { return m_collapse; }
    void SetCollapseCompositeObjects(int collapse) { m_collapse = collapse; }

    int GetNumXrefs() const { return (int)m_xrefs.size(); }
    const LcOpCacheXref *GetXref(int index) const { return m_xrefs[index].get(); }
    LcOpCacheXref *EditXref(int index) { return m_xrefs[index].get(); }
    // Takes ownership; null is ignored.
    void AddXref(LcOpCacheXref *xref);

    int GetNumValues() const { return (int)m_values.size(); }
    const LcOaData &GetValue(int index) const { return *m_values[index]; }
    void AddValue(const LcOaData &value);

    // No plug-in, version -1, collapse 0, no references and no values.
    void Clear();
    // Resolves every reference for a document that moved from `from` to `to`.
    void Resolve(const unsigned short *from, const unsigned short *to);
    // Takes every found file's time and size and the plug-in's version,
    // parameter values and the collapse setting now; without a plug-in given,
    // the installed one of the recorded name. The recorded name stays.
    void UpdateResolvedData(LcOpSceneCreator *plugin);
    // Whether the cache made for modelFile, opened within document, holds.
    ResolvedValid CheckResolvedValid(const unsigned short *document, const unsigned short *modelFile,
                                     LcOpSceneCreator *plugin) const;

    bool operator==(const LcOpSceneValidData &other) const;
    bool operator!=(const LcOpSceneValidData &other) const { return !(*this == other); }

    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);
    // Plug-in name, version and (from version 72) the collapse flag.
    void WriteContentsHeader(LcUWriteStream *stream) const;
    void ReadContentsHeader(LcUReadStream *stream);
    // References (counted from version 72, else ended by a null name), then
    // the counted parameter values.
    void WriteContentsFooter(LcUWriteStream *stream) const;
    void ReadContentsFooter(LcUReadStream *stream);

private:
    struct XrefDelete
    {
        void operator()(LcOpCacheXref *xref) const { delete xref; }
    };

    LcUString m_plugin_name;
    int m_plugin_version = -1;
    int m_collapse = 0;
    std::vector<std::unique_ptr<LcOpCacheXref, XrefDelete>> m_xrefs;
    std::vector<std::unique_ptr<LcOaData>> m_values;
};

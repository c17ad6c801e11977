/*
 * Records the state a model cache was made in and compares it with the present one.
 * UpdateResolvedData fills the description from the disk and the plug-in, the stream methods carry
 * it to and from a cache, and CheckResolvedValid asks the disk and the plug-in again and reports
 * the first kind of difference it meets. Parameter values are matched by position, so their order
 * must survive storing and copying. The header half must be read before the footer half, as they
 * were written.
 */
#include "cache/LcOpSceneValidData.h"

#include "scene/LcOpScene.h"
#include "scene/LcOpSceneCreator.h"
#include "scene/LcOpXrefResolver.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The first document version with the collapse flag and a counted list of
// references; older ones end the list with a null name.
constexpr int kVersionCounted = 72;

// Holds one reference on a plug-in until the end of a scope.
class PluginRef
{
public:
    ~PluginRef()
    {
        if (m_plugin)
            m_plugin->Unref();
    }
    void Take(LcOpSceneCreator *plugin)
    {
        // Later calls do nothing, so the loop in CheckResolvedValid can call this for each
        // unresolved reference and still hold just one.
        if (m_plugin || !plugin)
            return;
        plugin->Ref();
        m_plugin = plugin;
    }

private:
    LcOpSceneCreator *m_plugin = nullptr;
};

} // namespace

LcOpSceneValidData::LcOpSceneValidData(const LcOpSceneValidData &other)
{
    *this = other;
}

LcOpSceneValidData &LcOpSceneValidData::operator=(const LcOpSceneValidData &other)
{
    // Without this test, assigning an object to itself would clear the very lists it is about to
    // copy.
    if (this == &other)
        return *this;
    m_plugin_name = other.m_plugin_name;
    m_plugin_version = other.m_plugin_version;
    m_collapse = other.m_collapse;
    m_xrefs.clear();
    for (const auto &xref : other.m_xrefs)
        AddXref(new LcOpCacheXref(*xref));
    m_values.clear();
    for (const auto &value : other.m_values)
        AddValue(*value);
    return *this;
}

LcOpSceneValidData::~LcOpSceneValidData() = default;

void LcOpSceneValidData::AddXref(LcOpCacheXref *xref)
{
    if (xref)
        m_xrefs.emplace_back(xref);
}

void LcOpSceneValidData::AddValue(const LcOaData &value)
{
    m_values.push_back(std::make_unique<LcOaData>(value));
}

void LcOpSceneValidData::Clear()
{
    m_plugin_name.SetString(nullptr);
    m_plugin_version = -1;
    m_collapse = 0;
    m_xrefs.clear();
    m_values.clear();
}

void LcOpSceneValidData::Resolve(const unsigned short *from, const unsigned short *to)
{
    for (auto &xref : m_xrefs)
        xref->Resolve(from, to);
}

void LcOpSceneValidData::UpdateResolvedData(LcOpSceneCreator *plugin)
{
    for (auto &xref : m_xrefs)
        xref->UpdateResolvedData();
    if (!plugin)
        plugin = LcOpSceneCreator::GetByName(m_plugin_name.GetString());
    // Reset before the null test, so a plug-in that is not found leaves version -1, collapse 0 and
    // no values instead of stale ones.
    m_values.clear();
    m_plugin_version = -1;
    m_collapse = 0;
    if (!plugin)
        return;
    m_collapse = LcOpScene::IsCollapseCompositeObjects();
    m_plugin_version = plugin->GetVersion();
    int count = plugin->GetNumParameters();
    for (int i = 0; i < count; ++i) {
        // One value is stored per index, so entry i stays parameter i, which is how
        // CheckResolvedValid compares them.
        LcOaData value;
        plugin->GetParameter(i, &value);
        AddValue(value);
    }
}

// Files are checked before the plug-in's own state, so when both differ the answer is
// eFILES_CHANGED.
LcOpSceneValidData::ResolvedValid LcOpSceneValidData::CheckResolvedValid(const unsigned short *document,
                                                                         const unsigned short *modelFile,
                                                                         LcOpSceneCreator *plugin) const
{
    if (!plugin)
        plugin = LcOpSceneCreator::GetByName(m_plugin_name.GetString());
    PluginRef held;
    for (const auto &xref : m_xrefs) {
        if (xref->IsResolved()) {
            if (!xref->IsResolvedValid())
                return eFILES_CHANGED;
            continue;
        }
        // Whether an unresolved file has appeared since can only be asked of the plug-in; without
        // one the cache is given up.
        if (!plugin)
            return eFILES_CHANGED;
        held.Take(plugin);
        // ResolveXRef gets a pointer to this copy, so the recorded name stays as it is. A
        // reference that was missing and can now be found means that loading the model again could
        // give a different scene.
        LcUWideString name(xref->GetName());
        if (!name.IsEmpty() &&
            plugin->ResolveXRef(document, modelFile, &name, 0) == LcOpXrefResolver::eXREF_RESOLVED)
            return eFILES_CHANGED;
    }
    // No plug-in was recorded, so the file checks alone decide.
    if (m_plugin_name.IsNull() && m_plugin_version == -1)
        return eVALID;
    // The null test must come first, as the later terms use the plug-in. The count test also
    // guards the loop below: with 3 recorded values and a plug-in that now has 4, the answer is
    // ePLUGIN_CHANGED and no value is read.
    if (!plugin || LcOpScene::IsCollapseCompositeObjects() != m_collapse ||
        !LcUString::Equal(plugin->GetName(), m_plugin_name.GetString()) ||
        plugin->GetVersion() != m_plugin_version || plugin->GetNumParameters() != (int)m_values.size())
        return ePLUGIN_CHANGED;
    for (int i = 0; i < (int)m_values.size(); ++i) {
        LcOaData value;
        if (!plugin->GetParameter(i, &value) || value != *m_values[i])
            return ePLUGIN_CHANGED;
    }
    return eVALID;
}

bool LcOpSceneValidData::operator==(const LcOpSceneValidData &other) const
{
    if (!LcUString::Equal(m_plugin_name.GetString(), other.m_plugin_name.GetString()) ||
        m_plugin_version != other.m_plugin_version || m_collapse != other.m_collapse ||
        m_xrefs.size() != other.m_xrefs.size() || m_values.size() != other.m_values.size())
        return false;
    // Order matters: the same references listed in another order compare as different. The size
    // test above keeps the index within both lists.
    for (size_t i = 0; i < m_xrefs.size(); ++i)
        if (*m_xrefs[i] != *other.m_xrefs[i])
            return false;
    for (size_t i = 0; i < m_values.size(); ++i)
        if (*m_values[i] != *other.m_values[i])
            return false;
    return true;
}

void LcOpSceneValidData::WriteContents(LcUWriteStream *stream) const
{
    WriteContentsHeader(stream);
    WriteContentsFooter(stream);
}

void LcOpSceneValidData::ReadContents(LcUReadStream *stream)
{
    ReadContentsHeader(stream);
    ReadContentsFooter(stream);
}

void LcOpSceneValidData::WriteContentsHeader(LcUWriteStream *stream) const
{
    stream->WriteString(m_plugin_name.GetString());
    stream->WriteInt32(m_plugin_version);
    if (stream->GetFormatVersion() >= kVersionCounted)
        stream->WriteBoolean(m_collapse);
}

void LcOpSceneValidData::ReadContentsHeader(LcUReadStream *stream)
{
    LcUStringBuffer name;
    stream->ReadString(&name);
    m_plugin_name = name.GetString();
    m_plugin_version = stream->ReadInt32();
    m_collapse = stream->GetCurrentReadVersion() >= kVersionCounted ? stream->ReadBoolean() : 0;
}

void LcOpSceneValidData::WriteContentsFooter(LcUWriteStream *stream) const
{
    int counted = stream->GetFormatVersion() >= kVersionCounted;
    if (counted)
        stream->WriteInt32((int)m_xrefs.size());
    for (const auto &xref : m_xrefs)
        xref->WriteContents(stream);
    if (!counted)
        stream->WriteString(nullptr);
    stream->WriteInt32((int)m_values.size());
    for (const auto &value : m_values)
        value->Write(stream);
}

void LcOpSceneValidData::ReadContentsFooter(LcUReadStream *stream)
{
    m_xrefs.clear();
    if (stream->GetCurrentReadVersion() >= kVersionCounted) {
        // A negative count becomes a parse error, and an overlarge one stops at the first failed
        // read, since the loop tests the stream on each pass.
        int count = stream->ReadInt32();
        if (count < 0 && !stream->IsError())
            stream->SetError(LcUStream::ePARSE_ERROR);
        for (int i = 0; i < count && !stream->IsError(); ++i) {
            LcUWideStringBuffer name;
            stream->ReadWideString(&name);
            if (stream->IsError())
                return;
            LcOpCacheXref *xref = new LcOpCacheXref;
            if (!xref) {
                stream->SetError(LcUStream::ePARSE_ERROR);
                return;
            }
            xref->ReadContents(stream, name.GetString());
            AddXref(xref);
        }
    } else {
        // The name has to be read before it is known whether a reference follows, which is why
        // LcOpCacheXref::ReadContents has a form that takes the name.
        while (!stream->IsError()) {
            LcUWideStringBuffer name;
            stream->ReadWideString(&name);
            if (stream->IsError())
                return;
            if (name.IsNull())
                break;
            LcOpCacheXref *xref = new LcOpCacheXref;
            if (!xref) {
                stream->SetError(LcUStream::ePARSE_ERROR);
                return;
            }
            xref->ReadContents(stream, name.GetString());
            AddXref(xref);
        }
    }
    // After a failure here the values are still those from before the call, so the object may be
    // used only if the stream has no error.
    if (stream->IsError())
        return;
    m_values.clear();
    int count = stream->ReadInt32();
    if (count < 0 && !stream->IsError())
        stream->SetError(LcUStream::ePARSE_ERROR);
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        auto value = std::make_unique<LcOaData>();
        value->Read(stream);
        if (stream->IsError())
            break;
        m_values.push_back(std::move(value));
    }
}

/*
 * Merges, compares and stores find specifications, in two binary layouts and as XML. The binary
 * readers take the fields in the order the writers put them, so a change on one side needs the
 * same change on the other. In XML one function serves both directions: values pass through
 * adapter objects handed to the stream, and the children are handled by static callbacks that get
 * the specification as their data pointer.
 */
#include "find/LcOpFindSpec.h"

#include "error/LcUError.h"
#include "search/LcOpFind.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"
#include "xml/LcUXMLStream.h"
#include "xml/LcUXMLValueAdapter.h"

namespace
{

// Below this format version the old layout stores the mode as one Boolean.
constexpr int kModeEnumVersion = 6;

// The XML names of the search modes, by mode number (0 has none).
const char *const kModeNames[] = {nullptr, "selected", "below", "all"};
// Four, counting the unnamed slot 0, so the mode numbers with a name are 1 to 3.
constexpr unsigned kNumModes = sizeof kModeNames / sizeof kModeNames[0];

constexpr LcUWideLiteral kFindSpecElement(u"findspec");
constexpr LcUWideLiteral kConditionsElement(u"conditions");
constexpr LcUWideLiteral kLocatorElement(u"locator");
constexpr LcUWideLiteral kModeValue(u"mode");
constexpr LcUWideLiteral kDisjointValue(u"disjoint");

// The "mode" and "disjoint" attributes, converted when the element is
// complete.
class SpecAdapter : public LcUXMLValueAdapter
{
public:
    explicit SpecAdapter(LcOpFindSpec *spec) : m_spec(spec) {}
    void Apply() override
    {
        m_spec->SetResultDisjoint(m_disjoint != 0);
        // Without a mode the specification keeps the one it had.
        if (m_mode.IsNull())
            return;
        LcUStringBuffer utf8;
        m_mode.ExtractUTF8String(&utf8);
        // For example "below" gives 2, while an unknown name gives -1 and falls back to eALL with
        // a warning.
        int mode = LcOpFindSpec::FindSearchModeName(utf8.GetString());
        if (mode < 0) {
            LcUError::Post(LcUError::eWARNING, LcOpFind::GetComponent(), "Unrecognised search mode value");
            mode = LcOpFindSpec::eALL;
        }
        m_spec->SetSearchMode((unsigned)mode);
    }

    LcOpFindSpec *m_spec;
    LcUWideString m_mode;
    int m_disjoint = 1;
};

// The "locator" element's text, parsed when the element is complete.
class LocatorAdapter : public LcUXMLValueAdapter
{
public:
    explicit LocatorAdapter(LcOpFindSpec *spec) : m_spec(spec) {}
    void Apply() override
    {
        LcOpFindSelectionLocator locator;
        locator.ReadContents(m_text.GetString());
        // When reading, this replaces the select-all locator that SerialiseXML sets at the start.
        m_spec->EditSelection()->SetLocator(locator);
    }

    LcOpFindSpec *m_spec;
    LcUWideStringBuffer m_text;
};

} // namespace

void LcOpFindSpec::Clear()
{
    m_conditions.Clear();
    m_selection.Clear();
}

int LcOpFindSpec::IsCompatibleForAdd(const LcOpFindSpec &other) const
{
    // The conditions are left out because they are what AddGroups merges; everything else has to
    // agree, since AddGroups does not carry it over.
    return m_selection == other.m_selection && m_search_mode == other.m_search_mode &&
           m_result_disjoint == other.m_result_disjoint;
}

void LcOpFindSpec::AddGroups(const LcOpFindConditionVector &conditions)
{
    if (m_conditions.Empty()) {
        m_conditions = conditions;
        return;
    }
    // Adding the vector to itself goes through a copy: each push would otherwise lengthen the
    // vector being read, and the loop would never reach its end.
    if (&conditions == &m_conditions) {
        LcOpFindConditionVector copy(conditions);
        AddGroups(copy);
        return;
    }
    for (int i = 0; i < conditions.Size(); ++i) {
        LcOpFindCondition added(*conditions[i]);
        // Only the first added condition gets the flag; the others keep theirs, so the grouping
        // among them survives. Adding B and C to A gives A, B with eNEW_GROUP, and C as it was.
        if (i == 0)
            added.SetFlags(added.GetFlags() | LcOpFindCondition::eNEW_GROUP);
        m_conditions.PushBackCopy(added);
    }
}

bool LcOpFindSpec::operator==(const LcOpFindSpec &other) const
{
    return m_selection == other.m_selection && m_conditions == other.m_conditions &&
           m_search_mode == other.m_search_mode && m_result_disjoint == other.m_result_disjoint;
}

void LcOpFindSpec::WriteContents(LcUWriteStream *stream) const
{
    m_conditions.WriteContents(stream);
    m_selection.WriteContents(stream);
    stream->WriteEnum(m_search_mode);
    stream->WriteBoolean(m_result_disjoint);
}

void LcOpFindSpec::ReadContents(LcUReadStream *stream, unsigned flags)
{
    m_conditions.ReadContents(stream);
    m_selection.ReadContents(stream, flags);
    m_search_mode = stream->ReadEnum();
    m_result_disjoint = stream->ReadBoolean();
}

void LcOpFindSpec::WriteImplicitTK3(LcUWriteStream *stream, int flag, const LcOaPathMap *map) const
{
    m_conditions.WriteContents(stream);
    m_selection.WriteImplicitTK3(stream, flag, map);
    // The Boolean cannot tell eSELECTED from eALL: both are written as false, and ReadImplicitTK3
    // turns false into eALL.
    if (stream->GetFormatVersion() < kModeEnumVersion)
        stream->WriteBoolean(m_search_mode == eBELOW);
    else
        stream->WriteEnum(m_search_mode);
    stream->WriteBoolean(m_result_disjoint);
}

void LcOpFindSpec::ReadImplicitTK3(LcUReadStream *stream, LcOaPartition *partition, unsigned flags,
                                   const LcOaPathMap *map)
{
    m_conditions.ReadContents(stream);
    m_selection.ReadImplicitTK3(stream, partition, flags, map);
    if (stream->GetCurrentReadVersion() < kModeEnumVersion)
        m_search_mode = stream->ReadBoolean() ? eBELOW : eALL;
    else
        m_search_mode = stream->ReadEnum();
    m_result_disjoint = stream->ReadBoolean();
}

const char *LcOpFindSpec::GetSearchModeName(unsigned mode)
{
    return mode < kNumModes ? kModeNames[mode] : nullptr;
}

int LcOpFindSpec::FindSearchModeName(const char *name)
{
    // Starts at 1 because slot 0 holds no name. A null name skips the loop and gives -1.
    for (unsigned i = 1; name && i < kNumModes; ++i)
        if (LcUString::Equal(name, kModeNames[i]))
            return (int)i;
    return -1;
}

void LcOpFindSpec::SerialiseXML(LcUXMLStream *stream)
{
    int writing = stream->IsWriting();
    // The adapter is handed to the stream below and not deleted here; when reading, its values
    // reach the specification through Apply, once the element is complete.
    SpecAdapter *adapter = new SpecAdapter(this);
    int hasMode = 1;
    if (writing) {
        adapter->m_disjoint = m_result_disjoint ? 1 : 0;
        if (const char *name = GetSearchModeName(m_search_mode)) {
            adapter->m_mode.SetFromUTF8String(name);
        } else {
            // A mode without a name, such as 0 or 4, is reported and its attribute left out; the
            // rest is still written.
            hasMode = 0;
            LcUError::Post(LcUError::eWARNING, LcOpFind::GetComponent(), "Unrecognised search mode value: %d",
                           (int)m_search_mode);
        }
    } else {
        SelectAll();
        m_conditions.Clear();
    }
    stream->AddValueAdapter(adapter);
    stream->BeginElement(kFindSpecElement);
    if (hasMode)
        stream->ValueWideString(kModeValue, &adapter->m_mode);
    stream->ValueInt32(kDisjointValue, &adapter->m_disjoint);
    stream->ChildElement(kConditionsElement, conditionsCallback, this);
    // When reading, the child is offered in every case, as only the input decides whether it is
    // there.
    if (!writing || !m_selection.GetLocator().IsEmpty())
        stream->ChildElement(kLocatorElement, locatorCallback, this);
    stream->EndElement();
}

void LcOpFindSpec::elementCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    static_cast<LcOpFindSpec *>(data)->SerialiseXML(stream);
}

void LcOpFindSpec::conditionsCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    static_cast<LcOpFindSpec *>(data)->m_conditions.SerialiseXML(stream);
}

void LcOpFindSpec::locatorCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    LcOpFindSpec *spec = static_cast<LcOpFindSpec *>(data);
    LocatorAdapter *adapter = new LocatorAdapter(spec);
    // The text has to be filled before it is passed to the stream as content; when reading it
    // starts empty and LocatorAdapter parses what arrives.
    if (stream->IsWriting())
        spec->m_selection.GetLocator().WriteContents(&adapter->m_text);
    stream->AddValueAdapter(adapter);
    stream->BeginValueElement(kLocatorElement);
    stream->ContentWideStringBuffer(&adapter->m_text);
    stream->EndElement();
}

// A record that uses every kind of binding of the XML stream interface, for
// the reader and writer tests: texts of the three kinds, numbers of every
// width, an enumeration through a value callback, a list of child elements,
// text content and a value adapter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "string/LcUString.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "xml/LcUXMLStream.h"
#include "xml/LcUXMLValueAdapter.h"

struct XMLTestItem
{
    int id = 0;
    double weight = 0.0;
};

struct XMLTestRecord
{
    LcUString name;
    LcUWideString title;
    LcUWideStringBuffer path;
    std::uint64_t big = 0;
    int count = 0;
    unsigned flags = 0;
    double scale = 0.0;
    int kind = 0; // 0 plain, 1 bold; "plain" / "bold" in the document
    std::vector<XMLTestItem> items;
    LcUWideString note;
    double content = 0.0;
    // Kept as a percentage, written as a fraction through an adapter.
    double percent = 0.0;
    int applied = 0;

    void SerialiseXML(LcUXMLStream *stream);
};

namespace XMLTestNames
{
constexpr LcUWideLiteral kRecord(u"record");
constexpr LcUWideLiteral kName(u"name");
constexpr LcUWideLiteral kTitle(u"title");
constexpr LcUWideLiteral kPath(u"path");
constexpr LcUWideLiteral kBig(u"big");
constexpr LcUWideLiteral kCount(u"count");
constexpr LcUWideLiteral kFlags(u"flags");
constexpr LcUWideLiteral kScale(u"scale");
constexpr LcUWideLiteral kKind(u"kind");
constexpr LcUWideLiteral kItem(u"item");
constexpr LcUWideLiteral kId(u"id");
constexpr LcUWideLiteral kWeight(u"weight");
constexpr LcUWideLiteral kNote(u"note");
constexpr LcUWideLiteral kValue(u"value");
constexpr LcUWideLiteral kFraction(u"fraction");
constexpr LcUWideLiteral kPart(u"part");
} // namespace XMLTestNames

inline void XMLTestKindCallback(LcUXMLStream *stream, const unsigned short *name, void *data)
{
    XMLTestRecord *record = static_cast<XMLTestRecord *>(data);
    LcUString text;
    if (stream->IsWriting())
        text = record->kind == 1 ? "bold" : "plain";
    stream->ValueString(name, &text);
    if (!stream->IsWriting() && !text.IsNull())
        record->kind = text.Equal("bold") ? 1 : 0;
}

inline void XMLTestItemCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    using namespace XMLTestNames;
    XMLTestRecord *record = static_cast<XMLTestRecord *>(data);
    auto describe = [stream](XMLTestItem *item) {
        stream->BeginValueElement(kItem);
        stream->ValueInt32(kId, &item->id);
        stream->ValueDouble(kWeight, &item->weight);
        stream->EndElement();
    };
    // A writer describes the whole list at once; a reader calls this once
    // for every "item" element.
    if (stream->IsWriting()) {
        for (XMLTestItem &item : record->items)
            describe(&item);
    } else {
        record->items.emplace_back();
        describe(&record->items.back());
    }
}

inline void XMLTestNoteCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    stream->BeginValueElement(XMLTestNames::kNote);
    stream->ContentWideString(&static_cast<XMLTestRecord *>(data)->note);
    stream->EndElement();
}

inline void XMLTestValueCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    stream->BeginValueElement(XMLTestNames::kValue);
    stream->ContentDouble(&static_cast<XMLTestRecord *>(data)->content);
    stream->EndElement();
}

class XMLTestPercentAdapter : public LcUXMLValueAdapter
{
public:
    explicit XMLTestPercentAdapter(XMLTestRecord *record)
        : m_record(record), m_fraction(record->percent / 100.0)
    {}
    void Apply() override
    {
        m_record->percent = m_fraction * 100.0;
        ++m_record->applied;
    }
    // Describes the "fraction" element of the record passed as data; the
    // adapter is made here, so that every element described has its own.
    static void Callback(LcUXMLStream *stream, const unsigned short *, void *data)
    {
        XMLTestPercentAdapter *adapter = new XMLTestPercentAdapter(static_cast<XMLTestRecord *>(data));
        stream->AddValueAdapter(adapter);
        stream->BeginValueElement(XMLTestNames::kFraction);
        stream->ValueDouble(XMLTestNames::kPart, &adapter->m_fraction);
        stream->EndElement();
    }

private:
    XMLTestRecord *m_record;
    double m_fraction;
};

inline void XMLTestRecord::SerialiseXML(LcUXMLStream *stream)
{
    using namespace XMLTestNames;
    stream->BeginElement(kRecord);
    stream->ValueString(kName, &name);
    stream->ValueWideString(kTitle, &title);
    stream->ValueWideStringBuffer(kPath, &path);
    stream->ValueNat64(kBig, &big);
    stream->ValueInt32(kCount, &count);
    stream->ValueNat32(kFlags, &flags);
    stream->ValueDouble(kScale, &scale);
    stream->ValueCallback(kKind, XMLTestKindCallback, this);
    stream->ChildElement(kItem, XMLTestItemCallback, this);
    stream->ChildElement(kNote, XMLTestNoteCallback, this);
    stream->ChildElement(kValue, XMLTestValueCallback, this);
    stream->ChildElement(kFraction, XMLTestPercentAdapter::Callback, this);
    stream->EndElement();
}

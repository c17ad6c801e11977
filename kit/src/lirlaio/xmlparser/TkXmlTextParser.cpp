/*
 * Pulls XML text out of an archive reader through libxml2 and pushes start tags, end tags and
 * character data back into that same reader. TkXmlParserParse drives the loop and owns the libxml2
 * reader for one call, so nothing is kept between parses. Statuses are ORed together along the
 * way, and bit 2 in the result ends the parse early.
 */
#include "TkXmlTextParser.h"
#include "LcTxtReader.h"

#include <libxml/xmlreader.h>

#include <vector>

namespace
{

// libxml2 expects the byte count, 0 at the end of input and -1 on failure, so every negative
// result becomes -1.
int ReadCallback(void *context, char *buffer, int length)
{
    long got = RlTxtRead(static_cast<LcTxtReader *>(context), buffer, length < 0 ? 0 : LtNat32(length));
    return got < 0 ? -1 : static_cast<int>(got);
}

const char *Text(const xmlChar *text)
{
    return reinterpret_cast<const char *>(text);
}

// Reports one start tag with its attributes as name, value pairs.
LtStatus Start(xmlTextReaderPtr xml, LcTxtReader *reader)
{
    std::vector<const char *> pairs;
    std::vector<xmlChar *> owned;
    // Must be asked before the attribute walk: on an attribute node libxml2 answers 0.
    const bool empty = xmlTextReaderIsEmptyElement(xml) == 1;
    const char *name = Text(xmlTextReaderConstName(xml));
    while (xmlTextReaderMoveToNextAttribute(xml) == 1) {
        pairs.push_back(Text(xmlTextReaderConstName(xml)));
        // This value is a copy the caller must free, while names belong to the libxml2 reader. The
        // copies are freed only after the call that uses them.
        xmlChar *value = xmlTextReaderValue(xml);
        owned.push_back(value);
        pairs.push_back(value ? Text(value) : "");
    }
    xmlTextReaderMoveToElement(xml);
    LtData attributes{};
    attributes.type = 32;
    // Counts strings, not attributes: two attributes give 4.
    attributes.value.arr = {static_cast<uint32_t>(pairs.size()), pairs.empty() ? nullptr : pairs.data()};
    LtStatus status = RlTxtStartElement(reader, name, &attributes);
    for (xmlChar *value : owned)
        xmlFree(value);
    // libxml2 sends no end event for <a/>, so the end tag is reported here; <a></a> gets its own
    // event.
    if (!(status & 2) && empty)
        status |= RlTxtEndElement(reader, name);
    return status;
}

} // namespace

LtStatus TkXmlParserCreate(void *)
{
    return 0;
}

LtStatus TkXmlParserDestroy(LcTxtReader *)
{
    return 0;
}

LtStatus TkXmlParserParse(LcTxtReader *reader, LtNat32, void *)
{
    if (!reader)
        return 0x20000012;
    xmlTextReaderPtr xml = xmlReaderForIO(ReadCallback, nullptr, reader, nullptr, nullptr,
                                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!xml)
        return 0x20000006;
    LtStatus status = 0;
    int step;
    while ((step = xmlTextReaderRead(xml)) == 1) {
        switch (xmlTextReaderNodeType(xml)) {
        case XML_READER_TYPE_ELEMENT:
            status |= Start(xml, reader);
            break;
        case XML_READER_TYPE_END_ELEMENT:
            status |= RlTxtEndElement(reader, Text(xmlTextReaderConstName(xml)));
            break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            status |= RlTxtCharacters(reader, Text(xmlTextReaderConstValue(xml)));
            break;
        default:
            // Entity references are refused: the archive never writes any
            // but the built-in ones, which the reader replaces itself.
            if (xmlTextReaderNodeType(xml) == XML_READER_TYPE_ENTITY_REFERENCE)
                status |= 2;
            break;
        }
        if (status & 2)
            break;
    }
    // A step below 0 means malformed text or a failed read; 0 is the normal end.
    if (step < 0)
        status |= 2;
    if (!(status & 2))
        status |= RlTxtEndOfInput(reader);
    xmlFreeTextReader(xml);
    return status;
}

LtStatus TkXmlParserInstall()
{
    // Each callback is set even if an earlier one failed.
    LtStatus status = LiCallBackSet(0x960401, reinterpret_cast<LtFunc>(TkXmlParserCreate));
    status |= LiCallBackSet(0x960402, reinterpret_cast<LtFunc>(TkXmlParserDestroy));
    return status | LiCallBackSet(0x960403, reinterpret_cast<LtFunc>(TkXmlParserParse));
}

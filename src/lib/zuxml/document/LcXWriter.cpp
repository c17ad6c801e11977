// LcXWriter: builds the described document in memory and serialises it with
// libxml2's text writer.

#include "document/LcXWriter.h"

#include <cstdio>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include "document/LcXNode.h"
#include "document/LcXText.h"
#include "error/LcUError.h"
#include "file/LcUSysFile.h"
#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "xml/LcUXMLValueAdapter.h"

namespace
{
// The pointer belongs to the string, so it must be used before that string changes or is
// destroyed; the code here passes it straight into a libxml2 call.
const xmlChar *X(const std::string &text)
{
    return reinterpret_cast<const xmlChar *>(text.c_str());
}

// Writes one element and its subtree; 0 when the serialiser fails. Elements
// with text are written without indentation inside, so that their text reads
// back exactly.
int WriteNode(xmlTextWriterPtr writer, const LcXNode &node, int indent,
              const std::vector<std::pair<std::string, std::string>> *extra)
{
    // The text writer's calls return a negative number on failure and otherwise a byte count,
    // which may be 0, so only the sign is tested.
    if (xmlTextWriterStartElement(writer, X(node.GetName())) < 0)
        return 0;
    // Attributes must come before any text or child, because the start tag is closed at the first
    // content. The extra ones go on the root alone: the recursion below passes null.
    if (extra != nullptr)
        for (const auto &attribute : *extra)
            if (xmlTextWriterWriteAttribute(writer, X(attribute.first), X(attribute.second)) < 0)
                return 0;
    for (const auto &attribute : node.GetAttributes())
        if (xmlTextWriterWriteAttribute(writer, X(attribute.first), X(attribute.second)) < 0)
            return 0;
    int childIndent = indent;
    if (!node.GetText().empty()) {
        // A line break or blank added beside the text would be read back as part of it. The zero
        // is handed down to the children too, so the whole subtree under a text stays unindented.
        childIndent = 0;
        xmlTextWriterSetIndent(writer, 0);
        if (xmlTextWriterWriteString(writer, X(node.GetText())) < 0)
            return 0;
    }
    for (int i = 0; i < node.GetNumChildren(); ++i)
        if (!WriteNode(writer, *node.GetChild(i), childIndent, nullptr))
            return 0;
    // An element that had content ends with "</name>" even when the content
    // is an empty child list; an empty one becomes "<name/>".
    if (xmlTextWriterEndElement(writer) < 0)
        return 0;
    // Restores the caller's setting for the siblings that follow. Below a text, indent is 0 here,
    // so a child that ends does not switch indentation on again inside its parent.
    xmlTextWriterSetIndent(writer, indent);
    return 1;
}

// Parsers compare a namespace name character by character and do not fetch it, so a changed letter
// would make the schema location attribute unrecognisable.
constexpr char kXsiNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";
} // namespace

LcXWriter::LcXWriter() {}

// Deletes the adapters still held: those added since the last element was opened, and those of
// elements that were never closed. Open moves adapters from the first list to the second, so none
// is in both.
LcXWriter::~LcXWriter()
{
    for (LcUXMLValueAdapter *adapter : m_pending_adapters)
        delete adapter;
    for (Frame &frame : m_stack)
        for (LcUXMLValueAdapter *adapter : frame.m_adapters)
            delete adapter;
}

// Keeps the first failure, because later ones may only follow from it. Nothing sets m_error back
// to eOK, so a writer that has failed once produces no document afterwards.
void LcXWriter::Fail(int error)
{
    if (m_error == eOK)
        m_error = error;
}

int LcXWriter::MakeName(const unsigned short *name, std::string *out)
{
    // xmlValidateQName returns 0 for a valid name, and its second argument 0 forbids blanks around
    // it. "1st" fails for its leading digit and "a b" for the blank; a name with one prefix, such
    // as "p:a", passes.
    if (name == nullptr || !LcXText::WideToXML(name, out) || out->empty() ||
        xmlValidateQName(X(*out), 0) != 0) {
        Fail(eERR_NAME);
        return 0;
    }
    return 1;
}

void LcXWriter::Open(const unsigned short *name)
{
    Frame frame{nullptr, {}};
    // Takes every adapter added since the last Open, so an adapter has to be added before the
    // Begin call of the element it belongs to.
    frame.m_adapters.swap(m_pending_adapters);
    std::string utf8;
    if (m_error == eOK && MakeName(name, &utf8)) {
        if (m_stack.empty()) {
            // An empty stack with a root already present means that the first root was closed and
            // a second one begins.
            if (m_root)
                Fail(eERR_STRUCTURE);
            else
                m_root = std::make_unique<LcXNode>(utf8);
            // After that failure this is the first root again, but no value reaches it, since
            // AddValue and SetContent stop on m_error.
            frame.m_node = m_root.get();
        } else if (m_stack.back().m_node != nullptr) {
            frame.m_node = m_stack.back().m_node->AddChild(utf8);
        }
    }
    // The frame is pushed even after a failure, so EndElement stays balanced
    // and the adapters are released in order.
    m_stack.push_back(std::move(frame));
}

void LcXWriter::BeginElement(const unsigned short *name)
{
    Open(name);
}

// Writing treats both kinds of element alike; nothing records which call opened one.
void LcXWriter::BeginValueElement(const unsigned short *name)
{
    Open(name);
}

void LcXWriter::EndElement()
{
    if (m_stack.empty()) {
        Fail(eERR_STRUCTURE);
        return;
    }
    // Runs after a failure too, to match the frame Open pushed. Bound values became text when they
    // were bound, so the tree needs nothing from the adapters any more.
    for (LcUXMLValueAdapter *adapter : m_stack.back().m_adapters)
        delete adapter;
    m_stack.pop_back();
}

void LcXWriter::AddValue(const unsigned short *name, const std::string &value)
{
    if (m_error != eOK)
        return;
    if (m_stack.empty()) {
        Fail(eERR_STRUCTURE);
        return;
    }
    std::string utf8;
    if (!MakeName(name, &utf8))
        return;
    LcXNode *node = m_stack.back().m_node;
    // The name decides, not the value: binding "count" twice in one element fails even with equal
    // numbers.
    if (node != nullptr && !node->AddAttribute(utf8, value))
        Fail(eERR_DUPLICATE);
}

void LcXWriter::AddWideValue(const unsigned short *name, const unsigned short *value)
{
    // A null text is not written: reading leaves the bound text as it was.
    if (value == nullptr || m_error != eOK)
        return;
    std::string utf8;
    // The text is checked before the name and the nesting, so a binding wrong in several ways
    // reports eERR_TEXT.
    if (!LcXText::WideToXML(value, &utf8)) {
        Fail(eERR_TEXT);
        return;
    }
    AddValue(name, utf8);
}

void LcXWriter::ValueCallback(const unsigned short *name, Callback callback, void *data)
{
    if (m_error == eOK && callback != nullptr)
        callback(this, name, data);
}

void LcXWriter::ValueWideStringBuffer(const unsigned short *name, LcUWideStringBuffer *value)
{
    if (value != nullptr)
        AddWideValue(name, value->GetString());
}

void LcXWriter::ValueWideString(const unsigned short *name, LcUWideString *value)
{
    if (value != nullptr)
        AddWideValue(name, value->GetString());
}

void LcXWriter::ValueString(const unsigned short *name, LcUString *value)
{
    // A null text writes no attribute, while an empty one writes an attribute with an empty value.
    if (value == nullptr || value->IsNull() || m_error != eOK)
        return;
    const char *text = value->GetString();
    std::string utf8(text);
    if (!LcXText::CheckXMLText(utf8.data(), utf8.size())) {
        Fail(eERR_TEXT);
        return;
    }
    AddValue(name, utf8);
}

void LcXWriter::ValueNat32(const unsigned short *name, unsigned *value)
{
    if (value == nullptr)
        return;
    std::string text;
    LcXText::FormatNat(*value, &text);
    AddValue(name, text);
}

void LcXWriter::ValueNat64(const unsigned short *name, std::uint64_t *value)
{
    if (value == nullptr)
        return;
    std::string text;
    LcXText::FormatNat(*value, &text);
    AddValue(name, text);
}

void LcXWriter::ValueInt32(const unsigned short *name, int *value)
{
    if (value == nullptr)
        return;
    std::string text;
    // The value widens to long long, so the smallest int, -2147483648, needs no special case.
    LcXText::FormatInt(*value, &text);
    AddValue(name, text);
}

void LcXWriter::ValueDouble(const unsigned short *name, double *value)
{
    if (value == nullptr)
        return;
    std::string text;
    LcXText::FormatDouble(*value, &text);
    AddValue(name, text);
}

void LcXWriter::ChildElement(const unsigned short *name, Callback callback, void *data)
{
    if (m_error != eOK || callback == nullptr)
        return;
    // The callback opens the element named here itself; its name is what
    // a reader looks for.
    size_t depth = m_stack.size();
    callback(this, name, data);
    // The callback must close what it opens. If it starts at depth 1 and leaves its element open,
    // the depth is now 2 and the description fails here, near its cause, not only in Serialise.
    if (m_stack.size() != depth)
        Fail(eERR_STRUCTURE);
}

void LcXWriter::ChildElements(Callback callback, void *data)
{
    if (m_error != eOK || callback == nullptr)
        return;
    size_t depth = m_stack.size();
    // Called once with a null name, for all the children together: the callback supplies the names
    // itself and must not read the one passed.
    callback(this, nullptr, data);
    if (m_stack.size() != depth)
        Fail(eERR_STRUCTURE);
}

void LcXWriter::SetContent(const std::string &text)
{
    if (m_error != eOK)
        return;
    if (m_stack.empty()) {
        Fail(eERR_STRUCTURE);
        return;
    }
    // A second content binding replaces the first text, unlike a second attribute of one name,
    // which is refused.
    if (m_stack.back().m_node != nullptr)
        m_stack.back().m_node->EditText() = text;
}

void LcXWriter::SetWideContent(const unsigned short *text)
{
    if (m_error != eOK)
        return;
    std::string utf8;
    if (!LcXText::WideToXML(text, &utf8)) {
        Fail(eERR_TEXT);
        return;
    }
    SetContent(utf8);
}

void LcXWriter::ContentWideStringBuffer(LcUWideStringBuffer *value)
{
    if (value != nullptr)
        SetWideContent(value->GetString());
}

void LcXWriter::ContentWideString(LcUWideString *value)
{
    if (value != nullptr)
        SetWideContent(value->GetString());
}

void LcXWriter::ContentString(LcUString *value)
{
    if (value == nullptr || m_error != eOK)
        return;
    // A null text counts as empty content here, whereas ValueString skips a null. WriteNode then
    // sees no text and keeps indentation on.
    std::string utf8(value->IsNull() ? "" : value->GetString());
    if (!LcXText::CheckXMLText(utf8.data(), utf8.size())) {
        Fail(eERR_TEXT);
        return;
    }
    SetContent(utf8);
}

void LcXWriter::ContentDouble(double *value)
{
    if (value == nullptr)
        return;
    std::string text;
    LcXText::FormatDouble(*value, &text);
    SetContent(text);
}

void LcXWriter::AddValueAdapter(LcUXMLValueAdapter *adapter)
{
    // Owned from here on, whatever happens to the description.
    if (adapter != nullptr)
        m_pending_adapters.push_back(adapter);
}

// Only reads the tree, so after a success the same description can be written again to another
// target. Calling it while an element is open records eERR_STRUCTURE, and closing the element
// later does not undo that.
int LcXWriter::Serialise(std::string *out)
{
    out->clear();
    if (m_error == eOK && !m_stack.empty())
        Fail(eERR_STRUCTURE);
    if (m_error == eOK && !m_root)
        Fail(eERR_EMPTY);
    if (m_error != eOK)
        return 0;

    // Kept beside the tree and handed to WriteNode, so that repeated writing does not add these
    // attributes to the root again.
    std::vector<std::pair<std::string, std::string>> schema;
    LcUWideStringBuffer location;
    if (m_write_schema && GetVersionSchema(GetVersion(), &location)) {
        std::string utf8;
        if (!LcXText::WideToXML(location.GetString(), &utf8)) {
            Fail(eERR_TEXT);
            return 0;
        }
        // Declares the prefix that the next attribute uses; without it "xsi:" would be undeclared
        // in the document.
        schema.emplace_back("xmlns:xsi", kXsiNamespace);
        schema.emplace_back("xsi:noNamespaceSchemaLocation", utf8);
    }
    // A description may have bound one of these names on the root itself. Writing it twice would
    // give a document that is not well-formed.
    for (const auto &attribute : schema)
        if (m_root->FindAttribute(attribute.first) != nullptr) {
            Fail(eERR_DUPLICATE);
            return 0;
        }

    xmlBufferPtr buffer = xmlBufferCreate();
    if (buffer == nullptr) {
        Fail(eERR_OUTPUT);
        return 0;
    }
    xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer, 0);
    int ok = writer != nullptr;
    if (ok) {
        xmlTextWriterSetIndent(writer, m_indent);
        xmlTextWriterSetIndentString(writer, reinterpret_cast<const xmlChar *>("  "));
        ok = xmlTextWriterStartDocument(writer, "1.0", "UTF-8", nullptr) >= 0 &&
             WriteNode(writer, *m_root, m_indent, &schema) && xmlTextWriterEndDocument(writer) >= 0;
        // Flushes into the buffer.
        xmlFreeTextWriter(writer);
    }
    // The buffer is complete only once the text writer has been freed, so the copy comes after
    // that and before the buffer itself is released.
    if (ok)
        out->assign(reinterpret_cast<const char *>(xmlBufferContent(buffer)),
                    static_cast<size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    if (!ok) {
        out->clear();
        Fail(eERR_OUTPUT);
    }
    return ok;
}

int LcXWriter::WriteToBuffer(std::string *out)
{
    // A null target returns 0 without recording an error, so GetErrorId may still be eOK.
    return out != nullptr && Serialise(out);
}

int LcXWriter::WriteToBuffer(LcUStringBuffer *out)
{
    std::string text;
    if (out == nullptr || !Serialise(&text))
        return 0;
    // The document holds no zero byte, so the buffer's terminator ends it.
    out->SetString(text.c_str());
    return 1;
}

int LcXWriter::WriteToFile(const unsigned short *path)
{
    std::string text;
    if (path == nullptr || !Serialise(&text))
        return 0;
    // Opening with "wb" empties an existing file, so it comes after Serialise: a refused
    // description leaves the old file as it was.
    FILE *file = LcUSysFile::fopenW(path, "wb");
    if (file == nullptr) {
        Fail(eERR_OUTPUT);
        return 0;
    }
    size_t written = LcUSysFile::fwrite(text.data(), text.size(), file);
    // Closing flushes what the C library still buffers, so a full disk may show up only here. The
    // file is closed after a short write as well, which releases the handle.
    int closed = std::fclose(file) == 0;
    if (written != text.size() || !closed) {
        // This failure also stays, so another try with a different path needs a new writer.
        Fail(eERR_OUTPUT);
        return 0;
    }
    return 1;
}

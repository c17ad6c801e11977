#pragma once
// LcXWriter: the LcUXMLStream that writes an XML document.
//
// Descriptions build the document in memory: every Begin… opens an element,
// every bound value becomes an attribute of the element open at the time
// (its text in the C locale, doubles in their shortest exact form), content
// bindings become the element's text, and each ChildElement callback is
// called at once to describe its child. WriteToBuffer or WriteToFile then
// produce the document through libxml2's text writer: UTF-8, an XML
// declaration, and (unless turned off) the schema location of the stream's
// version on the root element.
//
// The first failure stops the writer (IsError, GetErrorId): a text XML cannot
// hold, a name that is not an XML name, a value bound twice in one element, a
// value outside every element, a second root element, or unbalanced
// elements. Nothing is produced after a failure.

#include <memory>
#include <string>
#include <vector>

#include "xml/LcUXMLStream.h"

class LcUStringBuffer;
class LcXNode;

class LcXWriter : public LcUXMLStream
{
public:
    enum ErrorId
    {
        eOK = 0,
        eERR_TEXT = 1,      // a text with a character XML cannot hold
        eERR_NAME = 2,      // an element or value name that is not an XML name
        eERR_DUPLICATE = 3, // a value name bound twice in one element
        eERR_STRUCTURE = 4, // a value outside every element, a second root, unbalanced elements
        eERR_EMPTY = 5,     // nothing was described
        eERR_OUTPUT = 6,    // the serialiser or the file failed
    };

    LcXWriter();
    ~LcXWriter() override;
    LcXWriter(const LcXWriter &) = delete;
    LcXWriter &operator=(const LcXWriter &) = delete;

    // The version written (and whose schema the root names).
    using LcUXMLStream::SetVersion;
    // 1 (the default): the root element names the version's schema.
    void SetWriteSchemaLocation(int on) { m_write_schema = on; }
    // 1 (the default): elements that hold no text are indented.
    void SetIndent(int on) { m_indent = on; }

    // The described document as UTF-8 bytes; 1 on success.
    int WriteToBuffer(LcUStringBuffer *out);
    int WriteToBuffer(std::string *out);
    // Writes the document to a file (replaced when it exists); 1 on success.
    int WriteToFile(const unsigned short *path);

    int IsWriting() override { return 1; }
    int IsError() override { return m_error != eOK; }
    int GetErrorId() override { return m_error; }
    int GetDepth() override { return static_cast<int>(m_stack.size()); }

    void BeginElement(const unsigned short *name) override;
    void BeginValueElement(const unsigned short *name) override;
    void EndElement() override;

    void ValueCallback(const unsigned short *name, Callback callback, void *data) override;
    void ValueWideStringBuffer(const unsigned short *name, LcUWideStringBuffer *value) override;
    void ValueWideString(const unsigned short *name, LcUWideString *value) override;
    void ValueNat32(const unsigned short *name, unsigned *value) override;
    void ValueString(const unsigned short *name, LcUString *value) override;
    void ValueNat64(const unsigned short *name, std::uint64_t *value) override;
    void ValueInt32(const unsigned short *name, int *value) override;
    void ValueDouble(const unsigned short *name, double *value) override;

    void ChildElement(const unsigned short *name, Callback callback, void *data) override;
    void ChildElements(Callback callback, void *data) override;

    void ContentWideStringBuffer(LcUWideStringBuffer *value) override;
    void ContentWideString(LcUWideString *value) override;
    void ContentString(LcUString *value) override;
    void ContentDouble(double *value) override;

    void AddValueAdapter(LcUXMLValueAdapter *adapter) override;

private:
    struct Frame
    {
        LcXNode *m_node;
        std::vector<LcUXMLValueAdapter *> m_adapters;
    };

    void Open(const unsigned short *name);
    void Fail(int error);
    // Converts and checks a name; 0 (and the failure) when it is no XML name.
    int MakeName(const unsigned short *name, std::string *out);
    // Adds an attribute to the open element; the value is already checked.
    void AddValue(const unsigned short *name, const std::string &value);
    void AddWideValue(const unsigned short *name, const unsigned short *value);
    void SetContent(const std::string &text);
    void SetWideContent(const unsigned short *text);
    int Serialise(std::string *out);

    std::unique_ptr<LcXNode> m_root;
    std::vector<Frame> m_stack;
    std::vector<LcUXMLValueAdapter *> m_pending_adapters;
    int m_error = eOK;
    int m_write_schema = 1;
    int m_indent = 1;
};

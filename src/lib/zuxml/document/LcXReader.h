#pragma once
// LcXReader: the LcUXMLStream that reads an XML document.
//
// ReadMemory or ReadFile parse the whole document into memory with libxml2's
// text reader; descriptions then walk it. The root element is matched by the
// first Begin… at the top; inside an element, Begin… takes the next child of
// that name that no description has taken yet, and ChildElement calls its
// callback once for every such child. Values are looked up among the
// element's attributes by name; content bindings take the element's text.
// An element or value that the document lacks leaves the bound variables as
// they were (and the adapters of a missing element are not applied). Each
// adapter is applied when the element it was added for is closed.
//
// The parser never touches the network or the file system on the document's
// behalf: documents with a document type declaration are refused outright (no
// DTD, so no entity can expand or be fetched), entity substitution is off, and
// the depth and the size of a document are bounded. Every failure is clean:
// IsError, GetErrorId and GetErrorText tell why; a failed stream ignores
// every later call and leaves the bound variables alone.
//
// The stream's version is the one named by the schema location of the root
// element when it has one (-1 when it names no known schema), else the
// current version.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "xml/LcUXMLStream.h"

class LcXNode;

class LcXReader : public LcUXMLStream
{
public:
    enum ErrorId
    {
        eOK = 0,
        eERR_PARSE = 1,     // not well-formed XML (truncated, corrupted, bad encoding)
        eERR_DTD = 2,       // a document type declaration or an entity reference
        eERR_DEPTH = 3,     // elements nested deeper than the limit
        eERR_SIZE = 4,      // the document is larger than the limit
        eERR_VALUE = 5,     // a value whose text is no number of the bound kind
        eERR_STRUCTURE = 6, // unbalanced EndElement
        eERR_FILE = 7,      // the file cannot be read
        eERR_NOT_READ = 8,  // a description ran before a document was read
    };

    static constexpr int kDefaultMaxDepth = 200;
    static constexpr size_t kDefaultMaxSize = size_t(256) << 20;

    LcXReader();
    ~LcXReader() override;
    LcXReader(const LcXReader &) = delete;
    LcXReader &operator=(const LcXReader &) = delete;

    void SetMaxDepth(int depth) { m_max_depth = depth; }
    void SetMaxSize(size_t size) { m_max_size = size; }

    // Parses a document; 1 on success, 0 with the reason kept.
    int ReadMemory(const char *data, size_t size);
    int ReadFile(const unsigned short *path);

    // The parser's message for a failure to parse (UTF-8), else empty.
    const std::string &GetErrorText() const { return m_error_text; }

    int IsWriting() override { return 0; }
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
        LcXNode *m_node; // null for an element the document lacks
        std::vector<LcUXMLValueAdapter *> m_adapters;
    };

    int Parse(const char *data, size_t size);

    void Fail(int error, const char *text);
    void Reset();
    void Open(const unsigned short *name);
    // The attribute `name` of the open element, or null (missing, failed).
    const std::string *FindValue(const unsigned short *name);
    // The text of the open element, or null.
    const std::string *FindContent();
    void ReadWide(const std::string *text, std::vector<unsigned short> *out, int *found);

    std::unique_ptr<LcXNode> m_root;
    // The element that the next Begin… takes: the root, or the child a
    // ChildElement callback is describing.
    LcXNode *m_pending = nullptr;
    std::vector<Frame> m_stack;
    std::vector<LcUXMLValueAdapter *> m_pending_adapters;
    int m_error = eERR_NOT_READ;
    std::string m_error_text;
    int m_max_depth = kDefaultMaxDepth;
    size_t m_max_size = kDefaultMaxSize;
};

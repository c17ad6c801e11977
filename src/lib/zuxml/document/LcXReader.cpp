// LcXReader: parses a document with libxml2's text reader into an element
// tree and lets the descriptions walk it.

#include "document/LcXReader.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <libxml/xmlreader.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/LcXLibrary.h"
#include "document/LcXNode.h"
#include "document/LcXText.h"
#include "error/LcUError.h"
#include "platform/LcUSysFilePosix.h"
#include "string/LcUString.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "xml/LcUXMLValueAdapter.h"

namespace
{
// Network off; no entity substitution, no DTD loading, no DTD attributes, no
// validation; the parser's limits stay in force (no XML_PARSE_HUGE); libxml2
// reports through our handler, never on stderr.
constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA | XML_PARSE_NOXINCNODE;

// A std::string must not be built from a null pointer, so a null name or value from the parser
// becomes an empty text.
const char *C(const xmlChar *text)
{
    return text != nullptr ? reinterpret_cast<const char *>(text) : "";
}

// Keeps the first message of the parser.
void KeepError(void *user, xmlErrorPtr error)
{
    std::string *text = static_cast<std::string *>(user);
    // One fault can set off a chain of follow-up messages, so a text that is already filled is
    // left alone.
    if (text->empty() && error != nullptr && error->message != nullptr) {
        *text = error->message;
        while (!text->empty() && (text->back() == '\n' || text->back() == '\r'))
            text->pop_back();
    }
}

// UTF-16 units with a closing 0, as XMLToWide leaves them; the 0 counts in size() but not in
// Length.
typedef std::vector<unsigned short> Wide;

const unsigned short *Units(const Wide &text)
{
    return text.data();
}

int Length(const Wide &text)
{
    // Needs a converted text: "ab" is stored as three units and gives 2, while a vector that was
    // never filled would give -1.
    return static_cast<int>(text.size()) - 1;
}

// The name of a binding as UTF-8; empty when it cannot be a name at all.
std::string NameOf(const unsigned short *name)
{
    std::string utf8;
    // WideToXML may leave the part it converted before a bad unit, so the result is cleared. XML
    // names are never empty, so an empty name matches no element or attribute.
    if (name == nullptr || !LcXText::WideToXML(name, &utf8))
        utf8.clear();
    return utf8;
}

int IsBlank(const std::string &text)
{
    // Tests for the four XML whitespace characters; an empty text counts as blank.
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return 0;
    return 1;
}
} // namespace

LcXReader::LcXReader() {}

LcXReader::~LcXReader()
{
    Reset();
}

void LcXReader::Reset()
{
    // The reader owns the adapters handed to it. Those still waiting for a Begin and those of
    // elements left open are deleted here without being applied.
    for (LcUXMLValueAdapter *adapter : m_pending_adapters)
        delete adapter;
    m_pending_adapters.clear();
    for (Frame &frame : m_stack)
        for (LcUXMLValueAdapter *adapter : frame.m_adapters)
            delete adapter;
    // The frames and m_pending point into the tree that m_root owns, so they are dropped before
    // it. m_error is not touched; ReadMemory and ReadFile set it themselves.
    m_stack.clear();
    m_pending = nullptr;
    m_root.reset();
    m_error_text.clear();
}

void LcXReader::Fail(int error, const char *text)
{
    // The first failure wins: later ones change neither the id nor the text and post nothing.
    if (m_error != eOK)
        return;
    m_error = error;
    if (text != nullptr && m_error_text.empty())
        m_error_text = text;
    LcUError::Post(LcUError::eWARNING, LcXLibrary::GetComponent(), error, nullptr, "XML document refused: %s",
                   m_error_text.empty() ? "bad value" : m_error_text.c_str());
}

int LcXReader::Parse(const char *data, size_t size)
{
    // The parser takes the length as an int, so INT_MAX bounds the size even when m_max_size is
    // set higher; the test has to come before the cast.
    if (size > m_max_size || size > static_cast<size_t>(INT_MAX)) {
        Fail(eERR_SIZE, "the document is too large");
        return 0;
    }
    // A zero-length document still needs a valid pointer for the parser.
    static const char kEmpty[1] = {0};
    xmlTextReaderPtr reader = xmlReaderForMemory(data != nullptr ? data : kEmpty, static_cast<int>(size),
                                                 nullptr, nullptr, kParseOptions);
    if (reader == nullptr) {
        Fail(eERR_PARSE, "the parser could not start");
        return 0;
    }
    std::string parserText;
    // The handler keeps a pointer to parserText, so the text must outlive the reader, which is
    // freed before this method returns.
    xmlTextReaderSetStructuredErrorHandler(reader, KeepError, &parserText);

    // The chain of elements not yet closed, outermost first. The pointers stay good while children
    // are added because each node is allocated on its own.
    std::vector<LcXNode *> open;
    int failure = eOK;
    const char *failureText = nullptr;
    int result;
    // The reader returns 1 for a node, 0 at the end and a negative value on an error. Once failure
    // is set nothing more is read, and result stays 1.
    while (failure == eOK && (result = xmlTextReaderRead(reader)) == 1) {
        switch (xmlTextReaderNodeType(reader)) {
        case XML_READER_TYPE_ELEMENT: {
            // open.size() is the number of ancestors. With the limit at 200, an element with 199
            // ancestors is taken and one with 200 is refused, even if it is empty.
            if (static_cast<int>(open.size()) >= m_max_depth) {
                failure = eERR_DEPTH;
                failureText = "elements nested too deeply";
                break;
            }
            std::string name = C(xmlTextReaderConstName(reader));
            LcXNode *node;
            // Only the root meets an empty chain, since the parser reports a second top-level
            // element as an error.
            if (open.empty()) {
                m_root = std::make_unique<LcXNode>(name);
                node = m_root.get();
            } else {
                node = open.back()->AddChild(name);
            }
            // This must be asked before moving to the attributes: on an attribute the reader
            // answers 0, and an element such as <a/> would be taken for an open one.
            int empty = xmlTextReaderIsEmptyElement(reader);
            while (xmlTextReaderMoveToNextAttribute(reader) == 1)
                node->AddAttribute(C(xmlTextReaderConstName(reader)), C(xmlTextReaderConstValue(reader)));
            xmlTextReaderMoveToElement(reader);
            // An empty element produces no end event. If it were pushed, nothing would pop it and
            // its following siblings would become its children.
            if (empty != 1)
                open.push_back(node);
            break;
        }
        case XML_READER_TYPE_END_ELEMENT:
            if (!open.empty())
                open.pop_back();
            break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            // The pieces are joined in document order, so <a>x<b/>y</a> gives a the text "xy".
            // Text inside b goes to b alone.
            if (!open.empty())
                open.back()->EditText() += C(xmlTextReaderConstValue(reader));
            break;
        case XML_READER_TYPE_DOCUMENT_TYPE:
        case XML_READER_TYPE_ENTITY_REFERENCE:
        case XML_READER_TYPE_ENTITY:
            // The break leaves only the switch; the loop ends because its condition tests failure.
            failure = eERR_DTD;
            failureText = "document type declarations and entities are not accepted";
            break;
        default:
            // Comments and processing instructions carry no values.
            break;
        }
    }
    // A failure found in the loop keeps its own reason. Only when there is none does a result
    // other than 0 mean that the parser stopped on an error.
    if (failure == eOK && result != 0) {
        failure = eERR_PARSE;
        failureText = parserText.empty() ? "the document is not well-formed XML" : parserText.c_str();
    }
    if (failure == eOK && !m_root) {
        failure = eERR_PARSE;
        failureText = "the document has no root element";
    }
    // failureText may point into parserText; Fail copies it into m_error_text, so it can be called
    // only while that local exists.
    if (failure != eOK)
        Fail(failure, failureText);
    xmlFreeTextReader(reader);
    if (failure != eOK) {
        // Drops the part of the tree built before the failure, so a refused document leaves no
        // elements to walk.
        m_root.reset();
        return 0;
    }
    return 1;
}

int LcXReader::ReadMemory(const char *data, size_t size)
{
    Reset();
    // Fail ignores a call unless m_error is eOK, and a new reader starts at eERR_NOT_READ. Without
    // this line a refused document would keep the old id and get no text.
    m_error = eOK;
    if (!Parse(data, size))
        return 0;
    // Whitespace between child elements is indentation, not content.
    std::vector<LcXNode *> walk{m_root.get()};
    while (!walk.empty()) {
        // An explicit stack visits the nodes, so the depth of the document costs no call stack.
        // Blank text of an element without children is kept, as it may be its value.
        LcXNode *node = walk.back();
        walk.pop_back();
        if (node->GetNumChildren() > 0 && IsBlank(node->GetText()))
            node->EditText().clear();
        for (int i = 0; i < node->GetNumChildren(); ++i)
            walk.push_back(node->GetChild(i));
    }
    // The name is compared as written, prefix included, so a document that binds another prefix to
    // the same namespace counts as having no schema location.
    const std::string *schema = m_root->FindAttribute("xsi:noNamespaceSchemaLocation");
    if (schema != nullptr) {
        Wide wide;
        SetVersion(LcXText::XMLToWide(schema->data(), schema->size(), &wide) ? GetSchemaVersion(Units(wide))
                                                                             : LcUTKFileVersion::eUNKNOWN);
    } else {
        SetVersion(GetCurrentVersion());
    }
    // Arms the first Begin at the top, which takes the root if the name matches. It is used up
    // either way, so a wrong name cannot be tried again.
    m_pending = m_root.get();
    return 1;
}

int LcXReader::ReadFile(const unsigned short *path)
{
    Reset();
    m_error = eOK;
    // Opened without blocking and taken only when it is a regular file: a
    // FIFO would block the open until a writer came, a device could be read
    // forever. Reads then block as usual.
    std::string native = path != nullptr ? LcUSysFilePosix::ToNative(path) : std::string();
    // A null path arrives here as an empty name. The errno tested below must still be the one this
    // call left.
    int fd = LcUSysFilePosix::OpenRegularFile(native.c_str());
    if (fd < 0) {
        Fail(eERR_FILE, errno == EINVAL ? "the path names no regular file" : "the file cannot be opened");
        return 0;
    }
    FILE *file = fdopen(fd, "rb");
    if (file == nullptr) {
        // The descriptor is still ours when fdopen fails; once it succeeds, fclose closes both.
        close(fd);
        Fail(eERR_FILE, "the file cannot be opened");
        return 0;
    }
    std::string data;
    char block[65536];
    size_t n;
    int tooLarge = 0;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
        // Checked before the append, so data never exceeds the limit; a file of exactly m_max_size
        // bytes passes. This also bounds a file that grows while it is read.
        if (data.size() + n > m_max_size) {
            tooLarge = 1;
            break;
        }
        data.append(block, n);
    }
    // fread returns 0 both at the end and on an error. The flag tells them apart and has to be
    // read before the file is closed.
    int readError = std::ferror(file);
    std::fclose(file);
    if (tooLarge) {
        Fail(eERR_SIZE, "the document is too large");
        return 0;
    }
    if (readError) {
        Fail(eERR_FILE, "the file cannot be read");
        return 0;
    }
    return ReadMemory(data.data(), data.size());
}

void LcXReader::Open(const unsigned short *name)
{
    Frame frame{nullptr, {}};
    // Adapters added since the last Begin belong to the element opened now. The swap happens even
    // on a failed stream, so that EndElement or Reset deletes them.
    frame.m_adapters.swap(m_pending_adapters);
    if (m_error == eOK) {
        std::string utf8 = NameOf(name);
        LcXNode *pending = m_pending;
        // Cleared at once, so that a Begin nested in this element searches its children instead of
        // taking the same node again.
        m_pending = nullptr;
        if (pending != nullptr) {
            // The root, or the child a ChildElement callback describes.
            if (pending->GetName() == utf8 && !pending->IsUsed())
                frame.m_node = pending;
        } else if (!m_stack.empty() && m_stack.back().m_node != nullptr) {
            LcXNode *parent = m_stack.back().m_node;
            // The scan starts from the first child each time and skips those taken, so with two
            // children "p" the first Begin gets the first and the next Begin the second, whatever
            // stands between them.
            for (int i = 0; i < parent->GetNumChildren(); ++i) {
                LcXNode *child = parent->GetChild(i);
                if (!child->IsUsed() && child->GetName() == utf8) {
                    frame.m_node = child;
                    break;
                }
            }
        }
        if (frame.m_node != nullptr)
            frame.m_node->SetUsed();
    }
    // A frame is pushed even when the element is missing or the stream has failed. Begin and End
    // thus stay balanced, and a Begin inside a missing element finds nothing either.
    m_stack.push_back(std::move(frame));
}

void LcXReader::BeginElement(const unsigned short *name)
{
    Open(name);
}

void LcXReader::BeginValueElement(const unsigned short *name)
{
    Open(name);
}

void LcXReader::EndElement()
{
    if (m_stack.empty()) {
        Fail(eERR_STRUCTURE, "an element was closed that was never opened");
        return;
    }
    // The reference points into m_stack, so it holds only while no frame is pushed or popped.
    Frame &frame = m_stack.back();
    // The values bound into the adapters have been read now; an element the
    // document lacks, or a failed stream, filled nothing to apply.
    for (LcUXMLValueAdapter *adapter : frame.m_adapters) {
        if (m_error == eOK && frame.m_node != nullptr)
            adapter->Apply();
        // Deleted whether applied or not: the frame holds plain pointers, and popping it would not
        // free them.
        delete adapter;
    }
    m_stack.pop_back();
}

const std::string *LcXReader::FindValue(const unsigned short *name)
{
    if (m_error != eOK || m_stack.empty() || m_stack.back().m_node == nullptr)
        return nullptr;
    // The pointer refers to the node's own string and lasts as long as the tree. Null stands for a
    // failed stream, no open element, a missing element or a missing attribute alike.
    return m_stack.back().m_node->FindAttribute(NameOf(name));
}

const std::string *LcXReader::FindContent()
{
    if (m_error != eOK || m_stack.empty() || m_stack.back().m_node == nullptr)
        return nullptr;
    // Unlike a missing attribute, an element without text gives an empty string, not null, so the
    // content bindings do act on it.
    return &m_stack.back().m_node->GetText();
}

void LcXReader::ReadWide(const std::string *text, Wide *out, int *found)
{
    *found = 0;
    if (text == nullptr)
        return;
    // The parser has checked the encoding already; this cannot fail on a
    // document it accepted.
    if (!LcXText::XMLToWide(text->data(), text->size(), out)) {
        Fail(eERR_VALUE, "a text is not valid UTF-8");
        return;
    }
    *found = 1;
}

void LcXReader::ValueCallback(const unsigned short *name, Callback callback, void *data)
{
    // Runs without looking at the open element, so the callback is called even when the document
    // lacks that element; the bindings inside it then find nothing.
    if (m_error == eOK && callback != nullptr)
        callback(this, name, data);
}

void LcXReader::ValueWideStringBuffer(const unsigned short *name, LcUWideStringBuffer *value)
{
    Wide wide;
    int found;
    ReadWide(FindValue(name), &wide, &found);
    // The variable is written only after a full conversion, so a missing attribute or a failed one
    // leaves it as it was.
    if (found && value != nullptr)
        value->SetString(Units(wide), Length(wide));
}

void LcXReader::ValueWideString(const unsigned short *name, LcUWideString *value)
{
    Wide wide;
    int found;
    ReadWide(FindValue(name), &wide, &found);
    if (found && value != nullptr)
        value->SetString(Units(wide), Length(wide));
}

void LcXReader::ValueString(const unsigned short *name, LcUString *value)
{
    const std::string *text = FindValue(name);
    // The bytes are passed on as UTF-8, without conversion. XML cannot contain a zero character,
    // so c_str() loses nothing.
    if (text != nullptr && value != nullptr)
        value->SetString(text->c_str());
}

void LcXReader::ValueNat32(const unsigned short *name, unsigned *value)
{
    const std::string *text = FindValue(name);
    // A missing attribute is no error, but one that is present and empty is, since the parser
    // refuses blank text. With a null value the text is not checked at all.
    if (text != nullptr && value != nullptr && !LcXText::ParseNat32(*text, value))
        Fail(eERR_VALUE, "a value is not an unsigned 32-bit number");
}

void LcXReader::ValueNat64(const unsigned short *name, std::uint64_t *value)
{
    const std::string *text = FindValue(name);
    if (text != nullptr && value != nullptr && !LcXText::ParseNat64(*text, value))
        Fail(eERR_VALUE, "a value is not an unsigned 64-bit number");
}

void LcXReader::ValueInt32(const unsigned short *name, int *value)
{
    const std::string *text = FindValue(name);
    // An overflow fails the stream instead of being clamped: 2147483648 is refused, -2147483648 is
    // read.
    if (text != nullptr && value != nullptr && !LcXText::ParseInt32(*text, value))
        Fail(eERR_VALUE, "a value is not a 32-bit integer");
}

void LcXReader::ValueDouble(const unsigned short *name, double *value)
{
    const std::string *text = FindValue(name);
    if (text != nullptr && value != nullptr && !LcXText::ParseDouble(*text, value))
        Fail(eERR_VALUE, "a value is not a number");
}

void LcXReader::ChildElement(const unsigned short *name, Callback callback, void *data)
{
    if (m_error != eOK || callback == nullptr || m_stack.empty() || m_stack.back().m_node == nullptr)
        return;
    // The node pointer is kept rather than a reference to the frame, because the callback pushes
    // frames and may move the stack's storage.
    LcXNode *parent = m_stack.back().m_node;
    std::string utf8 = NameOf(name);
    // Children are not added while descriptions walk the tree, so the
    // pointers stay valid through the callbacks.
    for (int i = 0; i < parent->GetNumChildren() && m_error == eOK; ++i) {
        LcXNode *child = parent->GetChild(i);
        if (child->IsUsed() || child->GetName() != utf8)
            continue;
        size_t depth = m_stack.size();
        // Set again for each child, so the callback's first Begin takes this very child and not
        // the first unused one of that name.
        m_pending = child;
        callback(this, name, data);
        // A callback that did not open the child leaves it taken all the same.
        m_pending = nullptr;
        child->SetUsed();
        // The callback must close what it opens and no more. If the depth is 2 before and 3 after,
        // the next child would be looked up inside the wrong element.
        if (m_stack.size() != depth)
            Fail(eERR_STRUCTURE, "a child description left elements open");
    }
}

void LcXReader::ChildElements(Callback callback, void *data)
{
    if (m_error != eOK || callback == nullptr || m_stack.empty() || m_stack.back().m_node == nullptr)
        return;
    LcXNode *parent = m_stack.back().m_node;
    for (int i = 0; i < parent->GetNumChildren() && m_error == eOK; ++i) {
        LcXNode *child = parent->GetChild(i);
        // Takes whatever is left, so named look-ups made before this call remove their elements
        // from the walk.
        if (child->IsUsed())
            continue;
        Wide wide;
        if (!LcXText::XMLToWide(child->GetName().data(), child->GetName().size(), &wide)) {
            Fail(eERR_VALUE, "an element name is not valid UTF-8");
            return;
        }
        size_t depth = m_stack.size();
        m_pending = child;
        // The name lives in a local of this loop pass; a callback that needs it later has to copy
        // it.
        callback(this, Units(wide), data);
        m_pending = nullptr;
        child->SetUsed();
        if (m_stack.size() != depth)
            Fail(eERR_STRUCTURE, "a child description left elements open");
    }
}

void LcXReader::ContentWideStringBuffer(LcUWideStringBuffer *value)
{
    Wide wide;
    int found;
    ReadWide(FindContent(), &wide, &found);
    if (found && value != nullptr)
        value->SetString(Units(wide), Length(wide));
}

void LcXReader::ContentWideString(LcUWideString *value)
{
    Wide wide;
    int found;
    ReadWide(FindContent(), &wide, &found);
    // An element that is present but has no text sets the value to the empty string.
    if (found && value != nullptr)
        value->SetString(Units(wide), Length(wide));
}

void LcXReader::ContentString(LcUString *value)
{
    const std::string *text = FindContent();
    if (text != nullptr && value != nullptr)
        value->SetString(text->c_str());
}

void LcXReader::ContentDouble(double *value)
{
    const std::string *text = FindContent();
    // An element that is present but empty fails the stream here, since an empty text is no
    // number; a missing element leaves the value alone.
    if (text != nullptr && value != nullptr && !LcXText::ParseDouble(*text, value))
        Fail(eERR_VALUE, "the content is not a number");
}

void LcXReader::AddValueAdapter(LcUXMLValueAdapter *adapter)
{
    // Takes ownership and must come before the Begin of the element it is meant for. If no Begin
    // follows, Reset deletes it.
    if (adapter != nullptr)
        m_pending_adapters.push_back(adapter);
}

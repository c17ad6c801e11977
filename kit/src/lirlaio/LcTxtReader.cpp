/*
 * Turns a text parser's reports into handler events, or into calls on a copy writer when one is
 * given. StartElement looks up the tag and collects its attributes, Characters may add the content
 * as value 0, and the next start, end or end of input sends the held element on through PassBegin.
 * Two stacks kept in step, m_idStack and m_silent, record the open elements and which of them must
 * stay unreported. Failures gather in m_status, and a returned status with bit 2 tells the parser
 * to stop.
 */
#include "LcTxtReader.h"
#include "LcDataSourceFile.h"
#include "LcDataSourceMemory.h"
#include "LcGrowBuffer.h"
#include "LcTagAttributes.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"
#include "LcTxtValue.h"
#include "LcWriter.h"
#include "lirlaio.h"

#include <cstring>
#include <string>

namespace
{

using CreateFunc = LtStatus (*)(void *word);
using DestroyFunc = LtStatus (*)(LcTxtReader *reader);
using ParseFunc = LtStatus (*)(LcTxtReader *reader, LtNat32 zero, void *handle);

// Maps the writer's U+E001 to U+E01F marks (UTF-8 EE 80 81 to EE 80 9F)
// back to the C0 controls they stand for.
std::string Unmark(const char *text)
{
    // The tests short-circuit at the terminating zero, so a sequence cut off at the end of the
    // text is not read past. EE 80 85 becomes the byte 05; the smallest result is 01, so no zero
    // byte can shorten the string for later c_str() calls.
    std::string out;
    for (const char *p = text ? text : ""; *p; ++p) {
        if (p[0] == '\xEE' && p[1] == '\x80' && static_cast<unsigned char>(p[2]) >= 0x81 &&
            static_cast<unsigned char>(p[2]) <= 0x9F) {
            out += static_cast<char>(static_cast<unsigned char>(p[2]) - 0x80);
            p += 2;
        } else {
            out += *p;
        }
    }
    return out;
}

// Reads an attribute or content value of a declared type; a declared
// type 0 means the text starts with the kit type number and a space.
LtStatus ScanDeclared(LtNat32 type, const std::string &text, LtData &value)
{
    // With declared type 0, "2 17" is split at its first space: "2" names the type and "17" is
    // then scanned as type 2. Leading spaces are skipped, and a missing space or a type number of
    // 0 gives 2.
    if (type != 0)
        return LcTxtValue::Scan(type, text.c_str(), value);
    const char *at = text.c_str();
    while (*at == ' ')
        ++at;
    const char *space = std::strchr(at, ' ');
    if (!space)
        return 2;
    LtData word;
    if (LcTxtValue::Scan(2, std::string(at, size_t(space - at)).c_str(), word) != 0 || word.value.n32 == 0)
        return 2;
    return LcTxtValue::Scan(word.value.n32, space + 1, value);
}

bool Blank(const std::string &text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

LcTxtReader::LcTxtReader(LcDataSource *source, LcElementHandler *handler, LcWriter *copyTo)
    : LcReader(source, handler, copyTo), m_manager(RlArchiveTagManagerGet())
{
    RlArchiveTextParser(m_parser);
    // The create callback runs only when all three callbacks are present. m_parserReady also tells
    // the destructor whether there is a parser to destroy.
    m_parserReady =
        m_parser[0] && m_parser[1] && m_parser[2] && reinterpret_cast<CreateFunc>(m_parser[0])(this) == 0;
}

LcTxtReader::~LcTxtReader()
{
    delete m_held;
    if (m_parserReady)
        reinterpret_cast<DestroyFunc>(m_parser[1])(this);
}

// Returns the accumulated status, not just the new one, so a bit 2 set by an earlier element is
// seen again by later callers.
LtStatus LcTxtReader::Fail(LtStatus status)
{
    m_status |= status;
    return m_status;
}

long LcTxtReader::ReadBytes(void *bytes, LtNat32 capacity)
{
    if (!m_source || !bytes)
        return -1;
    switch (m_source->KindNumber()) {
    case 2: {
        FILE *stream = static_cast<LcDataSourceFile *>(m_source)->Stream();
        size_t got = std::fread(bytes, 1, capacity, stream);
        // Bytes read before an error are still handed over; -1 is returned only when nothing was
        // read.
        return got == 0 && std::ferror(stream) ? -1 : long(got);
    }
    case 3: {
        LcGrowBuffer *buffer = static_cast<LcDataSourceMemory *>(m_source)->Buffer();
        uint64_t left = buffer->Length() - buffer->ReadPosition();
        // Capped at what is left, compared in 64 bits before narrowing. With 10 bytes left and a
        // capacity of 4096 the parser gets 10, then 0 on the next call.
        LtNat32 n = left < capacity ? static_cast<LtNat32>(left) : capacity;
        if (n && buffer->Read(bytes, n) != 0)
            return -1;
        return long(n);
    }
    default: {
        // A caller source reads exactly what is asked: a byte at a time.
        LtNat32 n = 0;
        while (n < capacity && m_source->Read(static_cast<char *>(bytes) + n, 1) == 0)
            ++n;
        return long(n);
    }
    }
}

LtStatus LcTxtReader::ReadElements()
{
    if (!m_parserReady)
        return 0x20000006;
    if (!Usable() || !m_manager)
        return 0x20000012;
    // Clears what an earlier run may have left, so numbers seen and elements left open then do not
    // affect this one.
    delete m_held;
    m_held = nullptr;
    m_holding = m_stopped = false;
    m_idStack.clear();
    m_silent.clear();
    m_seen.clear();
    m_skipDepth = 0;
    m_status = 0;
    // The parser receives the FILE stream itself for a file source and the data source object for
    // other kinds.
    void *handle = m_source->KindNumber() == 2
                       ? static_cast<void *>(static_cast<LcDataSourceFile *>(m_source)->Stream())
                       : static_cast<void *>(m_source);
    LtStatus parsed = reinterpret_cast<ParseFunc>(m_parser[2])(this, 0, handle);
    // A parser that stopped early can leave a begin that was never passed on; its attributes still
    // belong to the reader.
    delete m_held;
    m_held = nullptr;
    m_holding = false;
    // The handler asked for this stop, so bit 2, which only served to halt the parser, is taken
    // out of the result.
    if (m_stopped)
        return m_status & ~LtStatus(2);
    // A text cut short leaves elements open: the document is not whole.
    if (!m_idStack.empty())
        m_status |= 2;
    // A parser status containing bit 2 counts as plain 2, so 0x20000012 adds just 2 here. More
    // specific failures from the reader itself are already in m_status.
    return m_status | (parsed & 2 ? 2 : parsed);
}

// Passes on the element begun last: its header, then its begin with the
// attributes and any content that joined them.
LtStatus LcTxtReader::PassBegin()
{
    // Must run before either stack changes: m_silent.back() and m_idStack.size() have to describe
    // the held element, not the one now starting or ending.
    if (!m_holding)
        return 0;
    m_holding = false;
    LcTagAttributes *attributes = m_held;
    m_held = nullptr;
    const LtNat32 code = static_cast<LtNat32>(m_heldCode);
    const bool skipping = m_skipDepth != 0;
    LtStatus status = m_handler->HeaderInfo(m_waiting);
    const LtNat32 number = m_waiting.reference;
    bool deliver = true;
    if (m_waiting.options & LcTagIntBase::kForward) {
        // Number 1 stands for no object and all ones for a record without
        // a number: neither can be referred to ahead.
        if (number <= 1 || number == 0xFFFFFFFF) {
            delete attributes;
            return Fail(status | 2);
        }
        if (m_copy)
            status |= m_copy->ForwardReference(code, reinterpret_cast<void *>(uintptr_t(number)));
        else if (!skipping)
            status |= m_seen.count(number) ? m_handler->BackReference(nullptr, m_heldCode, m_waiting)
                                           : m_handler->ReferenceAhead(m_heldCode, m_waiting);
        deliver = false;
    } else if (number != 0) {
        // The first element with a number carries the object and later ones refer to it: 7 is
        // inserted and delivered once, and a second 7 becomes a back-reference. All ones is tested
        // first and so never enters m_seen, which lets it occur repeatedly. Insertion happens even
        // while skipping, so a later use of a skipped object's number still counts as a reference.
        const bool body = number == 0xFFFFFFFF || m_seen.insert(number).second;
        if (body && !skipping && !m_copy) {
            status |= m_handler->SharedObject(0, number, m_source);
        } else if (!body) {
            if (!skipping && !m_copy)
                status |= m_handler->BackReference(nullptr, m_heldCode, m_waiting);
            if (m_copy)
                status |= m_copy->Reference(code, reinterpret_cast<void *>(uintptr_t(number)));
            deliver = false;
        }
        // When copying, the number cast to a pointer serves as the object's identity. If Reference
        // returns 0 the body is not delivered.
        if (body && m_copy && number > 1 &&
            m_copy->Reference(code, reinterpret_cast<void *>(uintptr_t(number))) == 0)
            deliver = false;
    }
    if (deliver && !skipping) {
        status |= m_handler->BeginElement(code, attributes);
        // When copying, the attributes remain the reader's after the call and are freed here;
        // otherwise they have gone to the handler.
        if (m_copy)
            delete attributes;
        // The depth of this element is remembered. If an element at depth 2 asks for the skip,
        // those at depth 3 and below go unreported until EndElement closes depth 2 and resets the
        // value to 0.
        if ((m_flags & kSkipBelow) && m_skipDepth == 0)
            m_skipDepth = m_idStack.size();
    } else {
        delete attributes;
        // Silences the element's end too, so the handler gets no end without a begin.
        m_silent.back() = 1;
    }
    if (m_flags & kStop)
        m_stopped = true;
    return Fail(status);
}

LtStatus LcTxtReader::StartElement(const char *name, const LtData *attributes)
{
    if (m_stopped)
        return 2;
    // Names and values come in pairs, so an odd count is refused, as is a non-empty array without
    // elements.
    if (!name || !attributes || attributes->type != 32 || (attributes->value.arr.count & 1) ||
        (attributes->value.arr.count && !attributes->value.arr.elements))
        return Fail(0x20000012);
    if (PassBegin() & 2 || m_stopped)
        return m_status | 2;
    // With 256 elements open, the next start is refused with 2.
    if (m_idStack.size() >= kMaxDepth)
        return Fail(2);
    const bool parentSilent = !m_silent.empty() && m_silent.back();
    int32_t code = m_manager->FindTagByName(Unmark(name).c_str());
    LcTagIntBase *tag = code == -1 ? nullptr : m_manager->FindTag(static_cast<LtNat32>(code));
    // Pushed even for an unknown name, so that the matching EndElement pops the right entry.
    m_idStack.push_back(tag ? code : -1);
    // Below an element passed over nothing is passed on; an unknown name
    // is passed over with everything in it.
    m_silent.push_back(parentSilent || !tag);
    // Nothing is held for a silent element, which also makes Characters ignore its text.
    if (m_silent.back())
        return 0;
    m_held = new LcTagAttributes;
    if (!m_held || !m_held->TableValid()) {
        delete m_held;
        m_held = nullptr;
        return Fail(0x20000006);
    }
    m_waiting = RlElementHeader{};
    auto *const *texts = static_cast<char *const *>(attributes->value.arr.elements);
    for (uint32_t i = 0; i + 1 < attributes->value.arr.count; i += 2) {
        if (!texts[i] || !texts[i + 1])
            continue;
        const std::string value = Unmark(texts[i + 1]);
        LtData read;
        if (std::strcmp(texts[i], "_group_id") == 0) {
            if (LcTxtValue::Scan(45, value.c_str(), read) == 0)
                m_waiting.group = read.value.n8;
            continue;
        }
        if (std::strcmp(texts[i], "_fwd") == 0) {
            // A forward reference: the element of that number comes later.
            m_waiting.reference = LcTxtValue::Scan(2, value.c_str(), read) == 0 ? read.value.n32 : 1;
            m_waiting.options |= LcTagIntBase::kForward;
            continue;
        }
        if (std::strcmp(texts[i], "_key") == 0 || std::strcmp(texts[i], "_ref") == 0) {
            if (LcTxtValue::Scan(2, value.c_str(), read) == 0)
                (texts[i][1] == 'k' ? m_waiting.key : m_waiting.reference) = read.value.n32;
            continue;
        }
        int32_t number = tag->FindByName(Unmark(texts[i]).c_str());
        // Number 0 is the content declaration and cannot be set by an attribute name. Unknown
        // names and values that do not scan are dropped without failing the element.
        LcTagArg *arg = number > 0 ? tag->Arg(static_cast<LtNat32>(number)) : nullptr;
        if (!arg || ScanDeclared(arg->Type(), value, read) != 0)
            continue;
        // A value that Set refuses still belongs to this function.
        if (m_held->Set(static_cast<LtNat32>(number), read, true) != 0)
            LcTagAttrValue::FreeData(read);
    }
    m_heldCode = code;
    m_holding = true;
    return 0;
}

LtStatus LcTxtReader::Characters(const char *text)
{
    if (m_stopped)
        return 2;
    // Content counts only while the begin is held, that is, before the first child starts. Text
    // after a child is ignored.
    if (m_idStack.empty() || !m_holding || !text)
        return 0;
    LcTagIntBase *tag = m_manager->FindTag(static_cast<LtNat32>(m_heldCode));
    if (!tag)
        return Fail(2);
    LcTagArg *arg = tag->Arg(0);
    std::string content = Unmark(text);
    // Whitespace alone is taken as layout, so indentation before a child does not become a value.
    if (!arg || Blank(content))
        return 0;
    // The writer puts content on a line of its own: the line break before
    // it and the one after it (with the next line's indentation) are layout.
    if (!content.empty() && content.front() == '\n')
        content.erase(0, 1);
    // "\n5\n  " has already become "5\n  " and now becomes "5". In "a\nb" other text follows the
    // last line break, so that break stays.
    size_t last = content.find_last_of('\n');
    if (last != std::string::npos && content.find_first_not_of(' ', last + 1) == std::string::npos)
        content.erase(last);
    LtData read;
    if (ScanDeclared(arg->Type(), content, read) != 0)
        return 0;
    // A second report for the same element replaces the first rather than being appended, so a
    // parser has to deliver content in one piece.
    delete m_held->Extract(0);
    if (m_held->Set(0, read, true) != 0)
        LcTagAttrValue::FreeData(read);
    return 0;
}

// The name is not compared: the end closes the innermost open element, and pairing tags is left to
// the parser.
LtStatus LcTxtReader::EndElement(const char *)
{
    if (m_stopped)
        return 2;
    if (m_idStack.empty())
        return Fail(2);
    if (PassBegin() & 2 || m_stopped)
        return m_status | 2;
    // Read after PassBegin, which may just have silenced this element as a reference.
    const bool silent = m_silent.back();
    const size_t depth = m_idStack.size();
    m_idStack.pop_back();
    m_silent.pop_back();
    if (silent || (m_skipDepth && depth > m_skipDepth))
        return 0;
    // The element that asked for the skip ends it here and still gets its own end event.
    if (depth == m_skipDepth)
        m_skipDepth = 0;
    LtStatus status = m_handler->EndElement(-1);
    if (m_flags & kStop)
        m_stopped = true;
    // The added 2 halts the parser but is not stored in m_status, so a requested stop does not
    // count as an error.
    return Fail(status) | (m_stopped ? 2 : 0);
}

LtStatus LcTxtReader::EndOfInput()
{
    if (m_stopped)
        return 2;
    // The result needs no check here: its bits are in m_status, which the Fail below returns as
    // well.
    PassBegin();
    return Fail(m_handler->EndOfInput());
}

LtStatus RlTxtStartElement(LcTxtReader *reader, const char *name, const LtData *attributes)
{
    return reader ? reader->StartElement(name, attributes) : 0x20000012;
}

LtStatus RlTxtEndElement(LcTxtReader *reader, const char *name)
{
    return reader ? reader->EndElement(name) : 0x20000012;
}

LtStatus RlTxtCharacters(LcTxtReader *reader, const char *text)
{
    return reader ? reader->Characters(text) : 0x20000012;
}

LtStatus RlTxtEndOfInput(LcTxtReader *reader)
{
    return reader ? reader->EndOfInput() : 0x20000012;
}

long RlTxtRead(LcTxtReader *reader, void *bytes, LtNat32 capacity)
{
    // This result is a byte count, so a null reader gives -1 instead of the status 0x20000012,
    // which would read as a length.
    return reader ? reader->ReadBytes(bytes, capacity) : -1;
}

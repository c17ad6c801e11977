/*
 * Turns the stored bytes of a binary archive into calls on an element handler and, when copying,
 * passes shared references on to a writer. ReadHeader comes first: it opens the source if needed,
 * takes in the layout flags and tag dictionary and moves the pager to the first page. ReadElements
 * then decodes one top-level element with its children. The layout flags stay on the data source,
 * where a later reader of the same source picks them up.
 */
#include "LcBinReader.h"
#include "LcBinCodec.h"
#include "LcBinWriter.h"
#include "LcDataSource.h"
#include "LcPager.h"
#include "LcTagAttributes.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"
#include "LcValueCodec.h"

#include <cstring>

namespace
{

void PostMissingDeclaration()
{
    LiDiagnosticBegin(0x40000000, 1361, 150);
    LiDiagnosticEnd();
}

// A bounded reader over the archive header's bytes.
struct Cursor
{
    const unsigned char *at;
    LtNat32 left;
    bool Word(LtNat32 &word)
    {
        if (left < 4)
            return false;
        word = LcBinCodec::Get32(at);
        at += 4;
        left -= 4;
        return true;
    }
    bool Number(LtNat32 &number, bool byte)
    {
        if (!byte)
            return Word(number);
        if (left < 1)
            return false;
        // A byte of 0xFF is widened to all ones, so callers need one end test for both widths; a
        // byte of 7 stays 7.
        number = *at == 0xFF ? 0xFFFFFFFF : *at;
        ++at;
        --left;
        return true;
    }
    // A text the caller frees; false when it runs past the end.
    bool Text(char *&text)
    {
        LtNat32 length;
        // Testing against left before allocating also keeps length + 1 from wrapping: a stored
        // 0xFFFFFFFF is refused here.
        if (!Word(length) || length > left)
            return false;
        text = static_cast<char *>(LiAllocate(length + 1));
        if (!text)
            return false;
        std::memcpy(text, at, length);
        text[length] = 0;
        at += length;
        left -= length;
        return true;
    }
};

} // namespace

LcBinReader::LcBinReader(LcDataSource *source, LcElementHandler *handler, LcWriter *copyTo)
    : LcReader(source, handler, copyTo), m_pager(source ? source->Pager() : nullptr)
{}

// Mirrors WriteDictionary: each tag has a code, a version, an optional name and arguments up to an
// end mark. The closing all-ones code is the one way to succeed, so bytes that run out earlier
// give 2. m_layout must be set beforehand, because it decides whether names are present and how
// wide numbers and types are.
LtStatus LcBinReader::ReadDictionary(const unsigned char *bytes, LtNat32 length)
{
    LcTagManager *manager = RlArchiveTagManagerGet();
    if (!manager)
        return 0x20000012;
    Cursor c{bytes, length};
    LtNat32 budget = LcTagManager::kLearnedPerArchive;
    const bool names = m_layout & LcBinWriter::kNames;
    const bool numberByte = m_layout & LcBinWriter::kNumberByte;
    const bool typeByte = m_layout & LcBinWriter::kTypeByte;
    for (;;) {
        LtNat32 code, version;
        if (!c.Word(code))
            return 2;
        if (code == 0xFFFFFFFF)
            return 0;
        if (!c.Word(version))
            return 2;
        char *name = nullptr;
        if (names && !c.Text(name))
            return 2;
        LcTagIntBase *tag = manager->LearnTag(code, name, version, budget);
        LiDeallocate(name);
        if (!tag)
            return 2;
        for (;;) {
            LtNat32 number, type;
            if (!c.Number(number, numberByte))
                return 2;
            if (number == 0xFFFFFFFF)
                break;
            if (number > 255)
                return 2;
            char *argName = nullptr;
            // Argument 0 is stored without a name even when names are on; reading one would take
            // its type for a text length.
            if (names && number != 0 && !c.Text(argName))
                return 2;
            if (!c.Number(type, typeByte)) {
                LiDeallocate(argName);
                return 2;
            }
            LtStatus status = manager->LearnArg(tag, number, argName, type, budget);
            LiDeallocate(argName);
            if (status != 0)
                return status;
        }
    }
}

LtStatus LcBinReader::ReadHeader(LcDataSourceAddress *address)
{
    if (!m_pager)
        return 2;
    // A source that cannot open itself (a handle the caller opened) is read
    // as it is.
    if (!(m_source->OpenBits() & 1) && (m_source->Capabilities() & LcDataSource::kCanOpen) &&
        m_source->OpenForReading() != 0)
        return 2;
    // The header is parsed once per source, and the flag is set after all steps succeed, so a
    // failed attempt is not taken for a finished one.
    if (!m_source->HeaderRead()) {
        m_pager->Reset();
        if (!m_source->InputKindTest())
            return 2;
        if (LtStatus status = m_pager->ReadHeader())
            return status;
        unsigned char word[4];
        if (m_source->Read(word, 4) != 0)
            return 2;
        LtNat32 length = LcBinCodec::Get32(word);
        // Layout flags and first page take 8 bytes, so a smaller length would make length - 8 wrap
        // below.
        if (length < 8 || length > kMaxArchiveHeader)
            return 2;
        auto *header = static_cast<unsigned char *>(LiAllocate(length));
        if (!header)
            return 0x20000006;
        LtStatus status = m_source->Read(header, length) == 0 ? 0 : 2;
        LtNat32 firstPage = 0;
        if (status == 0) {
            m_layout = LcBinCodec::Get32(header);
            m_source->SetLayoutFlags(m_layout);
            firstPage = LcBinCodec::Get32(header + 4);
            status = ReadDictionary(header + 8, length - 8);
        }
        LiDeallocate(header);
        if (status != 0)
            return status;
        // Pages begin after the 5-byte magic, the pager's header, the 4-byte length word and the
        // archive header: for length 100, that is 109 bytes plus the pager's header.
        m_pager->SetFirstPageStart(5 + m_pager->HeaderLength() + 4 + uint64_t(length), true);
        if (LtStatus went = m_pager->GoToPage(firstPage))
            return went;
        m_source->SetHeaderRead(true);
    }
    m_layout = m_source->LayoutFlags();
    // LcDataSourceAddressBin sets kind 1 in its constructor, which makes the cast valid. The
    // offset counts from the start of the page, so the page comes first.
    if (address && address->kind == 1) {
        auto *at = static_cast<LcDataSourceAddressBin *>(address);
        if (LtStatus went = m_pager->GoToPage(at->page))
            return went;
        if (at->offset && m_pager->Read(nullptr, at->offset) != 0)
            return 2;
    }
    return 0;
}

LtStatus LcBinReader::ReadWord(LtNat32 &word)
{
    unsigned char b[4];
    if (m_pager->Read(b, 4) != 0)
        return 2;
    word = LcBinCodec::Get32(b);
    return 0;
}

LtStatus LcBinReader::ReadNumber(LtNat32 &number, LtNat32 flag)
{
    if (!(m_layout & flag))
        return ReadWord(number);
    unsigned char b;
    if (m_pager->Read(&b, 1) != 0)
        return 2;
    number = b == 0xFF ? 0xFFFFFFFF : b;
    return 0;
}

// With a null pointer the values are still decoded far enough to get past them, which keeps the
// stream in step. On success the set belongs to the caller; on failure it is deleted here and
// *attributes is left as it was.
LtStatus LcBinReader::ReadAttributes(LcTagIntBase *tag, LcTagAttributes **attributes)
{
    LcTagAttributes *set = nullptr;
    if (attributes) {
        set = new LcTagAttributes;
        if (!set || !set->TableValid()) {
            delete set;
            return 0x20000006;
        }
    }
    for (;;) {
        LtNat32 number;
        LtStatus status = ReadNumber(number, LcBinWriter::kNumberByte);
        if (status == 0 && number == 0xFFFFFFFF)
            break;
        // An undeclared number ends the read: without a declaration the type, and so the length of
        // the value, is unknown.
        LcTagArg *arg = status == 0 && number <= 255 ? tag->Arg(number) : nullptr;
        if (status == 0 && !arg) {
            PostMissingDeclaration();
            status = 2;
        }
        LtNat32 type = arg ? arg->Type() : 0;
        if (status == 0 && type == 0)
            status = ReadNumber(type, LcBinWriter::kTypeByte);
        if (status == 0 && !LcValueCodec::Encodable(type))
            status = 0x20000102;
        LtData value;
        if (status == 0)
            status = set ? LcValueCodec::Read(m_pager, type, value) : LcValueCodec::Skip(m_pager, type);
        // Set takes over the value's data when it returns 0; otherwise the data is still owned
        // here and must be freed.
        if (status == 0 && set && (status = set->Set(number, value, true)) != 0)
            LcTagAttrValue::FreeData(value);
        if (status != 0) {
            delete set;
            return status;
        }
    }
    if (attributes)
        *attributes = set;
    return 0;
}

// Each pass of the outer loop handles one record whose code word has already been read; end marks
// are consumed at the bottom. The call ends when the top-level element closes, after a top-level
// record without a body, when kStop is set, or on an error. Input already at its end gives 0.
LtStatus LcBinReader::ReadElements()
{
    if (!m_source || !m_pager || !m_handler)
        return 0x20000012;
    if (m_pager->AtEnd())
        return 0;
    LcTagManager *manager = RlArchiveTagManagerGet();
    if (!manager)
        return 0x20000012;
    m_layout = m_source->LayoutFlags();
    LtStatus status = 0;
    LtNat32 depth = 0, skipLimit = 0;
    m_source->NotePosition();
    LtNat32 code;
    if (ReadWord(code) != 0)
        return 2;
    for (;;) {
        LcTagIntBase *tag = manager->FindTag(code);
        if (!tag || code == 0xFFFFFFFF)
            return status | 2;
        RlElementHeader header;
        if (m_pager->Read(&header.group, 1) != 0)
            return status | 2;
        if (code & LcTagIntBase::kKeyWord) {
            unsigned char k[4];
            if (m_pager->Read(k, 4) != 0)
                return status | 2;
            // Little-endian, unlike the words from ReadWord: bytes 78 56 34 12 give 0x12345678.
            header.key = LtNat32(k[0]) | LtNat32(k[1]) << 8 | LtNat32(k[2]) << 16 | LtNat32(k[3]) << 24;
        }
        status |= m_handler->HeaderInfo(header);
        bool body = true;
        LtNat32 number = 0;
        if (code & LcTagIntBase::kForward) {
            // A forward reference has a number and no body; number 1 (no
            // object) and all ones (no number) cannot be referred to.
            if (!(code & LcTagIntBase::kShared) || ReadWord(number) != 0 || number <= 1 ||
                number == 0xFFFFFFFF)
                return status | 2;
            header.reference = number;
            header.options = LcTagIntBase::kForward;
            // With m_highest at 5, a forward reference to 7 is not seen: 7 is promised and becomes
            // the highest. The next shared record 7 is erased from m_promised and has a body; a
            // further one has none.
            const bool seen = int64_t(number) <= m_highest && !m_promised.count(number);
            if (m_copy)
                status |= m_copy->ForwardReference(code, reinterpret_cast<void *>(uintptr_t(number)));
            else if (!(m_flags & kSkipBelow))
                status |= seen ? m_handler->BackReference(nullptr, static_cast<int32_t>(tag->Code()), header)
                               : m_handler->ReferenceAhead(static_cast<int32_t>(tag->Code()), header);
            if (!seen)
                m_promised.insert(number);
            if (int64_t(number) > m_highest)
                m_highest = number;
            body = false;
        } else if (code & LcTagIntBase::kShared) {
            if (ReadWord(number) != 0)
                return status | 2;
            header.reference = number;
            // A number seen before is a reference without body, whatever
            // the object table holds: an object inside a skipped element
            // was never entered, and reading a body that is not there
            // would lose the stream's framing.
            body = number != 1 &&
                   (number == 0xFFFFFFFF || int64_t(number) > m_highest || m_promised.erase(number));
            if (body && !(m_flags & kSkipBelow) && !m_copy) {
                status |= m_handler->SharedObject(0, number, m_source);
            } else if (!body && number != 1 && !(m_flags & kSkipBelow) && !m_copy) {
                // The handler resolves the number in the objects it entered.
                status |= m_handler->BackReference(nullptr, static_cast<int32_t>(tag->Code()), header);
            }
            if (m_copy && !body && number != 1)
                status |= m_copy->Reference(code, reinterpret_cast<void *>(uintptr_t(number)));
            if (number != 0xFFFFFFFF && int64_t(number) > m_highest)
                m_highest = number;
        }
        // The error words 0x20000006, 0x20000012 and 0x20000102 contain this bit and stop the read
        // too; 0x20000000 does not.
        if (status & 2)
            return status;
        if (body) {
            if (++depth > kMaxDepth)
                return status | 2;
            if (skipLimit == 0 || depth <= skipLimit) {
                LcTagAttributes *attributes = nullptr;
                if (LtStatus read = ReadAttributes(tag, &attributes))
                    return status | read;
                m_source->NotePosition();
                bool deliver = true;
                // LcBinWriter's Reference returns 0 when it wrote a reference to a known object,
                // so no element is begun; 0x20000000 means it has a number waiting for the
                // element.
                if (m_copy && number > 1 &&
                    m_copy->Reference(code, reinterpret_cast<void *>(uintptr_t(number))) == 0)
                    deliver = false;
                if (deliver) {
                    // Without a copy the handler takes over the attribute set; when copying it is
                    // deleted after the call and must not be kept.
                    status |= m_handler->BeginElement(code, attributes);
                    if (m_copy)
                        delete attributes;
                } else {
                    delete attributes;
                }
                if (status & 2)
                    return status;
                if (m_flags & kStop)
                    return status;
                // If the flag is set at depth 3, the limit becomes 3: elements from depth 4 down
                // are read past without BeginElement or EndElement. The end mark at depth 3 is
                // still delivered and then clears the limit.
                if ((m_flags & kSkipBelow) && skipLimit == 0)
                    skipLimit = depth;
            } else if (LtStatus skipped = ReadAttributes(tag, nullptr)) {
                return status | skipped;
            }
        } else if (depth == 0) {
            // A top-level record without a body has no end mark to wait for.
            return status;
        }
        if (ReadWord(code) != 0)
            return status | 2;
        while (code == 0xFFFFFFFF) {
            if (depth == 0)
                return status | 2;
            if (skipLimit == 0 || depth <= skipLimit) {
                status |= m_handler->EndElement(-1);
                m_source->NotePosition();
            }
            // Compared before depth is lowered, because the limit names the depth of the element
            // now closing.
            if (depth == skipLimit)
                skipLimit = 0;
            --depth;
            if (m_flags & kStop)
                return status;
            if (depth == 0)
                return status;
            if (ReadWord(code) != 0)
                return status | 2;
        }
        // A code word was just read, and at least its group byte must follow.
        if (m_pager->AtEnd())
            return status | 2;
    }
}

/*
 * Encodes archive elements as binary records and sends them through the pager to a data source.
 * WriteHeader must run first, since it settles the layout flags that later writes depend on;
 * nested BeginElement and EndElement calls follow, and Finish flushes the pager. For a shared
 * object, Reference is called before BeginElement: it either writes a reference to a known object
 * or leaves a number in m_pending for the next element to carry.
 */
#include "LcBinWriter.h"
#include "LcBinCodec.h"
#include "LcDataSource.h"
#include "LcGrowBuffer.h"
#include "LcPager.h"
#include "LcTagAttributes.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"
#include "LcValueCodec.h"

#include <cstring>

namespace
{

// Tags this version or older are listed in a dictionary written with the
// newer-only flag only for their learned declarations.
constexpr LtNat32 kOldestListed = 0x07030300;

// Declared and stored types that share one stored layout.
bool SameLayout(LtNat32 a, LtNat32 b)
{
    // Declared type 1 with stored type 5 passes; declared 1 with stored 3 does not.
    auto word = [](LtNat32 t) { return t == 1 || t == 2 || t == 5 || t == 39; };
    return a == b || (word(a) && word(b));
}

} // namespace

LcBinWriter::LcBinWriter(LcDataSource *source, const RlArchiveBinaryOptions &options)
    : LcWriter(source, RlArchiveTagManagerGet()), m_options(options),
      m_pager(source ? source->Pager() : nullptr)
{}

LtStatus LcBinWriter::WriteNumber(LcWriteBuffer *to, LtNat32 number, LtNat32 flag)
{
    // In the byte form the end mark 0xFFFFFFFF is cut to 0xFF, which the reader widens back, so
    // real numbers and types must stay below 255.
    return (m_layout & flag) ? LcBinCodec::Write8(to, static_cast<uint8_t>(number))
                             : LcBinCodec::Write32(to, number);
}

LtStatus LcBinWriter::WriteDictionary(LcWriteBuffer *to)
{
    if (!m_manager)
        return 0x20000012;
    LtStatus status = 0;
    // First and Next take no position, so the walk's place is kept in the manager; the lock must
    // cover the whole walk.
    std::lock_guard<std::recursive_mutex> lock(LcTagManager::Lock());
    for (LcElement *e = m_manager->First(); e; e = m_manager->Next()) {
        auto *tag = static_cast<LcTagIntBase *>(e);
        // The bound is inclusive: version 0x07030300 counts as old, while 0x07030301 is listed in
        // full.
        bool learnedOnly = (m_layout & kNewerOnly) && tag->Version() <= kOldestListed;
        if (learnedOnly && !tag->HasLearnedArgs())
            continue;
        status |= LcBinCodec::Write32(to, tag->Code());
        status |= LcBinCodec::Write32(to, tag->Version());
        if (m_layout & kNames) {
            // A null name goes out as an empty text, because the reader expects a length here
            // whenever names are on.
            const char *name = tag->Name() ? tag->Name() : "";
            status |= LcBinCodec::WriteString(to, name, static_cast<LtNat32>(std::strlen(name)));
        }
        for (LcElement *d = tag->First(); d; d = tag->Next()) {
            auto *arg = static_cast<LcTagArg *>(d);
            if (learnedOnly && !arg->Learned())
                continue;
            status |= WriteNumber(to, arg->Code(), kNumberByte);
            if ((m_layout & kNames) && arg->Code() != 0) {
                const char *name = arg->Name() ? arg->Name() : "";
                status |= LcBinCodec::WriteString(to, name, static_cast<LtNat32>(std::strlen(name)));
            }
            status |= WriteNumber(to, arg->Type(), kTypeByte);
        }
        status |= WriteNumber(to, 0xFFFFFFFF, kNumberByte);
    }
    return status | LcBinCodec::Write32(to, 0xFFFFFFFF);
}

// The key word is the one number of the form kept in little-endian order.
LtStatus LcBinWriter::WriteKey()
{
    const LtNat32 key = m_header.key;
    const unsigned char bytes[4] = {static_cast<unsigned char>(key), static_cast<unsigned char>(key >> 8),
                                    static_cast<unsigned char>(key >> 16),
                                    static_cast<unsigned char>(key >> 24)};
    return m_pager->Write(bytes, 4);
}

LtStatus LcBinWriter::WriteHeader()
{
    if (!m_pager)
        return 2;
    // Failures are collected with OR while later steps still run, so the result has to be checked
    // at the end.
    LtStatus status = 0;
    // A source that cannot open itself (a handle the caller opened) is
    // written as it is.
    if (!(m_source->OpenBits() & 2) && (m_source->Capabilities() & LcDataSource::kCanOpen))
        status |= m_source->OpenForWriting();
    status |= m_source->Write("LiRLA", 5);
    status |= m_pager->SetUpForWriting(m_options.pageFlags, m_options.exponent);
    status |= m_pager->WriteHeader();
    // Must be settled before WriteDictionary, whose names and number widths depend on it.
    m_layout = m_source->LayoutFlags() | m_options.layoutFlags;
    m_source->SetLayoutFlags(m_layout);
    // Gathered in memory because its length is stored ahead of it.
    LcGrowBuffer header(512, 512);
    status |= LcBinCodec::Write32(&header, m_layout);
    status |= LcBinCodec::Write32(&header, 0);
    status |= WriteDictionary(&header);
    unsigned char length[4];
    LcBinCodec::Put32(length, header.Length());
    status |= m_source->Write(length, 4);
    status |= m_source->Write(header.Data(), header.Length());
    // The reader computes the same sum; both must change together or page positions no longer
    // agree.
    m_pager->SetFirstPageStart(5 + m_pager->HeaderLength() + 4 + header.Length(), false);
    return status;
}

LtStatus LcBinWriter::WriteAttributes(LcTagIntBase *tag, LcTagAttributes *attributes)
{
    LtStatus status = 0;
    for (LcElement *e = attributes->First(); e; e = attributes->Next()) {
        auto *attribute = static_cast<LcTagAttrValue *>(e);
        LcTagArg *arg = tag->Arg(attribute->Code());
        // The reader refuses a number the tag does not declare: never write one.
        if (!arg || ((m_layout & kLearnedOnly) && !arg->Learned()))
            continue;
        const LtData &value = attribute->Value();
        // The reader decodes by the declared type, so a value of another layout would put it out
        // of step with all that follows. The attribute is left out and reported, and the rest are
        // still written. Declared type 0 takes any encodable value and stores its type first.
        if (arg->Type() != 0 && !SameLayout(arg->Type(), value.type)) {
            status |= 0x20000102;
            continue;
        }
        if (!LcValueCodec::Encodable(value.type)) {
            status |= 0x20000102;
            continue;
        }
        status |= WriteNumber(m_pager, attribute->Code(), kNumberByte);
        if (arg->Type() == 0)
            status |= WriteNumber(m_pager, value.type, kTypeByte);
        status |= LcValueCodec::Write(m_pager, value);
    }
    return status;
}

LtStatus LcBinWriter::BeginElement(LtNat32 codeWord, LcTagAttributes *attributes)
{
    LcTagIntBase *tag = m_manager ? m_manager->FindTag(codeWord) : nullptr;
    if (!tag || !m_pager)
        return 0x20000012;
    // kShared tells the reader that a number follows, so it is set from m_pending and not from the
    // caller's word. The options serve one record and are then cleared.
    LtNat32 word = (codeWord | m_header.options) & ~LcTagIntBase::kShared;
    m_header.options = 0;
    if (m_pending >= 0)
        word |= LcTagIntBase::kShared;
    LtStatus status = LcBinCodec::Write32(m_pager, word);
    status |= LcBinCodec::Write8(m_pager, m_header.group);
    if (word & LcTagIntBase::kKeyWord)
        status |= WriteKey();
    if (m_pending >= 0) {
        status |= LcBinCodec::Write32(m_pager, static_cast<LtNat32>(m_pending));
        m_pending = -1;
    }
    if (attributes)
        status |= WriteAttributes(tag, attributes);
    // Written even without attributes, since the reader expects a list for each element with a
    // body.
    status |= WriteNumber(m_pager, 0xFFFFFFFF, kNumberByte);
    ++m_depth;
    LcWriter::BeginElement(codeWord, attributes);
    return status;
}

LtStatus LcBinWriter::EndElement(int32_t code)
{
    if (!m_pager)
        return 0x20000012;
    LtStatus status = LcBinCodec::Write32(m_pager, 0xFFFFFFFF);
    // Keeps a surplus end call from wrapping the unsigned depth.
    if (m_depth)
        --m_depth;
    LcWriter::EndElement(code);
    return status;
}

LtStatus LcBinWriter::Finish()
{
    return m_pager ? m_pager->Flush() : 0x20000000;
}

// A result of 0x20000000 asks the caller to go on with BeginElement; 0 means a reference record
// was written in place of the element.
LtStatus LcBinWriter::Reference(LtNat32 codeWord, void *object)
{
    if (!m_pager)
        return 0x20000012;
    auto known = m_numbers.find(object);
    if (known != m_numbers.end() && m_promised.erase(object)) {
        // Forward references gave the number: the element carries it.
        m_pending = known->second;
        return 0x20000000;
    }
    if (known != m_numbers.end())
        return WriteReference((codeWord & ~LcTagIntBase::kForward) | LcTagIntBase::kShared, known->second);
    // The source's counter starts at 1 and is raised first, so the first object gets 2 and 1 stays
    // free for "no object".
    LtNat32 number = ++m_source->ObjectCounter();
    m_numbers.emplace(object, number);
    m_pending = number;
    return 0x20000000;
}

LtStatus LcBinWriter::WriteReference(LtNat32 word, LtNat32 number)
{
    LtStatus status = LcBinCodec::Write32(m_pager, word);
    status |= LcBinCodec::Write8(m_pager, m_header.group);
    if (word & LcTagIntBase::kKeyWord)
        status |= WriteKey();
    // No end mark follows, as the reader takes this record to have no body.
    status |= LcBinCodec::Write32(m_pager, number);
    return status;
}

// An object whose element is written or open is referred back to; any
// other gets its number now (or keeps the one an earlier forward reference
// gave it) and a forward reference record.
LtStatus LcBinWriter::ForwardReference(LtNat32 codeWord, void *object)
{
    LcTagIntBase *tag = m_manager ? m_manager->FindTag(codeWord) : nullptr;
    if (!m_pager || !tag || !object)
        return 0x20000012;
    m_header.options = 0;
    // Keeps the low 24 bits, so flags in the high byte of the caller's word are dropped.
    const LtNat32 word = (codeWord & 0xFFFFFF) | LcTagIntBase::kShared;
    auto known = m_numbers.find(object);
    // A new object's first forward reference gives it, say, 2 and promises it; a second repeats 2.
    // Once Reference has withdrawn the promise for the element, calls here write a back reference
    // to 2.
    if (known != m_numbers.end() && !m_promised.count(object))
        return WriteReference(word, known->second);
    LtNat32 number = 0;
    if (known != m_numbers.end()) {
        number = known->second;
    } else {
        number = ++m_source->ObjectCounter();
        m_numbers.emplace(object, number);
        m_promised.insert(object);
    }
    return WriteReference(word | LcTagIntBase::kForward, number);
}

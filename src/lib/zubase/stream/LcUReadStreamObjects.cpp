// The typed read stream's objects and format extensions: the extension table
// that extends the current read format, and object definitions and
// references read back into the object table.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUReadStreamInternal.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUStreamExtData.h"
#include "stream/LcUStreamFormat.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"

using namespace LcUReadStreamInternal;

// ---------------------------------------------------------------------------
// Extension table

void LcUReadStream::BuildEntryMap()
{
    // Set even when there is no format, so RequireEntryMap does not come back here for each
    // object.
    m_entry_map_built = 1;
    m_entry_map.clear();
    if (!m_read_format)
        return;
    int count = m_read_format->GetNumEntries();
    // The map turns an entry number as written in the stream into the reader's entry number, -1
    // meaning not usable. Entries without a parent stand for themselves; one with a parent stays
    // at -1 until the extension table names it. Three entries of which the last has a parent give
    // 0, 1, -1.
    m_entry_map.assign((size_t)count, -1);
    for (int i = 0; i < count; ++i)
        if (m_read_format->GetEntry(i).m_parent == LcUStreamFormatEntry::ePARENT_BASE)
            m_entry_map[(size_t)i] = i;
}

LcUStreamFormat *LcUReadStream::MakePrivateFormat()
{
    // Copies the format before its first change, because the one in use may be shared with other
    // streams and is held as const. Later calls return the same copy. Needs a read format to be
    // set.
    if (!m_owns_read_format) {
        m_private_format = new LcUStreamFormat(*m_read_format);
        m_owns_read_format = 1;
        m_read_format = m_private_format;
    }
    return m_private_format;
}

void LcUReadStream::ReadExtensionTable()
{
    LcUStringBuffer name;
    // The table is a run of index, name and parent, closed by an index of -1.
    int index = ReadInt32();
    while (!IsError() && index != -1) {
        ReadString(&name);
        int parent = ReadInt32();
        // Checked before the entry is applied, since a failed read leaves a null name or a zero
        // parent that is not data.
        if (IsError())
            break;
        ApplyExtension(index, name.GetString(), parent);
        if (IsError())
            break;
        index = ReadInt32();
    }
}

void LcUReadStream::ApplyExtension(int index, const char *name, int parent)
{
    RequireEntryMap();
    const int kMaxIndex = 16384;
    // A parent's number must be below its child's, so parents are declared first and index 0 can
    // never be an extension. The upper limit also bounds how far the map can grow from a single
    // number in the data.
    if (index < 0 || index > kMaxIndex || parent < 0 || parent >= index || !name || !*name ||
        !m_read_format) {
        m_error = eBAD_EXTENSION;
        return;
    }
    int count = m_read_format->GetNumEntries();
    int entry = -1;
    // The same number with the same name is the usual match; otherwise the name decides, so an
    // entry may have different numbers in the stream and in the reader.
    if (index < count)
        entry = LcUString::Equal(m_read_format->GetEntry(index).m_name.GetString(), name)
                    ? index
                    : m_read_format->FindEntry(name);
    int isNew = entry < 0;
    // An entry the reader lacks is appended to the private copy, which leaves the existing entry
    // numbers unchanged.
    if (isNew) {
        LcUStreamFormat *format = MakePrivateFormat();
        entry = format->GetNumEntries();
        format->SetNumEntries(entry + 1);
    }
    if (m_entry_map.size() <= (size_t)index)
        m_entry_map.resize((size_t)index + 1, -1);
    // Refuses a number that is already mapped, which covers both a repeated declaration and an
    // entry without a parent, and a parent that was not itself declared or known.
    if (m_entry_map[(size_t)index] != -1 || m_entry_map[(size_t)parent] == -1) {
        m_error = eEXTENSION_CONFLICT;
        return;
    }
    // The parent as the reader numbers it; the walk and the new entry below work in reader
    // numbers, not in those of the stream.
    int q = m_entry_map[(size_t)parent];
    m_entry_map[(size_t)index] = entry;
    if (!isNew) {
        if (parent != m_read_format->GetEntry(entry).m_parent)
            m_error = eEXTENSION_CONFLICT;
        return;
    }
    LcUStreamFormat *format = m_private_format;
    // The nearest ancestor that reads with its own methods; the walk is
    // bounded so that a cycle of parents cannot hold it.
    int ancestor = q;
    for (int steps = 0;
         ancestor >= 0 && ancestor < format->GetNumEntries() && steps <= format->GetNumEntries(); ++steps) {
        const LcUStreamFormatEntry &e = format->GetEntry(ancestor);
        if (e.m_read_as == LcUStreamFormatEntry::eREAD_AS_SELF && e.m_create && e.m_read)
            break;
        ancestor = e.m_parent;
    }
    LcUStreamFormatEntry *added = format->EditEntry(entry);
    // Tested again because the walk can also end at the top of the chain or at its step limit
    // without having found a usable ancestor.
    if (ancestor >= 0 && ancestor < format->GetNumEntries() && format->GetEntry(ancestor).m_create &&
        format->GetEntry(ancestor).m_read &&
        format->GetEntry(ancestor).m_read_as == LcUStreamFormatEntry::eREAD_AS_SELF) {
        const LcUStreamFormatEntry &a = format->GetEntry(ancestor);
        format->SetEntry(entry, a.m_write, a.m_create, a.m_read, name, q);
        // Objects of the new entry are built and read as the ancestor. If the stream declares 7
        // with parent 3 and the reader has five entries, 7 maps to the new entry 5, which reads as
        // 3.
        added->m_read_as = ancestor;
    } else {
        format->SetEntry(entry, nullptr, nullptr, nullptr, name, q);
        // The entry can be declared without harm to the stream; only a definition that uses it
        // fails, in ParseObjectDef.
        added->m_read_as = LcUStreamFormatEntry::eREAD_AS_NONE;
    }
}

// ---------------------------------------------------------------------------
// Objects

int LcUReadStream::ReadObjectHeader(int *kind, unsigned *id, int *entry, char *name)
{
    *kind = 0;
    *id = 0;
    *entry = -1;
    if (name)
        name[0] = 0;
    if (IsError())
        return 0;
    if (!m_ascii) {
        std::uint32_t k = 0;
        GetBinary(&k, 1);
        if (IsError())
            return 0;
        // The first number serves as both kind and id, which works because ids start at 100. 0 is
        // a null object, 1 followed by 104 refers to object 104, and 104 followed by 3 defines
        // object 104 with entry 3.
        if (k == 0)
            return 1;
        std::uint32_t next = 0;
        GetBinary(&next, 1);
        if (IsError())
            return 0;
        if (k == 1) {
            *kind = 1;
            *id = next;
        } else {
            *kind = 2;
            *id = k;
            *entry = (int)next;
        }
        return 1;
    }
    char word[kMaxWord + 1];
    if (!ReadWord(word, kMaxWord))
        return 0;
    if (std::strcmp(word, "NULL_OBJECT") == 0)
        return 1;
    int isUse = std::strcmp(word, "USE") == 0;
    if (!isUse && std::strcmp(word, "DEF") != 0) {
        ReportParseError("Object!", word);
        return 0;
    }
    int number = 0;
    if (!ReadWord(word, kMaxWord))
        return 0;
    if (!ParseInteger(word, &number, 10)) {
        ReportParseError("Object!", word);
        return 0;
    }
    *id = (unsigned)number;
    if (isUse) {
        *kind = 1;
        return 1;
    }
    *kind = 2;
    if (!ReadWord(word, kMaxWord))
        return 0;
    if (name)
        std::strcpy(name, word);
    // Text names the entry, with a plain number accepted as a fallback. Either way the result is
    // the reader's own entry, so ReadObjectExt does not map it again.
    int found = m_read_format ? m_read_format->FindEntry(word) : -1;
    if (found < 0) {
        int n = -1;
        if (!ParseInteger(word, &n, 10) || !m_read_format || n < 0 || n >= m_read_format->GetNumEntries()) {
            // While copying an unread tail the entry need not be known.
            if (!name) {
                ReportParseError("Object!", "Bad definition format entry");
                return 0;
            }
        }
        found = n;
    }
    *entry = found;
    return CheckAscii("{");
}

void *LcUReadStream::ReadObject(int *entry)
{
    return ReadObjectExt(entry, nullptr);
}

void *LcUReadStream::ReadObject()
{
    return ReadObjectExt(nullptr, nullptr);
}

void *LcUReadStream::ReadObjectExt(int *entry, LcUStreamExtData **ext)
{
    int dummy = -1;
    if (!entry)
        entry = &dummy;
    *entry = -1;
    if (ext)
        *ext = nullptr;
    m_last_was_reference = 0;
    if (IsError())
        return nullptr;
    CheckToken(LcUWriteStream::eTOKEN_OBJECT);
    int kind = 0;
    unsigned id = 0;
    int written = -1;
    if (!ReadObjectHeader(&kind, &id, &written, nullptr) || kind == 0)
        return nullptr;
    if (kind == 1) {
        // Only ids already handed out can be referred to; the check also keeps the index id - 100
        // inside the table.
        if (id < 100 || id >= m_next_object_id) {
            ReportParseError("Object!", "Bad reference id");
            return nullptr;
        }
        const std::pair<void *, int> &known = m_object_table[id - 100];
        *entry = known.second;
        m_last_was_reference = 1;
        // Can be null with no error set, when the definition was only copied as part of another
        // object's unread tail.
        return known.first;
    }
    if (!m_read_format) {
        Fail(eNO_FORMAT, this, "No format for stream");
        return nullptr;
    }
    int readerEntry = written;
    if (!m_ascii) {
        RequireEntryMap();
        if (written < 0 || (size_t)written >= m_entry_map.size() || m_entry_map[(size_t)written] < 0) {
            ReportParseError("Entry!", std::to_string(written).c_str());
            return nullptr;
        }
        readerEntry = m_entry_map[(size_t)written];
    }
    // Sets *entry to the entry whose methods built the object, which for an extended type is its
    // ancestor.
    void *object = ParseObjectDef(id, readerEntry, entry, ext);
    // The definition's own nested reads may have ended on a reference.
    m_last_was_reference = 0;
    return object;
}

void *LcUReadStream::ParseObjectDef(unsigned id, int e, int *entryOut, LcUStreamExtData **ext)
{
    // The first definition must be 100, the next 101 and so on.
    if (id != m_next_object_id) {
        ReportParseError((long long)m_next_object_id, (long long)id);
        return nullptr;
    }
    ++m_next_object_id;
    // The slot is taken before the object is created, so definitions nested in its body get the
    // ids after it: an outer 100 holds an inner 101.
    m_object_table.emplace_back(nullptr, LcUStreamFormatEntry::eREAD_AS_NONE);
    const LcUStreamFormatEntry &definition = m_read_format->GetEntry(e);
    int d = e;
    if (definition.m_read_as == LcUStreamFormatEntry::eREAD_AS_NONE) {
        m_error = eUNREADABLE_ENTRY;
        return nullptr;
    }
    // From here d is the entry whose methods are used, while e stays the entry the stream
    // declared.
    if (definition.m_read_as >= 0)
        d = definition.m_read_as;
    if (!definition.m_create || !definition.m_read) {
        PostError(LcUError::eDEBUG, eNO_ENTRY, this, "No method for entry %d in format for object", d);
        m_error = eNO_ENTRY;
        return nullptr;
    }
    // Copied out before m_create runs, so that the steps after it do not depend on the format
    // entry once an outside method has had the stream.
    LcUStreamFormatEntry::ReadMethod read = definition.m_read;
    int readAs = definition.m_read_as;
    int parent = definition.m_parent;
    void *object = definition.m_create(this, d);
    if (IsError() || !object) {
        if (!object && !IsError())
            m_error = eCREATE_FAILED;
        if (object)
            m_object_table.back() = {object, d};
        return object;
    }
    // Stored before the body is read, so that nested objects can refer back to the one that
    // contains them.
    m_object_table[id - 100] = {object, d};
    *entryOut = d;
    int savedDebug = m_debug;
    // The body of an entry with a parent is read with tokens even in a stream that has none
    // elsewhere; without them a reader that knows only the ancestor could not tell the types of
    // the rest.
    if (parent != LcUStreamFormatEntry::ePARENT_BASE)
        m_debug = 1;
    // A read method may return 0 without setting an error; this makes sure the failure still stops
    // the stream.
    if (!read(this, d, object) && !IsError())
        m_error = eREAD_METHOD_FAILED;
    // The ancestor's method read only its own part. The rest must be consumed even when the caller
    // did not ask for it, or the stream would be left in the middle of the object.
    if (readAs >= 0 && !IsError()) {
        // Keep the unread rest of the object, up to its end token.
        LcUStreamBuffer buffer;
        LcUWriteStream tail(&buffer);
        // The tail is kept in binary with tokens whatever form this stream has, so it can be
        // copied on later value by value.
        tail.SetAscii(0);
        tail.SetDebug(1);
        tail.SetFormat(m_format);
        if (tail.Begin(0, 0)) {
            CopyDebugData(&tail, 1);
            tail.End();
        }
        // An error of the temporary writer would vanish with it, so it is carried over to this
        // stream.
        if (tail.IsError() && !IsError())
            m_error = tail.GetError();
        if (ext && !IsError()) {
            int size = buffer.GetAlignedSize();
            unsigned char *start = buffer.GetBuffer();
            // The aligned data may begin some bytes into the allocation. It is moved to the front
            // before the buffer is claimed; the two ranges can overlap, hence memmove.
            if (start && buffer.GetAlignedBuffer() != start)
                std::memmove(start, buffer.GetAlignedBuffer(), (size_t)size);
            unsigned char *data = buffer.ClaimBuffer();
            *ext = new LcUStreamExtData(e, data, data ? size : 0);
        }
    } else if (m_debug && !IsError()) {
        // Only for an object read by its own methods: in the branch above CopyDebugData has
        // already consumed the end token.
        CheckToken(LcUWriteStream::eTOKEN_OBJECT_END_DEF);
    }
    // Must wait until the end token is read, which depends on the mode set for this object.
    m_debug = savedDebug;
    if (m_ascii && !IsError())
        CheckAscii("}");
    // The object is returned even when its body failed, so a caller has to look at the stream's
    // error as well as the pointer.
    return object;
}

void *LcUReadStream::ReadCheckedObject(int entry)
{
    int found = -1;
    void *object = ReadObject(&found);
    if (!object)
        return nullptr;
    // An extended type passes when its ancestor is the entry asked for, since found is the entry
    // it was read as. A refused object is not freed here and stays in the object table.
    if (found != entry) {
        if (!IsError())
            m_error = eWRONG_ENTRY;
        return nullptr;
    }
    return object;
}

void LcUReadStream::AddObject(void *object, int entry, unsigned id)
{
    // Registers an object obtained outside ReadObject under the next id, so that later references
    // find it. The id has to be the one due, or the table and the numbering would drift apart.
    if (id != m_next_object_id) {
        ReportParseError((long long)m_next_object_id, (long long)id);
        return;
    }
    if (!m_read_format) {
        Fail(eNO_FORMAT, this, "No format for stream");
        return;
    }
    if (entry < 0 || entry >= m_read_format->GetNumEntries()) {
        PostError(LcUError::eDEBUG, eNO_ENTRY, this, "No entry %d in format for object", entry);
        m_error = eNO_ENTRY;
        return;
    }
    ++m_next_object_id;
    m_object_table.emplace_back(object, entry);
}

void *LcUReadStream::GetObjectA(unsigned id) const
{
    // Null stands both for an id not handed out and for an object that was never built.
    if (id < 100 || id >= m_next_object_id || id - 100 >= m_object_table.size())
        return nullptr;
    return m_object_table[id - 100].first;
}

// Coding of one compressed array: tuple table, index list and its tokens.
#include "compress/ZuglCompressCoder.h"

#include <algorithm>
#include <cstring>

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// Indices reserved up front when reading: a damaged count cannot make the
// reader allocate beyond this before the data arrives.
constexpr int kReadReserve = 100000;
// Values read per step when a table grows with the data.
constexpr int kReadStep = 65536;
// Farthest back reference the tokens can express.
constexpr int kMaxDistance = 4095;

// The encoder gathers equal-kind values here before it writes tokens. eRUN_NONE is paired with
// length 0, so flushing it puts out nothing.
enum RunKind
{
    eRUN_NONE,
    eRUN_NEW,
    eRUN_REPEAT
};

// A token keeps length - 1 in six bits, so a run is cut into chunks of at most 64. A run of 130
// new values becomes 0x3F, 0x3F, 0x01; 130 repeats become 0xBF, 0xBF, 0x81.
void FlushRun(RunKind kind, int length, std::vector<unsigned char> *out)
{
    unsigned char tag = kind == eRUN_NEW ? 0x00 : 0x80;
    while (length > 0) {
        int chunk = length < 64 ? length : 64;
        out->push_back((unsigned char)(tag | (chunk - 1)));
        length -= chunk;
    }
}

// Bytes from memory, for the static decoder.
struct MemorySource
{
    const unsigned char *p;
    const unsigned char *end;
    int Next(unsigned char *b)
    {
        if (p == end)
            return 0;
        *b = *p++;
        return 1;
    }
};

// Bytes from a stream, one Nat8 each.
struct StreamSource
{
    LcUReadStream *stream;
    int Next(unsigned char *b)
    {
        *b = stream->ReadNat8();
        // The byte is stored before the error test, so it means nothing when the result is 0.
        return !stream->IsError();
    }
};

// Decodes n values; 0 on a corrupt or short list. Every token is checked
// before it appends anything, so the list never grows beyond n.
template <typename Source>
int Decode(Source &src, int n, std::vector<int> *out)
{
    out->clear();
    // n must not be negative, or the cast would ask for a huge size. DecodeIndexList tests this
    // first, and m_num never drops below 0.
    out->reserve((size_t)std::min(n, kReadReserve));
    // Next value a new run hands out. Repeats, references, markers and absolute values leave it
    // alone, just as in EncodeIndexList; if the two sides moved it differently, later new runs
    // would decode to shifted values.
    long long counter = 0;
    while ((int)out->size() < n) {
        unsigned char b;
        if (!src.Next(&b))
            return 0;
        int have = (int)out->size();
        int left = n - have;
        if (b < 0x40) {
            int k = (b & 0x3F) + 1;
            if (k > left)
                return 0;
            for (int i = 0; i < k; ++i)
                out->push_back((int)counter++);
        } else if (b < 0x80) {
            int d = b & 0x3F;
            // Distance 0 would name the element being decoded, and a distance above have would
            // reach before the start of the list.
            if (d == 0 || d > have)
                return 0;
            out->push_back((*out)[(size_t)(have - d)]);
        } else if (b < 0xC0) {
            int k = (b & 0x3F) + 1;
            // A repeat needs a value before it, so it cannot open a list.
            if (have == 0 || k > left)
                return 0;
            int last = out->back();
            out->insert(out->end(), (size_t)k, last);
        } else if (b >= 0xD0 && b <= 0xDF) {
            out->push_back(-1 - (b & 0x0F));
        } else if (b >= 0xE0 && b <= 0xEF) {
            unsigned char lo;
            if (!src.Next(&lo))
                return 0;
            // The bytes 0xE1 0x2C give 1 x 256 + 44, a distance of 300.
            int d = (b & 0x0F) * 256 + lo;
            if (d == 0 || d > have)
                return 0;
            out->push_back((*out)[(size_t)(have - d)]);
        } else if (b == 0xF0 || b == 0xF1) {
            int bytes = b == 0xF0 ? 2 : 4;
            unsigned v = 0;
            for (int i = 0; i < bytes; ++i) {
                unsigned char c;
                if (!src.Next(&c))
                    return 0;
                v = (v << 8) | c;
            }
            // The 32-bit form restores negative values too, such as those below -16 that have no
            // marker token.
            out->push_back((int)v);
        } else {
            // First bytes 0xC0 to 0xCF and 0xF2 to 0xFF are not tokens.
            return 0;
        }
    }
    return 1;
}

} // namespace

// Mixes all four words, including the zeros that fill a shorter tuple. The shift folds the high
// half into the low one, which is what remains where size_t has 32 bits. Collisions cost only
// time, since TupleKey compares every word.
std::size_t ZuglCompressCoder::TupleHash::operator()(const TupleKey &k) const
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (std::uint32_t b : k.bits) {
        h ^= b;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    return (std::size_t)h;
}

ZuglCompressCoder::ZuglCompressCoder(LcUWriteStream *stream, int components, int n)
    : m_write(stream), m_components(components), m_num(n < 0 ? 0 : n)
{
    m_index.reserve((size_t)m_num);
}

// The sign of the count carries the quantised flag: -12 means 12 quantised elements. After a
// stream error or a refused count m_num is 0, so the caller has to look at the stream's error to
// tell this from an empty array.
ZuglCompressCoder::ZuglCompressCoder(LcUReadStream *stream, int components)
    : m_read(stream), m_components(components)
{
    int count = stream->ReadInt32();
    if (stream->IsError())
        return;
    // The magnitude of INT_MIN has no int; no array is that large anyway.
    if (count == (int)0x80000000 || (count < 0 ? -count : count) > kMaxElements) {
        Fail();
        return;
    }
    m_quantised = count < 0;
    m_num = count < 0 ? -count : count;
}

ZuglCompressCoder::ZuglCompressCoder(LcUReadStream *stream, int components, int n, int quantised)
    : m_read(stream), m_components(components), m_num(n), m_quantised(quantised)
{
    if (n < 0 || n > kMaxElements)
        Fail();
}

// Keeps an error the stream already has, so the first cause survives. With the count at 0, loops
// over GetNum() do nothing.
void ZuglCompressCoder::Fail()
{
    if (m_read && !m_read->IsError())
        m_read->SetError(LcUStream::ePARSE_ERROR);
    m_num = 0;
}

// ---------------------------------------------------------------------------
// Writing

int ZuglCompressCoder::Enter(const TupleKey &key)
{
    // emplace offers the next free index and leaves an existing entry as it is. Tuples A, B, A
    // therefore get 0, 1, 0, and indices follow the order of first use.
    auto found = m_dict.emplace(key, m_distinct);
    if (found.second)
        ++m_distinct;
    return found.first->second;
}

// Tuples match by bit pattern, not by float comparison: 0.0 and -0.0 are two entries, while NaNs
// with the same bits share one. Use one kind of Add per coder, because the dictionary and the
// distinct count are common to the three tables and the key holds no type.
void ZuglCompressCoder::AddFloat(const float *tuple)
{
    m_type = eTABLE_FLOAT;
    TupleKey key = {{0, 0, 0, 0}};
    std::memcpy(key.bits, tuple, sizeof(float) * (size_t)m_components);
    int before = m_distinct;
    int index = Enter(key);
    if (m_distinct != before)
        m_float_table.insert(m_float_table.end(), tuple, tuple + m_components);
    m_index.push_back(index);
}

void ZuglCompressCoder::AddSigned(const int *tuple)
{
    m_type = eTABLE_SIGNED;
    TupleKey key = {{0, 0, 0, 0}};
    std::memcpy(key.bits, tuple, sizeof(int) * (size_t)m_components);
    int before = m_distinct;
    int index = Enter(key);
    if (m_distinct != before)
        m_signed_table.insert(m_signed_table.end(), tuple, tuple + m_components);
    m_index.push_back(index);
}

void ZuglCompressCoder::AddUnsigned(const unsigned *tuple)
{
    m_type = eTABLE_UNSIGNED;
    TupleKey key = {{0, 0, 0, 0}};
    std::memcpy(key.bits, tuple, sizeof(unsigned) * (size_t)m_components);
    int before = m_distinct;
    int index = Enter(key);
    if (m_distinct != before)
        m_unsigned_table.insert(m_unsigned_table.end(), tuple, tuple + m_components);
    m_index.push_back(index);
}

// Adds neither a dictionary entry nor an index, so equal tuples stay separate. Called once per
// element, it brings m_distinct up to m_num and WriteIndexListIfNeeded then writes nothing.
void ZuglCompressCoder::AppendSigned(const int *tuple)
{
    m_type = eTABLE_SIGNED;
    m_signed_table.insert(m_signed_table.end(), tuple, tuple + m_components);
    ++m_distinct;
}

// An empty array is written as 0 either way, so its quantised flag does not come back on reading.
void ZuglCompressCoder::WriteCount(int quantised)
{
    m_write->WriteInt32(quantised ? -m_num : m_num);
}

void ZuglCompressCoder::WriteFloatTable()
{
    // The count is in floats, not tuples: 5 tuples of 3 components store 15. ReadFloatTable
    // divides it again.
    m_write->WriteInt32((int)m_float_table.size());
    m_write->WriteSingleArray(m_float_table.data(), (long)m_float_table.size());
}

// Widths must be set with SetWidth beforehand. In mode 0 the stream does not carry them, so the
// reader has to pass the same width as commonWidth. Mode 4 writes all four widths even for fewer
// components, and ReadIntTable takes all four.
void ZuglCompressCoder::WriteIntTable(int widthMode)
{
    if (widthMode == 4) {
        for (int c = 0; c < 4; ++c)
            m_write->WriteNat8(m_widths[c]);
    } else if (widthMode == 1) {
        m_write->WriteNat8(m_widths[0]);
    }
    m_write->WriteInt32(m_distinct);
    m_write->BeginBits();
    const unsigned *u = m_unsigned_table.data();
    const int *s = m_signed_table.data();
    bool isSigned = m_type == eTABLE_SIGNED;
    for (int t = 0; t < m_distinct && !m_write->IsError(); ++t) {
        for (int c = 0; c < m_components; ++c) {
            int width = widthMode == 1 ? m_widths[0] : m_widths[c];
            unsigned v = isSigned ? (unsigned)s[t * m_components + c] : u[t * m_components + c];
            // With one bit, any nonzero value becomes a set bit, 2 as well as 1. In a signed table
            // the reader's sign extension turns that bit into -1.
            if (width == 1 && v != 0)
                v = 1;
            m_write->WriteBits(v, width);
        }
    }
    m_write->EndBits();
}

// No flag records whether the list is there: the reader compares the same two counts. Elements A,
// B, C need no list, as their indices are 0, 1, 2; A, B, A has 2 tuples for 3 elements and gets
// one.
void ZuglCompressCoder::WriteIndexListIfNeeded()
{
    if (m_distinct < m_num)
        WriteIndexList();
}

// The list's length is not stored. The reader decodes m_num values, so exactly one index or marker
// must have been added per element.
void ZuglCompressCoder::WriteIndexList()
{
    std::vector<unsigned char> bytes;
    EncodeIndexList(m_index.data(), (int)m_index.size(), &bytes);
    if (m_write->IsAscii() || m_write->IsDebug()) {
        for (unsigned char b : bytes)
            m_write->WriteNat8(b);
    } else {
        // In a plain binary stream an array of bytes is the same bytes as
        // one Nat8 after another.
        m_write->WriteNat8Array(bytes.data(), (long)bytes.size());
    }
}

// Tries repeat, then new value, then back reference, then absolute value; negative values are
// handled apart. The list 0, 1, 2, 2, 2, -1, 1, 7 becomes 0x02 (three new), 0x81 (two repeats),
// 0xD0 (marker), 0x45 (five back), 0xF0 0x00 0x07.
void ZuglCompressCoder::EncodeIndexList(const int *values, int n, std::vector<unsigned char> *out)
{
    out->clear();
    if (n <= 0)
        return;
    // Differs from the first value, so the list never starts with a repeat, which Decode refuses.
    // The wider type keeps the + 1 from overflowing at INT_MAX.
    long long previous = (long long)values[0] + 1;
    long long counter = 0;
    // Last position of every value seen: the nearest earlier equal element
    // without scanning back through the list.
    int largest = 0;
    for (int i = 0; i < n; ++i)
        largest = values[i] > largest ? values[i] : largest;
    // A direct table is used while its size stays in proportion to the list; one huge value
    // switches to the hash map instead of allocating an entry for every number below it.
    bool dense = (long long)largest <= 4ll * n + 1024;
    std::vector<int> lastDense(dense ? (size_t)largest + 1 : 0, -1);
    std::unordered_map<int, int> lastSparse;
    RunKind run = eRUN_NONE;
    int length = 0;
    for (int i = 0; i < n; ++i) {
        int v = values[i];
        if (v < 0) {
            // The pending run comes earlier in the list, so its tokens must go out before this
            // one.
            FlushRun(run, length, out);
            run = eRUN_NONE;
            length = 0;
            if (v >= -16) {
                out->push_back((unsigned char)(0xD0 | (-1 - v)));
            } else {
                // Not a marker the layer makes; kept as its 32-bit pattern.
                unsigned u = (unsigned)v;
                out->insert(out->end(), {0xF1, (unsigned char)(u >> 24), (unsigned char)(u >> 16),
                                         (unsigned char)(u >> 8), (unsigned char)u});
            }
        } else if (v == previous) {
            if (run != eRUN_REPEAT) {
                FlushRun(run, length, out);
                run = eRUN_REPEAT;
                length = 0;
            }
            ++length;
        } else if (v == counter) {
            if (run != eRUN_NEW) {
                FlushRun(run, length, out);
                run = eRUN_NEW;
                length = 0;
            }
            ++length;
            ++counter;
        } else {
            FlushRun(run, length, out);
            run = eRUN_NONE;
            length = 0;
            // The nearest earlier equal value; the first element is never
            // referred to (the distance must be below the position).
            int distance = 0;
            int last = -1;
            if (dense) {
                last = lastDense[(size_t)v];
            } else {
                auto found = lastSparse.find(v);
                last = found == lastSparse.end() ? -1 : found->second;
            }
            if (last >= 0)
                distance = i - last;
            // In 0, 1, 0 the last value lies 2 back at position 2, which points at the first
            // element, so it is written as 0xF0 0x00 0x00.
            if (distance > 0 && distance < i && distance <= kMaxDistance) {
                if (distance <= 63)
                    out->push_back((unsigned char)(0x40 | distance));
                else
                    out->insert(out->end(),
                                {(unsigned char)(0xE0 | (distance >> 8)), (unsigned char)distance});
            } else if (v <= 0xFFFF) {
                out->insert(out->end(), {0xF0, (unsigned char)(v >> 8), (unsigned char)v});
            } else {
                unsigned u = (unsigned)v;
                out->insert(out->end(), {0xF1, (unsigned char)(u >> 24), (unsigned char)(u >> 16),
                                         (unsigned char)(u >> 8), (unsigned char)u});
            }
        }
        previous = v;
        if (v >= 0) {
            if (dense)
                lastDense[(size_t)v] = i;
            else
                lastSparse[v] = i;
        }
    }
    FlushRun(run, length, out);
}

// ---------------------------------------------------------------------------
// Reading

int ZuglCompressCoder::DecodeIndexList(const unsigned char *bytes, std::size_t size, int n,
                                       std::vector<int> *out, std::size_t *used)
{
    MemorySource src{bytes, bytes + size};
    int ok = n >= 0 && Decode(src, n, out);
    // Set on failure too, and then counts the bytes taken up to the point where decoding stopped.
    if (used)
        *used = (std::size_t)(src.p - bytes);
    return ok;
}

int ZuglCompressCoder::ReadIndexList()
{
    if (m_read->IsError())
        return 0;
    StreamSource src{m_read};
    if (!Decode(src, m_num, &m_index)) {
        Fail();
        return 0;
    }
    return 1;
}

// Depends on m_distinct, so the table has to be read first. With maxMarker 0 the marker -1 still
// passes; with maxMarker -1 no negative index does.
int ZuglCompressCoder::CheckIndices(int maxMarker) const
{
    for (int v : m_index)
        if (v >= m_distinct || v < -1 - maxMarker)
            return 0;
    return 1;
}

int ZuglCompressCoder::ReadIndexListIfNeeded(int maxMarker)
{
    if (m_read->IsError())
        return 0;
    if (m_distinct < m_num) {
        if (!ReadIndexList())
            return 0;
        if (!CheckIndices(maxMarker)) {
            Fail();
            return 0;
        }
        return 1;
    }
    m_index.resize((size_t)m_num);
    for (int i = 0; i < m_num; ++i)
        m_index[(size_t)i] = i;
    return 1;
}

int ZuglCompressCoder::ReadFloatTable()
{
    if (m_read->IsError())
        return 0;
    int count = m_read->ReadInt32();
    if (m_read->IsError())
        return 0;
    // The writer's table never holds more tuples than there are elements.
    if (count < 0 || count % m_components != 0 || count / m_components > m_num) {
        Fail();
        return 0;
    }
    m_type = eTABLE_FLOAT;
    m_float_table.clear();
    // The table grows one step at a time, so a false count costs at most one step of memory beyond
    // the data that really arrives.
    for (int done = 0; done < count;) {
        int step = std::min(count - done, kReadStep);
        m_float_table.resize((size_t)(done + step));
        if (!m_read->ReadSingleArray(m_float_table.data() + done, step))
            return 0;
        done += step;
    }
    // Set only once the whole table is in; a failed read leaves the old count.
    m_distinct = count / m_components;
    return 1;
}

int ZuglCompressCoder::ReadIntTable(TableType type, int widthMode, int commonWidth)
{
    if (m_read->IsError())
        return 0;
    if (widthMode == 4) {
        for (int c = 0; c < 4; ++c)
            m_widths[c] = m_read->ReadNat8();
    } else if (widthMode == 1) {
        m_widths[0] = m_read->ReadNat8();
    } else {
        for (int c = 0; c < 4; ++c)
            m_widths[c] = c < m_components ? (unsigned char)commonWidth : 0;
    }
    int distinct = m_read->ReadInt32();
    if (m_read->IsError())
        return 0;
    // In mode 4 the widths past m_components are read but not checked, since no value uses them.
    for (int c = 0; c < (widthMode == 1 ? 1 : m_components); ++c) {
        if (m_widths[c] > 32) {
            Fail();
            return 0;
        }
    }
    if (distinct < 0 || distinct > m_num) {
        Fail();
        return 0;
    }
    // Tuples whose widths are all 0 take no bits, so their number is not
    // bounded by the data that follows. Every such tuple is all zeros, and a
    // table holds each tuple once: more than one is damage.
    int tupleBits = 0;
    for (int c = 0; c < m_components; ++c)
        tupleBits += widthMode == 1 ? m_widths[0] : m_widths[c];
    if (tupleBits == 0 && distinct > 1) {
        Fail();
        return 0;
    }
    m_type = type;
    bool isSigned = type == eTABLE_SIGNED;
    std::vector<int> &s = m_signed_table;
    std::vector<unsigned> &u = m_unsigned_table;
    s.clear();
    u.clear();
    m_read->BeginBits();
    for (int t = 0; t < distinct; ++t) {
        // Stop as soon as the data runs out instead of growing on zeros.
        if ((t & 1023) == 0 && m_read->IsError())
            break;
        for (int c = 0; c < m_components; ++c) {
            int width = widthMode == 1 ? m_widths[0] : m_widths[c];
            unsigned v = m_read->ReadBits(width);
            if (isSigned) {
                int value = (int)v;
                // Extends the sign by hand: at width 5, 29 (binary 11101) has its top bit set and
                // becomes -3. Widths 0 and 32 are left out because they need no extension and
                // their shifts would be undefined.
                if (width > 0 && width < 32 && (v & (1u << (width - 1))))
                    value = (int)(v | ~((1u << width) - 1u));
                s.push_back(value);
            } else {
                u.push_back(v);
            }
        }
    }
    m_read->EndBits();
    if (m_read->IsError())
        return 0;
    m_distinct = distinct;
    return 1;
}

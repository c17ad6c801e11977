// The typed read stream's debug copy: every tokened value of a debug-mode
// stream copied, value by value, into a writer, up to the end of the stream
// or of the current object.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "stream/LcUReadStream.h"
#include "stream/LcUReadStreamInternal.h"
#include "stream/LcUStreamFormatEntry.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"

using namespace LcUReadStreamInternal;

// ---------------------------------------------------------------------------
// Copying tokened data

int LcUReadStream::CopyDebugToEnd(LcUWriteStream *out)
{
    // The tokens are what tell the copy each value's type, so both streams must be in debug mode;
    // a refusal returns 0 before anything is read and without ending this stream.
    if (!out || !m_debug || !out->IsDebug())
        return 0;
    // With 0 the copy runs to the first Sync token, which is consumed but not written to out;
    // object definitions on the way are copied with their contents.
    CopyDebugData(out, 0);
    return End(0);
}

// Each turn reads one token, then the value it announces, and hands that value to the matching
// typed method of out. untilObjectEnd chooses what stops the loop: the Sync token when 0,
// otherwise the end token of the object being read. The stopping token is consumed and not copied,
// so a caller must not look for it again. Returns 1 when neither stream has an error.
int LcUReadStream::CopyDebugData(LcUWriteStream *out, int untilObjectEnd)
{
    // Counts the definitions opened during the copy, so that a nested object's end token is not
    // taken for the outer one. With untilObjectEnd set, a nested definition raises depth to 1, its
    // end token lowers it to 0, and the next end token, met at 0, stops the loop.
    int depth = 0;
    int savedDebug = m_debug;
    while (!IsError() && !out->IsError()) {
        int token = 0;
        if (m_ascii) {
            char word[24];
            if (!ReadWord(word, 23))
                break;
            token = 26;
            for (int i = 0; i < LcUWriteStream::eNUM_TOKENS; ++i)
                if (std::strcmp(word, LcUWriteStream::GetTokenName(i)) == 0)
                    token = i;
        } else {
            std::int32_t id = 0;
            GetBinary(&id, 1);
            if (IsError())
                break;
            token = id;
        }
        // Has to come before the switch, whose default case takes a token it does not list for an
        // array and would read a count from the data.
        if (token < 0 || token >= LcUWriteStream::eNUM_TOKENS) {
            ReportParseError("Debug Token!", std::to_string(token).c_str());
            break;
        }
        if (token == LcUWriteStream::eTOKEN_SYNC && !untilObjectEnd)
            break;
        if (token == LcUWriteStream::eTOKEN_OBJECT_END_DEF && untilObjectEnd && depth == 0)
            break;
        // The token is already consumed, so the value reads below must not expect another one.
        // Cases leave with break, never return, so that the mode is restored before the next token
        // is read.
        m_debug = 0;
        switch (token) {
        case LcUWriteStream::eTOKEN_NAT8:
            out->WriteNat8(ReadNat8());
            break;
        case LcUWriteStream::eTOKEN_INT16:
            out->WriteInt16(ReadInt16());
            break;
        case LcUWriteStream::eTOKEN_NAT16:
            out->WriteNat16(ReadNat16());
            break;
        case LcUWriteStream::eTOKEN_INT32:
            out->WriteInt32(ReadInt32());
            break;
        case LcUWriteStream::eTOKEN_NAT32:
            out->WriteNat32(ReadNat32());
            break;
        case LcUWriteStream::eTOKEN_SINGLE:
            out->WriteSingle(ReadSingle());
            break;
        case LcUWriteStream::eTOKEN_DOUBLE:
            out->WriteDouble(ReadDouble());
            break;
        // The stream holds either a float or a double here, depending on m_double; ReadFloat
        // returns a double for both.
        case LcUWriteStream::eTOKEN_FLOAT: {
            double v = ReadFloat();
            out->WriteFloat(v);
            break;
        }
        case LcUWriteStream::eTOKEN_BOOLEAN:
            out->WriteBoolean(ReadBoolean());
            break;
        case LcUWriteStream::eTOKEN_ENUM:
            out->WriteEnum(ReadEnum());
            break;
        case LcUWriteStream::eTOKEN_BITFIELD:
            out->WriteBitfield(ReadBitfield());
            break;
        case LcUWriteStream::eTOKEN_NAT64:
            out->WriteNat64(ReadNat64());
            break;
        case LcUWriteStream::eTOKEN_STRING: {
            LcUStringBuffer text;
            ReadString(&text);
            // A failed read leaves text null, which must not reach out as if the stream had held a
            // null string.
            if (!IsError())
                out->WriteString(text.GetString());
            break;
        }
        case LcUWriteStream::eTOKEN_OBJECT: {
            int kind = 0;
            unsigned id = 0;
            int entry = -1;
            // ReadObjectHeader copies the entry word in with no length check, so the buffer needs
            // kMaxWord characters and the closing zero. Passing it also lets a text entry unknown
            // to the read format through.
            char name[kMaxWord + 1];
            if (!ReadObjectHeader(&kind, &id, &entry, name))
                break;
            if (out->IsDebug())
                out->WriteToken(LcUWriteStream::eTOKEN_OBJECT);
            if (kind == 2) {
                // Definitions are numbered without gaps across the whole stream, copied ones
                // included, so the id must be the next one due.
                if (id != m_next_object_id) {
                    m_error = eCOPY_SEQUENCE;
                    break;
                }
                ++m_next_object_id;
                // Nothing is built for a copied definition, but it still takes a slot: the table
                // is indexed by id - 100, and later objects would otherwise land in the wrong
                // place.
                m_object_table.emplace_back(nullptr, LcUStreamFormatEntry::eREAD_AS_NONE);
                // The definition gets the next id of out's own counter. In binary the entry number
                // goes on as written, unmapped; in text the entry word goes along, since entry may
                // then be no valid number.
                out->WriteObjectHeader(2, out->m_next_object_id++, entry, name[0] ? name : nullptr);
                ++depth;
            } else {
                // Null objects and references have no body, so they leave depth alone and keep
                // their id as read.
                out->WriteObjectHeader(kind, id, 0, nullptr);
            }
            break;
        }
        case LcUWriteStream::eTOKEN_OBJECT_END_DEF:
            // In text a brace follows the end token of each nested definition. The brace behind
            // the stopping token is left for ParseObjectDef.
            --depth;
            if (m_ascii)
                CheckAscii("}");
            out->EndObjectDef();
            break;
        case LcUWriteStream::eTOKEN_BAD:
        case LcUWriteStream::eTOKEN_SYNC:
            break;
        default:
            CopyDebugArray(out, token);
            break;
        }
        m_debug = savedDebug;
    }
    m_debug = savedDebug;
    return !IsError() && !out->IsError();
}

template <typename T>
void LcUReadStream::ReadGrowing(Kind kind, long count, std::vector<T> *values)
{
    // Counted in elements. A count of 150000 is read as 65536, 65536 and 18928, so a huge count in
    // a short stream allocates at most one chunk beyond the data that arrived.
    const long kChunk = 65536;
    values->clear();
    if (!m_ascii) {
        for (long done = 0; done < count && !IsError();) {
            long n = count - done < kChunk ? count - done : kChunk;
            values->resize((size_t)(done + n));
            GetBinary(values->data() + done, n);
            done += n;
        }
        return;
    }
    // The text form puts brackets around zero or several values, but writes a single value bare.
    if (count != 1)
        CheckAscii("[");
    char word[kMaxWord + 1];
    for (long i = 0; i < count && !IsError(); ++i) {
        if (!ReadWord(word, kMaxWord))
            return;
        T value{};
        if (!ParseValue(kind, word, &value)) {
            // kExpected is indexed by Kind, so the enum and that table must keep the same order.
            ReportParseError(kExpected[kind], word);
            return;
        }
        values->push_back(value);
    }
    if (count != 1 && !IsError())
        CheckAscii("]");
}

// Reads the element count, then the elements into a temporary vector, and writes them as one
// array. The caller has switched m_debug off, as the array's token is already consumed.
void LcUReadStream::CopyDebugArray(LcUWriteStream *out, int token)
{
    int count = 0;
    if (m_ascii) {
        char word[kMaxWord + 1];
        if (!ReadWord(word, kMaxWord))
            return;
        if (!ParseInteger(word, &count, 10)) {
            ReportParseError("LI_U_GLUE_2(LtInt32,!)", word);
            return;
        }
    } else {
        GetBinary(&count, 1);
        if (IsError())
            return;
    }
    // An empty array is copied as one; a negative count is damage.
    if (count < 0) {
        m_error = ePARSE_ERROR;
        return;
    }
    switch (token) {
    case LcUWriteStream::eTOKEN_NAT8_ARRAY: {
        std::vector<unsigned char> v;
        ReadGrowing(eK_NAT8, count, &v);
        // After an error v may hold fewer than count elements, while out is told to take count of
        // them; the same check guards each case below.
        if (!IsError())
            out->WriteNat8Array(v.data(), count);
        break;
    }
    case LcUWriteStream::eTOKEN_INT16_ARRAY: {
        std::vector<short> v;
        ReadGrowing(eK_INT16, count, &v);
        if (!IsError())
            out->WriteInt16Array(v.data(), count);
        break;
    }
    case LcUWriteStream::eTOKEN_NAT16_ARRAY: {
        std::vector<unsigned short> v;
        ReadGrowing(eK_NAT16, count, &v);
        if (!IsError())
            out->WriteNat16Array(v.data(), count);
        break;
    }
    case LcUWriteStream::eTOKEN_INT32_ARRAY: {
        std::vector<int> v;
        ReadGrowing(eK_INT32, count, &v);
        if (!IsError())
            out->WriteInt32Array(v.data(), count);
        break;
    }
    case LcUWriteStream::eTOKEN_NAT32_ARRAY: {
        std::vector<unsigned> v;
        ReadGrowing(eK_NAT32, count, &v);
        if (!IsError())
            out->WriteNat32Array(v.data(), count);
        break;
    }
    case LcUWriteStream::eTOKEN_NAT64_ARRAY: {
        std::vector<std::uint64_t> v;
        ReadGrowing(eK_NAT64, count, &v);
        if (!IsError())
            out->WriteNat64Array(v.data(), count);
        break;
    }
    case LcUWriteStream::eTOKEN_SINGLE_ARRAY: {
        std::vector<float> v;
        ReadGrowing(eK_SINGLE, count, &v);
        if (!IsError())
            out->WriteSingleArray(v.data(), count);
        break;
    }
    case LcUWriteStream::eTOKEN_DOUBLE_ARRAY: {
        std::vector<double> v;
        ReadGrowing(eK_DOUBLE, count, &v);
        if (!IsError())
            out->WriteDoubleArray(v.data(), count);
        break;
    }
    case LcUWriteStream::eTOKEN_FLOAT_ARRAY: {
        std::vector<double> v;
        if (m_double) {
            ReadGrowing(eK_DOUBLE, count, &v);
        } else {
            // Without m_double the elements are stored as floats, so they are read at that width
            // and widened afterwards; reading them as doubles would consume twice the bytes.
            std::vector<float> singles;
            ReadGrowing(eK_SINGLE, count, &singles);
            v.assign(singles.begin(), singles.end());
        }
        if (!IsError())
            out->WriteFloatArray(v.data(), count);
        break;
    }
    default:
        break;
    }
}

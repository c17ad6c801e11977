// ZuglCompressCoder: the working state of coding one compressed array: the
// table of distinct tuples (floats, signed or unsigned integers) in order of
// first use, the index list that says which tuple each element uses, and the
// byte tokens that code that list. Made on the stack for each array.
//
// Index list tokens (first byte):
//   0x00-0x3F  new run of (b & 0x3F) + 1 values of the new-value counter
//   0x40-0x7F  near back reference, distance b & 0x3F
//   0x80-0xBF  repeat run: the last value (b & 0x3F) + 1 times again
//   0xD0-0xDF  marker -1 - (b & 0x0F)
//   0xE0-0xEF  far back reference, distance (b & 0x0F) x 256 + next byte
//   0xF0       16-bit absolute value, most significant byte first
//   0xF1       32-bit absolute value, most significant byte first
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

class LcUWriteStream;
class LcUReadStream;

class ZuglCompressCoder
{
public:
    enum TableType
    {
        eTABLE_NONE = 0,
        eTABLE_FLOAT = 1,
        eTABLE_SIGNED = 2,
        eTABLE_UNSIGNED = 3
    };

    // Starts writing n elements of the given component count (1 to 4).
    ZuglCompressCoder(LcUWriteStream *stream, int components, int n);
    // Starts reading: reads the Int32 element count (negative: quantised).
    // A count whose magnitude is implausible sets the stream's error.
    ZuglCompressCoder(LcUReadStream *stream, int components);
    // Starts reading with a known count (strip indices carry none of their own).
    ZuglCompressCoder(LcUReadStream *stream, int components, int n, int quantised);

    int GetNum() const { return m_num; }
    int IsQuantised() const { return m_quantised; }
    int GetDistinctCount() const { return m_distinct; }
    const std::vector<int> &GetIndexList() const { return m_index; }
    std::vector<int> &EditIndexList() { return m_index; }
    const float *GetFloatTable() const { return m_float_table.data(); }
    const int *GetSignedTable() const { return m_signed_table.data(); }
    const unsigned *GetUnsignedTable() const { return m_unsigned_table.data(); }
    unsigned char GetWidth(int component) const { return m_widths[component]; }
    void SetWidth(int component, unsigned char width) { m_widths[component] = width; }

    // Writing: enter one element's tuple (exact match against earlier tuples
    // of the same table) and append its index.
    void AddFloat(const float *tuple);
    void AddSigned(const int *tuple);
    void AddUnsigned(const unsigned *tuple);
    // Appends the marker -1 - m (m 0 to 15).
    void AddMarker(int m) { m_index.push_back(-1 - m); }
    // Appends a signed tuple to the table without looking it up (strip lengths).
    void AppendSigned(const int *tuple);

    // Writing the parts of an array.
    void WriteCount(int quantised);
    void WriteFloatTable();
    // widthMode 0: no widths in the stream; 1: one common Nat8; 4: four Nat8.
    void WriteIntTable(int widthMode);
    // Written only when the table has fewer tuples than elements.
    void WriteIndexListIfNeeded();
    void WriteIndexList();

    // Reading the parts of an array; each returns 0 and sets the stream's
    // error (16) when the data is damaged.
    int ReadFloatTable();
    int ReadIntTable(TableType type, int widthMode, int commonWidth);
    // Reads the index list when the table is smaller than n, else numbers the
    // elements 0 to n - 1; checks every index against the table (markers
    // from -1 down to -1 - maxMarker allowed).
    int ReadIndexListIfNeeded(int maxMarker);
    // Reads n index values (no table check).
    int ReadIndexList();
    // 1 when every index is a table index or a marker down to -1 - maxMarker.
    int CheckIndices(int maxMarker) const;

    // The byte tokens of a list of values; the list reader below decodes them.
    static void EncodeIndexList(const int *values, int n, std::vector<unsigned char> *out);
    // Decodes exactly n values from bytes; 0 for a corrupt or short list.
    // *used receives the number of bytes taken.
    static int DecodeIndexList(const unsigned char *bytes, std::size_t size, int n, std::vector<int> *out,
                               std::size_t *used);

    // Guards against absurd counts from damaged streams: no array the
    // layer writes holds more elements.
    static constexpr int kMaxElements = 0x7fffffff / 16;

private:
    struct TupleKey
    {
        std::uint32_t bits[4];
        bool operator==(const TupleKey &o) const
        {
            return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2] &&
                   bits[3] == o.bits[3];
        }
    };
    struct TupleHash
    {
        std::size_t operator()(const TupleKey &k) const;
    };
    int Enter(const TupleKey &key);
    void Fail();

    LcUWriteStream *m_write = nullptr;
    LcUReadStream *m_read = nullptr;
    int m_components = 0;
    int m_num = 0;
    int m_quantised = 0;
    std::vector<int> m_index;
    unsigned char m_widths[4] = {0, 0, 0, 0};
    TableType m_type = eTABLE_NONE;
    std::vector<float> m_float_table;
    std::vector<int> m_signed_table;
    std::vector<unsigned> m_unsigned_table;
    int m_distinct = 0;
    std::unordered_map<TupleKey, int, TupleHash> m_dict;
};

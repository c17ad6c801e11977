// LcUStream: what the write and read streams share: the configuration (text
// or binary, double or single floats, debug tokens, wide string encoding),
// the object format, the active filters and how the chain sink-filters is set
// up and torn down, user data slots, the sticky error state, and the
// configuration line that opens every self-describing stream.
#pragma once

#include <vector>

#include "string/LcUString.h"

class LcUStreamSink;
class LcUStreamFilter;
class LcUStreamFormat;

class LcUStream
{
public:
    enum ErrorId : int
    {
        eNO_ERROR = 0,
        eNO_FORMAT = 1, // an object operation needs a format
        eNO_ENTRY = 2,  // no such entry, or the entry has no method
        eWRITE_BEGIN_FAILED = 3,
        eWRITE_LOCK_FAILED = 4,
        eWRITE_PROCESS_FAILED = 5,
        eWRITE_FLUSH_FAILED = 6,
        eWRITE_END_FAILED = 7,
        eREAD_BEGIN_FAILED = 8,
        eREAD_LOCK_FAILED = 9,
        eREAD_PROCESS_FAILED = 10,
        eREAD_END_FAILED = 11,
        eNOT_ALIGNED = 12, // a binary block not on an 8-byte boundary
        eUNUSED_13 = 13,
        eUNKNOWN_CONFIG = 14, // unknown filter or (strict) format
        eMALFORMED_DATA = 15, // non-zero alignment padding
        ePARSE_ERROR = 16,
        eBAD_EXTENSION = 17, // malformed extension record
        eEND_OF_DATA = 18,
        eEXTENSION_CONFLICT = 19,
        eUNREADABLE_ENTRY = 20,
        eCREATE_FAILED = 21,
        eREAD_METHOD_FAILED = 22,
        eWRITE_METHOD_FAILED = 23,
        eWRONG_ENTRY = 24,
        eCOPY_SEQUENCE = 25
    };

    enum WideStringEncoding
    {
        eUTF8 = 0,
        eMULTI = 1 // the system's multibyte code page
    };

    enum
    {
        eNUM_USER_DATA = 8
    };

    explicit LcUStream(LcUStreamSink *sink);
    LcUStream(const LcUStream &other) = default;
    LcUStream &operator=(const LcUStream &other) = default;
    ~LcUStream();

    // Component "LcUStream".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    // The lowest free user data slot 0..7, now taken; -1 when all are taken.
    static int RegisterUserData();
    static void UnregisterUserData(int index);

    LcUStreamSink *GetSink() const { return m_sink; }
    void SetSink(LcUStreamSink *sink) { m_sink = sink; }

    void SetFormat(const LcUStreamFormat *format);
    const LcUStreamFormat *GetFormat() const { return m_format; }
    const char *GetFormatName() const { return m_format_name; }
    void SetFormatName(const char *name) { m_format_name = name; }
    int GetFormatVersion() const { return m_format_version; }
    void SetFormatVersion(int version) { m_format_version = version; }

    void SetAscii(int ascii) { m_ascii = ascii ? 1 : 0; }
    int IsAscii() const { return m_ascii; }
    void SetDouble(int isDouble) { m_double = isDouble ? 1 : 0; }
    int IsDouble() const { return m_double; }
    void SetDebug(int debug) { m_debug = debug ? 1 : 0; }
    int IsDebug() const { return m_debug; }
    void SetWideStringEncoding(WideStringEncoding encoding) { m_wide_string_encoding = encoding; }
    WideStringEncoding GetWideStringEncoding() const { return m_wide_string_encoding; }

    void AddActiveFilter(LcUStreamFilter *filter) { m_active_filters.push_back(filter); }
    void PopActiveFilter();
    void SetActiveFilter(int index, LcUStreamFilter *filter);
    void ClearActiveFilters() { m_active_filters.clear(); }
    int GetNumActiveFilters() const { return (int)m_active_filters.size(); }
    LcUStreamFilter *GetActiveFilter(int index) const;

    void SetUserData(int index, void *data);
    void *GetUserData(int index) const;

    ErrorId GetError() const { return m_error; }
    void SetError(ErrorId error) { m_error = error; }
    int IsError() const { return m_error != eNO_ERROR; }

    // The configuration line, "#LcUStream-V1.1 ..." ending in a line feed.
    LcUString GetConfig() const;
    // Copies the configuration: not the sink, the error or the chain head.
    void CopyConfig(const LcUStream &other);

    // Posts a message of the stream component at severity eDEBUG (or the
    // given severity) with the error id as id and data as data pointer.
    static void PostError(int severity, ErrorId id, const void *data, const char *format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 4, 5)))
#endif
        ;

protected:
    // Sets up the chain: Begin on every active filter and, when withSink is
    // set, on the sink; then links them. 0 on failure (nothing is linked).
    int InitChain(int writing, int withSink);
    // Unlinks the chain, then ends every filter and, when withSink is set,
    // the sink. 0 when an end failed.
    int ClearChain(int writing, int withSink);

    // Records an error and posts its message (severity eDEBUG unless given).
    void Fail(ErrorId id, const void *data, const char *message);

    LcUStreamSink *m_sink;
    ErrorId m_error = eNO_ERROR;
    const LcUStreamFormat *m_format = nullptr;
    const char *m_format_name = nullptr;
    int m_format_version = 0;
    std::vector<LcUStreamFilter *> m_active_filters;
    int m_ascii = 0;
    int m_double = 1;
    int m_debug = 0;
    WideStringEncoding m_wide_string_encoding = eUTF8;
    void *m_user_data[eNUM_USER_DATA] = {};
    LcUStreamSink *m_chain_head = nullptr;
};

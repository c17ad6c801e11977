#pragma once
// LcOaData: the value of a property. One value of one of eight kinds (a
// number, a length, an angle, an integer, a yes/no value, a text, a moment in
// time or a name), or no value.
//
// A value owns its text and holds one reference on its name. It has a stream
// form (which changed at version 5: names and times were texts before), a
// one-line text form for the settings store, an XML form, a display form
// that follows the user's unit settings, a parser for what users type, and
// equality and ordering rules that the find and sort code rely on.
//
// Every number that goes into a stored text or XML uses the C conventions (a
// full stop as decimal point) whatever the thread's locale; only PrettyPrint
// follows the user's locale.

#include "registry/LcUSysRegistry.h"

class LcOaGlobalProps;
class LcOaName;
class LcUReadStream;
class LcUWideStringBuffer;
class LcUWriteStream;
class LcUXMLStream;

class LcOaData
{
public:
    enum Type
    {
        eTYPE_NONE = 0,
        eTYPE_FLOAT = 1,
        eTYPE_INT32 = 2,
        eTYPE_BOOLEAN = 3,
        eTYPE_WIDE_STRING = 4,
        eTYPE_TIME = 5,
        eTYPE_LINEAR_FLOAT = 6,
        eTYPE_ANGULAR_FLOAT = 7,
        eTYPE_NAME = 8,
        eNUM_TYPES = 9
    };

    // Component "LcOaData": starts the strings and LcOaName.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    LcOaData();
    LcOaData(const LcOaData &other);
    LcOaData &operator=(const LcOaData &other);
    ~LcOaData();

    Type GetType() const { return m_type; }
    int IsNone() const { return m_type == eTYPE_NONE; }
    int IsAnyFloat() const
    {
        return m_type == eTYPE_FLOAT || m_type == eTYPE_LINEAR_FLOAT || m_type == eTYPE_ANGULAR_FLOAT;
    }
    int IsFloat() const { return m_type == eTYPE_FLOAT; }
    int IsLinearFloat() const { return m_type == eTYPE_LINEAR_FLOAT; }
    int IsAngularFloat() const { return m_type == eTYPE_ANGULAR_FLOAT; }
    int IsInt32() const { return m_type == eTYPE_INT32; }
    int IsBoolean() const { return m_type == eTYPE_BOOLEAN; }
    int IsWideString() const { return m_type == eTYPE_WIDE_STRING; }
    int IsTime() const { return m_type == eTYPE_TIME; }
    int IsName() const { return m_type == eTYPE_NAME; }

    // Raw access: no check of the kind.
    double GetFloat() const { return m_value.m_float; }
    double GetLinearFloat() const { return m_value.m_float; }
    double GetAngularFloat() const { return m_value.m_float; }
    double GetAnyFloat() const { return m_value.m_float; }
    int GetInt32() const { return m_value.m_int32; }
    int GetBoolean() const { return m_value.m_int32; }
    const unsigned short *GetWideString() const { return m_value.m_string; }
    long GetTime() const { return m_value.m_time; }
    LcOaName *GetName() const { return m_value.m_name; }
    double &EditAnyFloat() { return m_value.m_float; }
    int &EditInt32() { return m_value.m_int32; }
    int &EditBoolean() { return m_value.m_int32; }
    unsigned short *&EditWideString() { return m_value.m_string; }
    long &EditTime() { return m_value.m_time; }
    LcOaName *&EditName() { return m_value.m_name; }

    // Checked access: the value for a matching kind, else 0 or null. The
    // float forms answer the number of any float kind.
    double GetSafeFloat() const { return IsAnyFloat() ? m_value.m_float : 0.0; }
    double GetSafeLinearFloat() const { return GetSafeFloat(); }
    double GetSafeAngularFloat() const { return GetSafeFloat(); }
    double GetSafeAnyFloat() const { return GetSafeFloat(); }
    int GetSafeInt32() const { return IsInt32() ? m_value.m_int32 : 0; }
    int GetSafeBoolean() const { return IsBoolean() ? m_value.m_int32 : 0; }
    long GetSafeTime() const { return IsTime() ? m_value.m_time : 0; }
    const unsigned short *GetSafeWideString() const { return IsWideString() ? m_value.m_string : nullptr; }
    LcOaName *GetSafeName() const { return IsName() ? m_value.m_name : nullptr; }

    void SetNone();
    void SetFloat(double value);
    void SetLinearFloat(double value);
    void SetAngularFloat(double value);
    void SetInt32(int value);
    void SetBoolean(int value);
    void SetTime(long value);
    // Copies the text; setting the text the value already holds does nothing.
    void SetWideString(const unsigned short *value);
    // Takes a reference; setting the name already held does nothing.
    void SetName(LcOaName *name);

    // Stream form, by the stream's write or read version.
    void Write(LcUWriteStream *stream) const;
    void Read(LcUReadStream *stream);

    // One-line text form: a kind digit and the value. Read clears the value
    // first; a text that does not parse gives no value.
    void Write(LcUWideStringBuffer *out) const;
    void Read(const unsigned short *text);

    // The text form in the settings store. WriteRegistry answers the store's
    // result; an absent or empty entry reads as a copy of the default.
    int WriteRegistry(const char *section, const char *valueName, LcUSysRegistry::Mode mode) const;
    void ReadRegistry(const char *section, const char *valueName, const LcOaData &defaultValue,
                      LcUSysRegistry::Mode mode);
    void ReadRegistry(const char *section, const char *valueName, LcUSysRegistry::Mode mode);

    // XML form: element "data" with the kind's type word in attribute "type"
    // and the value as the element's text. Names read from XML are interned
    // in the name dictionary attached to the stream.
    void SerialiseXML(LcUXMLStream *stream);
    static const unsigned short *elementName();
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *value);

    // Parses what a user typed as a value of kind `type`; 1 on success.
    int FromString(const unsigned short *text, Type type);
    // The display text under the given unit settings; always 1.
    int PrettyPrint(LcUWideStringBuffer *out, const LcOaGlobalProps &props, int flag) const;

    bool operator==(const LcOaData &other) const;
    bool operator!=(const LcOaData &other) const { return !(*this == other); }
    // Equal kinds, or both float kinds.
    int StorageTypeEquals(const LcOaData &other) const;
    // Equal, or both float kinds holding equal numbers.
    int StorageValueEquals(const LcOaData &other) const;
    // Negative, 0 or positive: the order in which find results and property
    // lists are sorted.
    int Collate(const LcOaData &other) const;

    // The date text "%d/%02d/%02d %02d:%02d:%02d GMT" of a time in UTC, with
    // the month counted from 0, and back; ParseDateText answers 1 when all
    // six fields were read.
    static void FormatDateText(long time, LcUWideStringBuffer *out);
    static int ParseDateText(const unsigned short *text, long *time);

private:
    void Release();
    void CopyFrom(const LcOaData &other);

    Type m_type;
    union Value
    {
        double m_float;
        int m_int32;
        long m_time;
        unsigned short *m_string;
        LcOaName *m_name;
    } m_value;
};

// LcOaName: a counted pair of an internal name (an 8-bit key that programs
// compare and store) and a user name (the wide text users see). When the
// string resources have a localised text for the internal name, that text is
// the user name, so standard names show in the reader's language.
//
// A name is stored in document streams as class "LcOaRefMultiString": every
// reference goes through the stream's object write, so each name object is
// stored once per stream.
#pragma once

#include <cstddef>
#include <cstdio>

#include "string/LcUString.h"
#include "string/LcUWideString.h"

class LcUWriteStream;
class LcUReadStream;
class LcUStringBuffer;
class LcUWideStringBuffer;
class LcUResourceParser;
class LcOaNameDict;

class LcOaName
{
public:
    enum StandardNameEnum
    {
        eSCENE_BASE_USER_NAME = 0,
        eSCENE_BASE_CLASS_USER_NAME = 1,
        eSCENE_BASE_CLASS_NAME = 2,
        eNODE = 3,
        eMATERIAL = 4,
        eTRANSFORM = 5,
        eURL_ATTRIBUTE = 6,
        eTEXT_ATTRIBUTE_TEXT = 7,
        ePARTITION_FILENAME = 8,
        eUNIT = 9,
        eURL_CATEGORY_HYPERLINK = 10,
        eURL_CATEGORY_TAG = 11,
        eURL_CATEGORY_USER_DEFINED = 12,
        eNODE_HIDDEN = 13,
        eNODE_REQUIRED = 14,
        ePARTITION_SOURCE_FILENAME = 15,
        eNODE_LAYER = 16,
        eNODE_MATERIAL = 17,
        eNODE_SOURCE_FILE = 18,
        eNODE_ICON = 19,
        eNUM_STANDARD_NAMES = 20
    };

    LcOaName();
    LcOaName(const unsigned short *userName, const char *internalName);
    LcOaName(const char *internalName, const unsigned short *userName);
    ~LcOaName();

    // Sets the internal name; the user name becomes its localised text, or
    // the internal name widened when there is no user name.
    void Init(const char *internalName);
    void SetName(const char *internalName) { Init(internalName); }
    // Ignored when the internal name has a localised text.
    void SetUserName(const unsigned short *userName);
    const unsigned short *GetUserNameA() const { return m_user_name.GetString(); }
    const char *GetInternalName() const { return m_internal_name.GetString(); }

    void Ref() { ++m_ref_count; }
    // Destroys the name when the count is 1 or 0.
    void Unref();
    void UnrefNoDelete()
    {
        if (m_ref_count > 0)
            --m_ref_count;
    }
    int GetCount() const { return m_ref_count; }

    // Same object, or equal internal names and equal user names.
    bool operator==(const LcOaName &other) const;
    bool operator!=(const LcOaName &other) const { return !(*this == other); }
    // The dictionaries' hash: 5h + unit over the user name, then 5h + signed
    // byte over the internal name, unsigned 32-bit.
    unsigned Hash() const;

    // Stream form.
    void Write(LcUWriteStream *stream) const { Write(stream, this); }
    static void Write(LcUWriteStream *stream, const LcOaName *name);
    // The name read (no reference of the caller's), or null for a null
    // reference, an error, or an object of another class (error 24).
    static LcOaName *Read(LcUReadStream *stream);
    static int WriteStub(LcUWriteStream *stream, int classId, const void *object);
    static int ReadStub(LcUReadStream *stream, int classId, void *object);
    static void *CreateStub(LcUReadStream *stream, int classId);
    // The class identifier of "LcOaRefMultiString" while started, else 0.
    static int GetClassId();

    // Localisation through the string resources.
    static int AddOverride(const unsigned short *text, const char *source);
    static int AddOverride(FILE *file, const char *source, LcUResourceParser *parser);
    static void AddOverride(const char *key, const unsigned short *text);
    static int GetOverride(const char *key, LcUWideStringBuffer *out);
    static const unsigned short *GetOverride(const char *key, const unsigned short *fallback);

    // Standard names.
    static const char *StandardInternalName(StandardNameEnum which);
    static void StandardUserName(StandardNameEnum which, LcUWideStringBuffer *out);
    static LcOaName *StandardName(StandardNameEnum which, LcOaNameDict *dict);

    // "prefix:value", and back.
    static void MakeEnumName(const char *prefix, int value, LcUStringBuffer *out);
    static int DecodeEnumName(const char *name, int *value, LcUStringBuffer *prefix);

    // Component "LcOaName": registers the class "LcOaRefMultiString".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block, std::size_t size);

private:
    LcOaName(const LcOaName &) = delete;
    LcOaName &operator=(const LcOaName &) = delete;
    friend class LcOaNameDict;

    int m_ref_count = 0;
    LcUWideString m_user_name;
    LcUString m_internal_name;
};

#pragma once
// LcUXMLStream: the interface through which a value describes itself to an
// XML document, for writing and reading alike.
//
// A type's SerialiseXML(LcUXMLStream*) opens its element (BeginElement for an
// element that holds child elements, BeginValueElement for one that holds
// named values), binds the addresses of its values, adds child elements
// through callbacks and closes the element with EndElement. A writer writes
// what is bound; a reader matches the document's elements and values by name
// and stores what it finds at the bound addresses. The reader and the writer
// themselves live outside this library.
//
// Order of a description: at most one AddValueAdapter per value object, then
// the Begin…, the bindings and child elements, then EndElement. A reader
// calls each adapter's Apply once the values bound into it have been read; the
// stream deletes the adapters it was given.
//
// The class also fixes the versions of the exchange format and the schema of
// each: base location + "tk-exchange-4.0" (versions 50 and 51) or
// "tk-exchange-4.0.1" (52 and later) + ".xsd". The base location is a
// process-wide setting (SetSchemaBase).

#include <cstdint>

#include "xml/LcUTKFileVersion.h"

class LcUString;
class LcUWideString;
class LcUWideStringBuffer;
class LcUXMLValueAdapter;

class LcUXMLStream
{
public:
    // Slots of user data through which callbacks find the contexts of the
    // code that drives the stream.
    enum SlotData
    {
        eSLOT_STATE = 0,        // the review state
        eSLOT_PHOTOGRAPHER = 1, // the view photographer
        eSLOT_NAME_DICT = 2,    // the scene model's name dictionary
        eSLOT_USER = 3,         // free
        eSLOT_PROGRESS = 4,     // a progress object
        eNUM_SLOTS = 5
    };

    // A callback describing a child element or converting a value: (stream,
    // element or value name, the data pointer given with it).
    typedef void (*Callback)(LcUXMLStream *stream, const unsigned short *name, void *data);

    // Component "LcUXMLStream": starts LcUError and LcUString.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    LcUXMLStream();
    LcUXMLStream(const LcUXMLStream &other);
    LcUXMLStream &operator=(const LcUXMLStream &other);
    virtual ~LcUXMLStream();

    // 1 while writing, 0 while reading.
    virtual int IsWriting() = 0;
    // 1 once the stream has failed; it then ignores every further call.
    virtual int IsError() = 0;
    // The reason of the first failure, 0 when none (the implementation's ids).
    virtual int GetErrorId() = 0;
    // The depth of open elements (0 outside every element).
    virtual int GetDepth() = 0;

    virtual void BeginElement(const unsigned short *name) = 0;
    virtual void BeginValueElement(const unsigned short *name) = 0;
    virtual void EndElement() = 0;

    // A named value that the callback binds (for example an enumeration
    // converted to and from a text held by the callback).
    virtual void ValueCallback(const unsigned short *name, Callback callback, void *data) = 0;
    virtual void ValueWideStringBuffer(const unsigned short *name, LcUWideStringBuffer *value) = 0;
    virtual void ValueWideString(const unsigned short *name, LcUWideString *value) = 0;
    // A named unsigned 32-bit number.
    virtual void ValueNat32(const unsigned short *name, unsigned *value) = 0;
    virtual void ValueString(const unsigned short *name, LcUString *value) = 0;
    virtual void ValueNat64(const unsigned short *name, std::uint64_t *value) = 0;
    virtual void ValueInt32(const unsigned short *name, int *value) = 0;
    virtual void ValueDouble(const unsigned short *name, double *value) = 0;

    // A child element named `name`, described by the callback (which opens
    // the element of that name itself).
    virtual void ChildElement(const unsigned short *name, Callback callback, void *data) = 0;
    // Child elements of any name: a reader calls the callback for each child
    // element with its name; a writer calls it once with a null name.
    virtual void ChildElements(Callback callback, void *data) = 0;

    virtual void ContentWideStringBuffer(LcUWideStringBuffer *value) = 0;
    virtual void ContentWideString(LcUWideString *value) = 0;
    // The text content as an 8-bit text.
    virtual void ContentString(LcUString *value) = 0;
    virtual void ContentDouble(double *value) = 0;

    // Hands the stream an adapter; the stream owns it from now on.
    virtual void AddValueAdapter(LcUXMLValueAdapter *adapter) = 0;

    LcUTKFileVersion::FileVersion GetVersion() const { return m_version; }

    static LcUTKFileVersion::FileVersion GetCurrentVersion() { return LcUTKFileVersion::eCURRENT; }
    static LcUTKFileVersion::FileVersion GetEarliestVersion() { return LcUTKFileVersion::eEARLIEST_XML; }

    // out = base + schema name + ".xsd" and 1; for versions before the
    // earliest, out empty and 0.
    static int GetVersionSchema(LcUTKFileVersion::FileVersion version, LcUWideStringBuffer *out);
    // The version whose schema location `schema` names, -1 when none does.
    static LcUTKFileVersion::FileVersion GetSchemaVersion(const unsigned short *schema);

    // The base location of the schemas (default "http://schemas.tarnwick.example/xml/").
    // A null text restores the default; a text of kMaxSchemaBase units or more is
    // refused (0) and the base is kept.
    static constexpr int kMaxSchemaBase = 1024;
    static int SetSchemaBase(const unsigned short *base);
    static void GetSchemaBase(LcUWideStringBuffer *out);

    // An index outside the slots is ignored by SetUserData and gives null
    // from GetUserData.
    void SetUserData(SlotData slot, void *data);
    void *GetUserData(SlotData slot) const;

protected:
    void SetVersion(LcUTKFileVersion::FileVersion version) { m_version = version; }

private:
    LcUTKFileVersion::FileVersion m_version;
    void *m_user_data[eNUM_SLOTS];
};

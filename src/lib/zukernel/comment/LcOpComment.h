// LcOpComment: a short text a reviewer attaches to a review object, with
// who wrote it and when, the 64-bit identifier the review hands out, and a
// review status. LcOpCommentList is the owning list every commented object
// holds.
//
// The time is kept in 64 bits, seconds since 1970 UTC; only the oldest
// binary form stores 32 bits, and a time beyond them is clamped there.
// The XML form is the element "comment" with the attributes "id" and (from
// exchange version 52) "status", and the children "user", "body" and
// "date"; the same calls write or read it, as the stream's direction says.
#pragma once

#include <cstdint>

#include "string/LcUWideString.h"

class LcUComponent;
class LcUReadStream;
class LcUWideStringBuffer;
class LcUWriteStream;
class LcUXMLStream;

class LcOpComment
{
public:
    // Stored as read: documents may hold values without a name.
    enum EStatus : int
    {
        eSTATUS_NEW = 0,
        eSTATUS_ACTIVE = 1,
        eSTATUS_APPROVED = 2,
        eSTATUS_RESOLVED = 3
    };

    // Body empty, the logged-on user, the current time, status "new".
    explicit LcOpComment(std::uint64_t id);
    LcOpComment(const LcOpComment &other) = default;
    LcOpComment &operator=(const LcOpComment &other) = default;
    ~LcOpComment() = default;

    void GetBody(LcUWideStringBuffer *out) const;
    void GetUser(LcUWideStringBuffer *out) const;
    const unsigned short *GetBody() const { return m_body.GetString(); }
    const unsigned short *GetUser() const { return m_user.GetString(); }
    void SetBody(const unsigned short *text) { m_body = text; }
    void SetUser(const unsigned short *text) { m_user = text; }
    long GetTime() const { return m_time; }
    void SetTime(long time) { m_time = time; }
    std::uint64_t GetId() const { return m_id; }
    void SetId(std::uint64_t id) { m_id = id; }
    EStatus GetStatus() const { return m_status; }
    void SetStatus(EStatus status) { m_status = status; }

    // Body, user, time, id and status all equal (texts exactly).
    int operator==(const LcOpComment &other) const;
    int operator!=(const LcOpComment &other) const { return !(*this == other); }

    // User, body, time (Nat32 below format version 5, else Time), the id
    // from version 47 and the status from version 52.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

    // The element "comment": its attributes, then its contents.
    void SerialiseXML(LcUXMLStream *stream);
    // "id", and "status" by name from exchange version 52 on.
    void SerialiseAttributesXML(LcUXMLStream *stream);
    // The children "user", "body" and "date".
    void SerialiseContentsXML(LcUXMLStream *stream);
    static void userCallback(LcUXMLStream *stream, const unsigned short *name, void *comment);
    static void bodyCallback(LcUXMLStream *stream, const unsigned short *name, void *comment);
    static void dateCallback(LcUXMLStream *stream, const unsigned short *name, void *comment);
    // The status by name. A value without a name is not written and a name
    // that is not known reads as "new"; both post a warning.
    static void statusCallback(LcUXMLStream *stream, const unsigned short *name, void *comment);

    // Counted component "LcOpComment", under which the warnings of the XML
    // form are posted.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static const LcUComponent *GetComponent();

private:
    LcUWideString m_body;
    LcUWideString m_user;
    long m_time = 0;
    std::uint64_t m_id = 0;
    EStatus m_status = eSTATUS_NEW;
};

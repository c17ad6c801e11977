// LcOpComment: a short text a reviewer attaches to a review object, with
// who wrote it and when, the 64-bit identifier the review hands out, and a
// review status. LcOpCommentList is the owning list every commented object
// holds.
#pragma once

#include <cstdint>

#include "string/LcUWideString.h"

class LcUReadStream;
class LcUWideStringBuffer;
class LcUWriteStream;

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

private:
    LcUWideString m_body;
    LcUWideString m_user;
    long m_time = 0;
    std::uint64_t m_id = 0;
    EStatus m_status = eSTATUS_NEW;
};

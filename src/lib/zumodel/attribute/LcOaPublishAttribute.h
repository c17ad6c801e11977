// LcOaPublishAttribute: how a document was published: title, subject,
// author, publisher, dates, copyright, audience, comments and keywords, and
// the protections its author chose. A published document that may not be
// saved again cannot be written.
#pragma once

#include "attribute/LcOaPassiveAttribute.h"
#include "string/LcUWideString.h"

class LcOaPublishAttribute : public LcOaPassiveAttribute
{
public:
    enum Flag : unsigned
    {
        ePASSWORD_PROTECTED = 1,
        // Made in memory and not yet written; never stored.
        eNOT_WRITTEN = 4,
        eHAS_EXPIRY_DATE = 16,
        // Saved again after publishing.
        eEDITED = 32,
        eCAN_RESAVE = 64
    };

    LcOaPublishAttribute();
    ~LcOaPublishAttribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The attribute part, the stored flags (bit field), title, subject,
    // author, publisher, publish and expiry dates, copyright, published
    // for, comments and keywords. The password is never written. Writing a
    // document read back that may not be saved again fails with a parse
    // error on the stream.
    void WriteContents(LcUWriteStream *stream) const override;
    // The password is emptied; the protection flag read stays.
    void ReadContents(LcUReadStream *stream) override;
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;
    // The texts that are not empty, the publish date, the expiry date when
    // there is one, the protections, and whether it was edited when it may
    // be saved again.
    void GetProperties(LcOaPropertyVector *out, LcOaNameDict *names, WhichProps which) const override;

    const LcUWideString &GetTitle() const { return m_title; }
    const LcUWideString &GetSubject() const { return m_subject; }
    const LcUWideString &GetAuthor() const { return m_author; }
    const LcUWideString &GetPublisher() const { return m_publisher; }
    const LcUWideString &GetCopyright() const { return m_copyright; }
    const LcUWideString &GetPublishedFor() const { return m_published_for; }
    const LcUWideString &GetComments() const { return m_comments; }
    const LcUWideString &GetKeywords() const { return m_keywords; }
    const LcUWideString &GetPassword() const { return m_password; }
    long GetPublishDate() const { return m_publish_date; }
    long GetExpiryDate() const { return m_expiry_date; }
    unsigned GetFlags() const { return m_publish_flags; }

    void SetTitle(const LcUWideString &text) { m_title = text; }
    void SetSubject(const LcUWideString &text) { m_subject = text; }
    void SetAuthor(const LcUWideString &text) { m_author = text; }
    void SetPublisher(const LcUWideString &text) { m_publisher = text; }
    void SetCopyright(const LcUWideString &text) { m_copyright = text; }
    void SetPublishedFor(const LcUWideString &text) { m_published_for = text; }
    void SetComments(const LcUWideString &text) { m_comments = text; }
    void SetKeywords(const LcUWideString &text) { m_keywords = text; }
    void SetPublishDate(long date) { m_publish_date = date; }
    void SetExpiryDate(long date);
    void RemoveExpiryDate();
    void SetPassword(const LcUWideString &password);
    void RemovePassword();
    void SetFlags(unsigned flags) { m_publish_flags = flags; }
    void AddFlag(Flag flag) { m_publish_flags |= flag; }
    void RemoveFlag(Flag flag) { m_publish_flags &= ~unsigned(flag); }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    // Copies every value, the password included.
    void CopyValuesTo(LcOaPublishAttribute *target) const;

private:
    unsigned m_publish_flags = eNOT_WRITTEN;
    LcUWideString m_title;
    LcUWideString m_subject;
    LcUWideString m_author;
    LcUWideString m_publisher;
    long m_publish_date = 0;
    long m_expiry_date = 0;
    LcUWideString m_copyright;
    LcUWideString m_published_for;
    LcUWideString m_comments;
    LcUWideString m_keywords;
    LcUWideString m_password;
};

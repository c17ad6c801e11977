// tkOaPublishAttribute: the publishing data of a published document for
// scripts: its texts, its password (set or removed, never read back: a read
// gives one "*" per character), its expiry and publish dates and its flag
// word. The object factory makes a standalone one; the control hands the
// kernel's to the host, read-only, when a published document asks for its
// password.
#pragma once

#include "ItkOaPublishAttribute.h"
#include "attribute/LcOaPublishAttribute.h"
#include "attribute/tkOaValueAttributes.h"

class tkOaPublishAttribute
    : public tkOaAttributeKind<tkOaPublishAttribute, ItkOaPublishAttribute, LcOaPublishAttribute, false>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaPublishAttribute";
    static const LcAuMemberTable &Table() { return kItkOaPublishAttributeTable; }

    // A standalone reference holding one count on a new publish attribute
    // (flags: new, texts empty, dates 0); null when it cannot be made.
    static LcOcomAttributeRef *NewStandalone();
    // A standalone reference holding one count on `attribute`.
    static LcOcomAttributeRef *Holding(LcOaPublishAttribute *attribute);

    HRESULT put_Password(BSTR value) override;
    HRESULT get_Password(BSTR *result) override;
    HRESULT put_Title(BSTR value) override { return PutText(&LcOaPublishAttribute::SetTitle, value); }
    HRESULT get_Title(BSTR *result) override { return GetText(&LcOaPublishAttribute::GetTitle, result); }
    HRESULT put_Subject(BSTR value) override { return PutText(&LcOaPublishAttribute::SetSubject, value); }
    HRESULT get_Subject(BSTR *result) override { return GetText(&LcOaPublishAttribute::GetSubject, result); }
    HRESULT put_Author(BSTR value) override { return PutText(&LcOaPublishAttribute::SetAuthor, value); }
    HRESULT get_Author(BSTR *result) override { return GetText(&LcOaPublishAttribute::GetAuthor, result); }
    HRESULT put_Publisher(BSTR value) override { return PutText(&LcOaPublishAttribute::SetPublisher, value); }
    HRESULT get_Publisher(BSTR *result) override
    {
        return GetText(&LcOaPublishAttribute::GetPublisher, result);
    }
    HRESULT put_Copyright(BSTR value) override { return PutText(&LcOaPublishAttribute::SetCopyright, value); }
    HRESULT get_Copyright(BSTR *result) override
    {
        return GetText(&LcOaPublishAttribute::GetCopyright, result);
    }
    HRESULT put_PublishedFor(BSTR value) override
    {
        return PutText(&LcOaPublishAttribute::SetPublishedFor, value);
    }
    HRESULT get_PublishedFor(BSTR *result) override
    {
        return GetText(&LcOaPublishAttribute::GetPublishedFor, result);
    }
    HRESULT put_Comments(BSTR value) override { return PutText(&LcOaPublishAttribute::SetComments, value); }
    HRESULT get_Comments(BSTR *result) override
    {
        return GetText(&LcOaPublishAttribute::GetComments, result);
    }
    HRESULT put_Keywords(BSTR value) override { return PutText(&LcOaPublishAttribute::SetKeywords, value); }
    HRESULT get_Keywords(BSTR *result) override
    {
        return GetText(&LcOaPublishAttribute::GetKeywords, result);
    }
    // VT_EMPTY or VT_NULL remove the expiry date; any other value must be
    // a date (508 otherwise, nothing changed).
    HRESULT put_ExpiryDate(VARIANT value) override;
    // 511 without an expiry date; 500 when the stored date has no date form.
    HRESULT get_ExpiryDate(VARIANT *result) override;
    HRESULT put_PublishDate(VARIANT value) override;
    // VT_EMPTY for an attribute never published (date 0); 500 when the
    // stored date has no date form.
    HRESULT get_PublishDate(VARIANT *result) override;
    HRESULT put_Flags(std::int32_t value) override;
    HRESULT get_Flags(std::int32_t *result) override;

private:
    using Getter = const LcUWideString &(LcOaPublishAttribute::*)() const;
    using Setter = void (LcOaPublishAttribute::*)(const LcUWideString &);

    HRESULT GetText(Getter get, BSTR *result);
    HRESULT PutText(Setter set, BSTR value);
    // Writes a date through the write prologue; 508 for no date.
    HRESULT PutDate(const VARIANT &value, bool expiry);
};

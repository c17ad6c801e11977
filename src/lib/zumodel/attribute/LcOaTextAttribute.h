// LcOaTextAttribute: a label (its user name) and a text.
#pragma once

#include "attribute/LcOaPassiveAttribute.h"
#include "string/LcUWideString.h"

class LcUWideStringBuffer;

class LcOaTextAttribute : public LcOaPassiveAttribute
{
public:
    // Null names and texts give empty ones.
    explicit LcOaTextAttribute(const unsigned short *name = nullptr, const unsigned short *text = nullptr);
    LcOaTextAttribute(const unsigned short *name, const LcUWideString &text);
    ~LcOaTextAttribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The attribute part; below version 22 the user name; the text.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    // An explicit copy holding the text. An attribute that nobody else
    // holds hands its text over; a shared one keeps it, since its other
    // holders still show it.
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;
    // One property: the text.
    void GetProperties(LcOaPropertyVector *out, LcOaNameDict *names, WhichProps which) const override;

    void GetText(LcUWideStringBuffer *out) const;
    const unsigned short *GetTextString() const { return m_text.GetString(); }
    void SetText(const LcUWideString &text) { m_text = text; }
    void SetText(const unsigned short *text);

    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    LcUWideString m_text;
};

// LcOaURLAttribute: a list of links (hyperlinks and tags) on a node; the
// first is the main link. Passive: changing it changes nothing drawn.
#pragma once

#include "attribute/LcOaPassiveAttribute.h"
#include "hyperlink/LcOaURLDefVector.h"

class LcUWideStringBuffer;

class LcOaURLAttribute : public LcOaPassiveAttribute
{
public:
    LcOaURLAttribute() = default;
    ~LcOaURLAttribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    // An explicit attribute that takes over the links.
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;
    void GetProperties(LcOaPropertyVector *out, LcOaNameDict *names, WhichProps which) const override;

    const LcOaURLDefVector &GetURLs() const { return m_urls; }
    LcOaURLDefVector *EditURLs() { return &m_urls; }
    // The first link's text and name; empty without a link.
    void GetURL(LcUWideStringBuffer *out) const;
    void GetURLName(LcUWideStringBuffer *out) const;
    // Appends a link; without a category it gets the standard hyperlink
    // category, or the tag category when url is empty.
    void AddURL(const unsigned short *name, const unsigned short *url, LcOaName *category);
    // The attribute's only link becomes this one.
    void SetURL(const unsigned short *name, const unsigned short *url);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    LcOaURLDefVector m_urls;
};

// LcOaNameAttribute: a label whose value is its own user name; its class
// name is the label's category. It also owns the base-part form with the
// user name of old layouts, which several passive families share.
#pragma once

#include "attribute/LcOaPassiveAttribute.h"

class LcOaNameAttribute : public LcOaPassiveAttribute
{
public:
    // A null name gives an empty one.
    explicit LcOaNameAttribute(const unsigned short *name = nullptr);
    ~LcOaNameAttribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The attribute part; below version 22 the user name.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;

    // The stable-identifier mark (the low 8 bits of the argument).
    void SetStableId(int id) { SetChildFlags((unsigned char)id); }
    int IsStableId() const { return GetChildFlags(); }

    // The attribute base part, then below version 22 the user name.
    static void WriteContentsForOldSubClass(LcUWriteStream *stream, const LcOaPassiveAttribute *attribute);
    static void ReadContentsForOldSubClass(LcUReadStream *stream, LcOaPassiveAttribute *attribute);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;
};

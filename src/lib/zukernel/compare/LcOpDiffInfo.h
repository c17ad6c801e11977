// LcOpDiffInfo: one difference that a model comparison found between two
// matched items: what kind of difference, what differs (a name, may be
// empty) and the two sides as text (usually joined by " != ", may be empty).
#pragma once

#include "string/LcUWideString.h"

class LcUWideStringBuffer;

class LcOpDiffInfo
{
public:
    enum DiffType : int
    {
        eGEOMETRY = 0,
        eNAME = 1,
        eAPPEARANCE = 2,
        eTRANSFORM = 3,
        ePROPERTIES = 4,
        eSTRUCTURE = 5,
        eCLASS = 6,
        eID = 7,
        ePATH_LENGTH = 8,
        eNUM_TYPES = 9
    };

    LcOpDiffInfo() = default;
    // Null texts are taken as empty.
    LcOpDiffInfo(DiffType type, const unsigned short *name, const unsigned short *value);
    LcOpDiffInfo(const LcOpDiffInfo &other) = default;
    LcOpDiffInfo &operator=(const LcOpDiffInfo &other) = default;
    ~LcOpDiffInfo() = default;

    DiffType GetType() const { return m_type; }
    const LcUWideString &GetName() const { return m_name; }
    const LcUWideString &GetValue() const { return m_value; }

    bool operator==(const LcOpDiffInfo &other) const;
    bool operator!=(const LcOpDiffInfo &other) const { return !(*this == other); }

    // The display name of this difference's type, and of any type: the text
    // of key "LcOpDiffType<n>", the key itself when the tables lack it.
    void TypeName(LcUWideStringBuffer *out) const { TypeName(m_type, out); }
    static void TypeName(int type, LcUWideStringBuffer *out);

private:
    DiffType m_type = eGEOMETRY;
    LcUWideString m_name;
    LcUWideString m_value;
};

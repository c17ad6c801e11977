// LcOaShaderArg: one named, typed argument of a rendering shader.
#pragma once

#include <string>

class LcUReadStream;
class LcUWriteStream;

class LcOaShaderArg
{
public:
    enum Kind : unsigned
    {
        eNONE = 0,
        eINT = 1,
        eNAT = 2,
        eFLOAT = 3,
        eENUM = 5,
        eBOOLEAN = 6,
        eCOLOR = 7,
        eVECTOR = 8,
        ePOINT = 9,
        eSTRING = 10
    };

    LcOaShaderArg() = default;
    // No value, kind 0.
    void Clear();
    // Stores the wide text in UTF-8 as a string argument.
    void SetString(const unsigned short *text);

    bool operator==(const LcOaShaderArg &other) const;
    bool operator!=(const LcOaShaderArg &other) const { return !(*this == other); }

    // A kind outside the table sets the stream's parse error.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

    std::string m_name;
    unsigned m_kind = eNONE;
    int m_int = 0;
    unsigned m_nat = 0;
    double m_float = 0.0;
    double m_triple[3] = {0, 0, 0};
    std::string m_string;
};

#pragma once
// The length modifier of one printf conversion in a UTF-16 format, with the
// Windows forms I64, I32 and I that the string tables' formats use. The
// formatter and the check of translated formats read it here, so both take
// an argument as the same type.

enum class LcUFormatLength
{
    eNONE,
    eHH,
    eH,
    eL,
    eLL,
    eJ,
    eZ,
    eT,
    eBIGL
};

// Reads the modifier at f (none when there is none) into *length and gives
// the position after it.
inline const unsigned short *LcUReadFormatLength(const unsigned short *f, LcUFormatLength *length)
{
    *length = LcUFormatLength::eNONE;
    if (f[0] == 'h' && f[1] == 'h') {
        *length = LcUFormatLength::eHH;
        return f + 2;
    }
    if (f[0] == 'h') {
        *length = LcUFormatLength::eH;
        return f + 1;
    }
    if (f[0] == 'l' && f[1] == 'l') {
        *length = LcUFormatLength::eLL;
        return f + 2;
    }
    if (f[0] == 'l') {
        *length = LcUFormatLength::eL;
        return f + 1;
    }
    if (f[0] == 'j') {
        *length = LcUFormatLength::eJ;
        return f + 1;
    }
    if (f[0] == 'z') {
        *length = LcUFormatLength::eZ;
        return f + 1;
    }
    if (f[0] == 't') {
        *length = LcUFormatLength::eT;
        return f + 1;
    }
    if (f[0] == 'L') {
        *length = LcUFormatLength::eBIGL;
        return f + 1;
    }
    if (f[0] == 'I' && f[1] == '6' && f[2] == '4') {
        *length = LcUFormatLength::eLL;
        return f + 3;
    }
    if (f[0] == 'I' && f[1] == '3' && f[2] == '2')
        return f + 3;
    if (f[0] == 'I') {
        *length = LcUFormatLength::eZ;
        return f + 1;
    }
    return f;
}

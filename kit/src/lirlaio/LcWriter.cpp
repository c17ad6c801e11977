/*
 * Holds the low 24 bits of a begun element's code until EndElement sets -1.
 */
#include "LcWriter.h"
#include "LcTagAttributes.h"

LtStatus LcWriter::BeginElement(LtNat32 codeWord, LcTagAttributes *attributes)
{
    (void)attributes;
    m_openCode = static_cast<int32_t>(codeWord & 0xFFFFFF);
    return 0;
}

LtStatus LcWriter::EndElement(int32_t)
{
    m_openCode = -1;
    return 0;
}

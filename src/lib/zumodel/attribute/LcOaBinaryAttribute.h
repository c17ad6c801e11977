// LcOaBinaryAttribute: a block of bytes that a file reader attaches to a
// node, shown to users as hexadecimal text. Its own class is the stored
// one. Documents older than version 5 carry it as a text attribute of that
// hexadecimal text, which reading turns back into bytes.
#pragma once

#include <vector>

#include "attribute/LcOaPassiveAttribute.h"

class LcUWideStringBuffer;

class LcOaBinaryAttribute : public LcOaPassiveAttribute
{
public:
    // The largest block a document may hold (10 MiB).
    static constexpr int kMaxLength = 0xA00000;

    LcOaBinaryAttribute() = default;
    LcOaBinaryAttribute(const unsigned char *data, int length);
    ~LcOaBinaryAttribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The attribute part; below version 22 the class name; the length
    // (Int32) and, when positive, the bytes.
    void WriteContents(LcUWriteStream *stream) const override;
    // A length outside 0 to kMaxLength is a parse error and leaves the
    // block as it was.
    void ReadContents(LcUReadStream *stream) override;
    // Already explicit when exactly of this class.
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;
    // One property: the hexadecimal text.
    void GetProperties(LcOaPropertyVector *out, LcOaNameDict *names, WhichProps which) const override;

    // Copies length bytes; 0 or less leaves no block.
    void SetData(const unsigned char *data, int length);
    const unsigned char *GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    int GetLength() const { return (int)m_data.size(); }
    // Two upper-case digits per byte, a line feed before every eighth byte
    // after the first line, none at the end.
    void GetHexText(LcUWideStringBuffer *out) const;
    // The bytes of such a text: digits '0'-'9' and 'A'-'F' are taken in
    // pairs and every other character is skipped. 0 for an odd count.
    static int DecodeHexText(const unsigned short *text, std::vector<unsigned char> *out);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);

private:
    std::vector<unsigned char> m_data;
};

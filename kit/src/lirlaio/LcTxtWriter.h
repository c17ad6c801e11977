// Writes an archive in the text form: one start tag per element with each
// attribute on a line of its own, the element's content on the line after
// it, the children indented by three spaces a level, and the end tag.
//
// Every name, value and content text is escaped, so that a text holding a
// quote, "<" or "&" can neither break the document nor forge an attribute
// such as "_ref": "&", "<", ">", '"', tab, line feed and carriage return
// become character references (which survive attribute normalisation);
// the other C0 controls, which XML 1.0 cannot carry even as references,
// become U+E000 plus their code and the reader maps them back.
#pragma once

#include "LcWriter.h"

class LcTagIntBase;

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class LcTxtWriter : public LcWriter
{
public:
    explicit LcTxtWriter(LcDataSource *source);
    LtStatus WriteHeader() override;
    LtStatus BeginElement(LtNat32 codeWord, LcTagAttributes *attributes) override;
    LtStatus EndElement(int32_t code) override;
    LtStatus Reference(LtNat32 codeWord, void *object) override;
    // A forward reference is an empty element carrying "_fwd" with the
    // number in place of "_ref".
    LtStatus ForwardReference(LtNat32 codeWord, void *object) override;
    bool Numbered(const void *object) const override
    {
        return m_numbers.count(const_cast<void *>(object)) && !m_promised.count(const_cast<void *>(object));
    }
    LtStatus Finish() override { return 0; }

    // Appends `text` escaped for an attribute value or content.
    static void Escape(const char *text, std::string &out);

private:
    LtStatus StartLines(LcTagIntBase *tag, LtNat32 reference, std::string &out, bool forward = false);
    std::vector<LtNat32> m_idStack;
    std::unordered_map<void *, LtNat32> m_numbers;
    // Objects numbered by a forward reference whose element is not written.
    std::unordered_set<void *> m_promised;
    int64_t m_pending = -1;
    LtNat32 m_depth = 0;
};

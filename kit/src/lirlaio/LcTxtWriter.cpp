/*
 * Writes elements as indented XML text to the data source and numbers the objects that are
 * referred to. Reference decides whether an object's element still has to be written: if so, it
 * leaves the number in m_pending and returns 0x20000000, and the next BeginElement puts that
 * number on its start tag. BeginElement and EndElement have to be paired, since they share the
 * depth and the stack of open codes. LcTxtValue supplies the value texts, and Escape is applied to
 * them before they are written.
 */
#include "LcTxtWriter.h"
#include "LcDataSource.h"
#include "LcTagAttributes.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"
#include "LcTxtValue.h"

#include <cstring>

LcTxtWriter::LcTxtWriter(LcDataSource *source) : LcWriter(source, RlArchiveTagManagerGet()) {}

void LcTxtWriter::Escape(const char *text, std::string &out)
{
    for (const char *p = text ? text : ""; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // One pass over the bytes, so the "&" of an inserted reference is not escaped again: "a<b"
        // gives "a&lt;b". Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences whole. A
        // null text adds nothing.
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            if (c < 0x20) {
                // U+E000 + c in UTF-8: EE 80 (80 + c).
                out += '\xEE';
                out += '\x80';
                out += static_cast<char>(0x80 + c);
            } else {
                out += static_cast<char>(c);
            }
            break;
        }
    }
}

LtStatus LcTxtWriter::WriteHeader()
{
    if (!m_source)
        return 2;
    m_depth = 0;
    static const char kHeader[] = "<?xml version='1.0'?>\n\n";
    return m_source->Write(kHeader, sizeof kHeader - 1);
}

// Leaves the tag open: BeginElement adds attributes and ">", while the two reference methods close
// it with "/>". A reference of 0 means the element carries no number.
LtStatus LcTxtWriter::StartLines(LcTagIntBase *tag, LtNat32 reference, std::string &out, bool forward)
{
    const std::string indent(size_t(m_depth) * 3, ' ');
    out += indent;
    out += '<';
    Escape(tag->Name(), out);
    out += '\n';
    out += indent;
    out += "_group_id=\"";
    out += std::to_string(unsigned(m_header.group));
    out += '"';
    if (reference) {
        out += forward ? " _fwd=\"" : " _ref=\"";
        out += std::to_string(reference);
        out += '"';
    }
    return 0;
}

LtStatus LcTxtWriter::BeginElement(LtNat32 codeWord, LcTagAttributes *attributes)
{
    // An unknown tag is refused before the stack or the depth changes, so no EndElement may follow
    // that failure; it would close the parent.
    LcTagIntBase *tag = m_manager ? m_manager->FindTag(codeWord) : nullptr;
    if (!tag || !m_source)
        return 0x20000012;
    m_header.options = 0;
    m_idStack.push_back(tag->Code());
    std::string out;
    LtNat32 reference = m_pending >= 0 ? static_cast<LtNat32>(m_pending) : 0;
    // Cleared at once, so that the number goes to this element and not to its first child as well.
    m_pending = -1;
    LtStatus status = StartLines(tag, reference, out);
    std::string content;
    if (attributes) {
        const std::string indent(size_t(m_depth + 1) * 3, ' ');
        for (LcElement *e = attributes->First(); e; e = attributes->Next()) {
            auto *attribute = static_cast<LcTagAttrValue *>(e);
            LcTagArg *arg = tag->Arg(attribute->Code());
            if (!arg)
                continue;
            std::string text;
            // An argument of type 0 does not fix the value's type, so the type number goes in
            // front: a value of type 1 holding 5 is written as "1 5".
            if (arg->Type() == 0) {
                text = std::to_string(attribute->Value().type);
                text += ' ';
            }
            status |= LcTxtValue::Format(attribute->Value(), text);
            // The attribute with code 0 is the element's content. It is held back because it can
            // only be written after the start tag is closed.
            if (attribute->Code() == 0) {
                content = std::move(text);
                continue;
            }
            out += '\n';
            out += indent;
            Escape(arg->Name(), out);
            out += "=\"";
            Escape(text.c_str(), out);
            out += '"';
        }
    }
    out += ">\n";
    if (!content.empty()) {
        Escape(content.c_str(), out);
        out += '\n';
    }
    ++m_depth;
    status |= m_source->Write(out.data(), static_cast<LtNat32>(out.size()));
    LcWriter::BeginElement(codeWord, attributes);
    return status;
}

LtStatus LcTxtWriter::EndElement(int32_t code)
{
    if (!m_source || m_idStack.empty())
        return 0x20000012;
    // Stepping back first lines the end tag up with its start tag, which was written before the
    // depth was raised.
    if (m_depth)
        --m_depth;
    LtNat32 top = m_idStack.back();
    m_idStack.pop_back();
    // A code of -1 closes the element opened last, by the code just popped.
    LcTagIntBase *tag =
        m_manager ? m_manager->FindTag(code == -1 ? top : static_cast<LtNat32>(code)) : nullptr;
    std::string out(size_t(m_depth) * 3, ' ');
    out += "</";
    Escape(tag ? tag->Name() : "", out);
    out += ">\n";
    LtStatus status = m_source->Write(out.data(), static_cast<LtNat32>(out.size()));
    LcWriter::EndElement(code);
    return status;
}

LtStatus LcTxtWriter::Reference(LtNat32 codeWord, void *object)
{
    LcTagIntBase *tag = m_manager ? m_manager->FindTag(codeWord) : nullptr;
    if (!tag || !m_source)
        return 0x20000012;
    auto known = m_numbers.find(object);
    // Example: ForwardReference writes _fwd="7" for an object. The first Reference then erases the
    // promise and returns 0x20000000, so the element itself gets _ref="7"; a later Reference
    // writes only an empty element with _ref="7".
    if (known != m_numbers.end() && m_promised.erase(object)) {
        // Forward references gave the number: the element carries it.
        m_pending = known->second;
        return 0x20000000;
    }
    if (known != m_numbers.end()) {
        std::string out;
        StartLines(tag, known->second, out);
        out += "/>\n";
        return m_source->Write(out.data(), static_cast<LtNat32>(out.size()));
    }
    LtNat32 number = ++m_source->ObjectCounter();
    m_numbers.emplace(object, number);
    m_pending = number;
    return 0x20000000;
}

LtStatus LcTxtWriter::ForwardReference(LtNat32 codeWord, void *object)
{
    LcTagIntBase *tag = m_manager ? m_manager->FindTag(codeWord) : nullptr;
    if (!tag || !m_source || !object)
        return 0x20000012;
    m_header.options = 0;
    auto known = m_numbers.find(object);
    // Decided before the object is entered below. An object stays forward until its element is
    // due, so repeated calls write "_fwd" with the same number.
    const bool forward = known == m_numbers.end() || m_promised.count(object);
    LtNat32 number = 0;
    if (known != m_numbers.end()) {
        number = known->second;
    } else {
        number = ++m_source->ObjectCounter();
        m_numbers.emplace(object, number);
        m_promised.insert(object);
    }
    std::string out;
    StartLines(tag, number, out, forward);
    out += "/>\n";
    return m_source->Write(out.data(), static_cast<LtNat32>(out.size()));
}

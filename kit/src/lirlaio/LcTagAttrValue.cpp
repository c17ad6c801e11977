/*
 * Copies and frees the memory behind a kit data record, choosing by the record's type between a
 * text, a flat array, a text array and a plain value with no memory of its own. The two halves
 * must agree: a type whose memory CopyData duplicates has to be one FreeData releases, so a new
 * pointer type needs both. CopyOwned uses them to build a value whose destructor frees the copy,
 * and Take cancels that freeing.
 */
#include "LcTagAttrValue.h"

#include <cstring>

namespace
{

bool IsArrayType(LtNat32 type)
{
    switch (type) {
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 37:
    case 38:
    case 41:
    case 47:
        return true;
    default:
        return false;
    }
}

// Bytes of one element of an array type.
size_t ElementSize(LtNat32 type)
{
    // Types 23, 24, 27 and 41 fall to the default, so three elements of type 23 copy 12 bytes,
    // against 24 for type 25.
    switch (type) {
    case 25: // reals are doubles in memory whatever their stored width
    case 26:
        return 8;
    case 37:
    case 38:
        return 2;
    case 47:
        return 1;
    default:
        return 4;
    }
}

} // namespace

LcTagAttrValue::~LcTagAttrValue()
{
    if (m_owned)
        FreeData(m_value);
}

void LcTagAttrValue::FreeData(LtData &value)
{
    if (value.type == LtTypeString) {
        LiDeallocate(const_cast<char *>(value.value.str));
        value.value.str = nullptr;
    } else if (IsArrayType(value.type)) {
        if (value.value.arr.count)
            LiDeallocate(value.value.arr.elements);
        value.value.arr = {};
    } else if (value.type == 32) {
        auto **texts = static_cast<char **>(value.value.arr.elements);
        for (uint32_t i = 0; texts && i < value.value.arr.count; ++i)
            LiDeallocate(texts[i]);
        LiDeallocate(texts);
        value.value.arr = {};
    }
}

bool LcTagAttrValue::CopyData(const LtData &from, LtData &to)
{
    // The flat copy brings over the type and any plain value; until replaced below, a pointer in
    // it still aliases the source's memory.
    to = from;
    if (from.type == LtTypeString) {
        to.value.str = LcElement::CopyText(from.value.str);
        return !from.value.str || to.value.str;
    }
    if (IsArrayType(from.type)) {
        to.value.arr.elements = nullptr;
        if (from.value.arr.count == 0)
            return true;
        size_t n = from.value.arr.count * ElementSize(from.type);
        to.value.arr.elements = LiAllocate(n);
        if (!to.value.arr.elements) {
            to.value.arr.count = 0;
            return false;
        }
        std::memcpy(to.value.arr.elements, from.value.arr.elements, n);
        return true;
    }
    if (from.type == 32) {
        to.value.arr = {};
        if (from.value.arr.count == 0)
            return true;
        auto **texts = static_cast<char **>(LiAllocate(from.value.arr.count * sizeof(char *)));
        if (!texts)
            return false;
        // Zeroed slots let FreeData run over a half-filled array: if the third of five texts
        // fails, two are freed and the other slots are null.
        std::memset(texts, 0, from.value.arr.count * sizeof(char *));
        to.value.arr.elements = texts;
        to.value.arr.count = from.value.arr.count;
        auto *const *source = static_cast<char *const *>(from.value.arr.elements);
        for (uint32_t i = 0; i < from.value.arr.count; ++i) {
            texts[i] = LcElement::CopyText(source[i]);
            if (source[i] && !texts[i]) {
                FreeData(to);
                return false;
            }
        }
    }
    return true;
}

LcTagAttrValue *LcTagAttrValue::CopyOwned() const
{
    LtData copy;
    if (!CopyData(m_value, copy))
        return nullptr;
    auto *value = new LcTagAttrValue(m_code, copy, true);
    if (!value)
        FreeData(copy);
    return value;
}

LtData LcTagAttrValue::Take()
{
    // The record stays readable here, but the destructor no longer frees its memory.
    m_owned = false;
    return m_value;
}

// Named attributes of kit images: a collection "img attr" per image,
// searched by name, of attributes that own their name, a text value's copy
// and an array value's element block.
#include "dr_image.h"

#include "limemman.h"

#include <cstring>
#include <new>

namespace
{

constexpr LtStatus kBadArgument = 0x20000012;
constexpr LtStatus kOutOfMemory = 0x20000006;
// The kind word of a named collectible element without a version.
constexpr LtNat32 kNamedElementKind = 0x1100;

// An attribute: a named collectible element (kind, index, name, version,
// as collections read them) with its value.
struct LtImageAttr
{
    LtNat32 kind;
    LtNat32 index;
    const char *name;
    LtNat32 version;
    LtData value;
};

bool IsArrayType(LtNat32 type)
{
    switch (type) {
    case 23: // LtInt32 []
    case 24: // LtNat32 []
    case 25: // LtFloat []
    case 26: // LtDouble []
    case 27: // LtEnum []
    case 32: // LtGenericPtr []
    case 37: // LtInt16 []
    case 38: // LtNat16 []
    case 41: // LtBitfield []
    case 47: // LtNat8 []
        return true;
    default:
        return false;
    }
}

// Frees what a value owns: a text copy or an array's element block.
void FreeValue(LtData &value)
{
    if (value.type == LtTypeString)
        LiDeallocate(const_cast<char *>(value.value.str));
    else if (IsArrayType(value.type))
        LiDeallocate(value.value.arr.elements);
    value = LtData{};
}

LtStatus FreeAttribute(void *element, int)
{
    auto *attribute = static_cast<LtImageAttr *>(element);
    FreeValue(attribute->value);
    LiDeallocate(const_cast<char *>(attribute->name));
    delete attribute;
    return 0;
}

LtImageAttr *Find(RlCollection *set, const char *name)
{
    LtData key = RlDataText(name);
    LtNat32 position = 0;
    void *found = nullptr;
    if (LiCollectionSearchBy(set, 2, &key, 0, &position, &found) != 0)
        return nullptr;
    return static_cast<LtImageAttr *>(found);
}

char *CopyText(const char *text)
{
    size_t length = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(LiAllocate(length));
    if (copy)
        std::memcpy(copy, text, length);
    return copy;
}

} // namespace

void RlImageAttributesFree(RlImageNode *node)
{
    if (node->attributes)
        LiCollectionDestroy(node->attributes, FreeAttribute);
    node->attributes = nullptr;
}

LtStatus LiImageSetAttribute(LtImage image, const char *name, const LtData *value)
{
    RlImageNode *node = RlImageFind(image);
    if (!node || !name || !*name || !value)
        return kBadArgument;
    if (!node->attributes && !(node->attributes = LiCollectionCreate("img attr")))
        return kOutOfMemory;
    LtImageAttr *attribute = Find(node->attributes, name);
    if (!attribute) {
        LtNat32 count = 0;
        LiCollectionGetCount(node->attributes, 0, &count);
        attribute = new (std::nothrow) LtImageAttr{kNamedElementKind, count, nullptr, 0, {}};
        if (!attribute || !(attribute->name = CopyText(name))) {
            delete attribute;
            return kOutOfMemory;
        }
        if (LtStatus status = LiCollectionAddElement(node->attributes, attribute)) {
            FreeAttribute(attribute, 0);
            return status;
        }
    }
    // The new value is made before the old one goes: a caller may hand back
    // the very text or block that getting the attribute gave it.
    LtData stored = *value;
    LtStatus status = 0;
    if (value->type == LtTypeString && value->value.str) {
        stored.value.str = CopyText(value->value.str);
        if (!stored.value.str)
            status = kOutOfMemory;
    }
    bool sameBlock = IsArrayType(value->type) && IsArrayType(attribute->value.type) &&
                     value->value.arr.elements == attribute->value.value.arr.elements;
    if (!sameBlock)
        FreeValue(attribute->value);
    attribute->value = stored;
    return status;
}

LtStatus LiImageGetAttribute(LtImage image, const char *name, LtData *value)
{
    if (!value)
        return kBadArgument;
    *value = LtData{};
    RlImageNode *node = RlImageFind(image);
    if (!node || !name)
        return kBadArgument;
    if (!node->attributes)
        return 2;
    LtImageAttr *attribute = Find(node->attributes, name);
    if (!attribute)
        return 2;
    *value = attribute->value;
    return 0;
}

const char *RlImageAttributeName(LtImage image, LtNat32 index)
{
    RlImageNode *node = RlImageFind(image);
    LtNat32 count = 0;
    if (!node || !node->attributes || LiCollectionGetCount(node->attributes, 0, &count) != 0 ||
        index >= count)
        return nullptr;
    void *element = nullptr;
    if (LiCollectionGetElement(node->attributes, 0, index, &element) != 0 || !element)
        return nullptr;
    return static_cast<LtImageAttr *>(element)->name;
}

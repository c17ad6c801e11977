// The kept content of an entity class's archive element: the parts of a
// stored element this kit does not interpret, handed back by the archive
// writer so they survive a read and a write. Reading stores them on the
// record the element handed up; writing asks with the entity node being
// written, whose body holds the record. Internal to the kit.
#pragma once

#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "sn_class.h"
#include "sn_entty.h"

// The exchange callback of a class whose record keeps the content in a
// field named element (of type LcUnknownElement * or void *).
template <typename Record>
LtStatus RlKeptElementExchange(RlArchiveValue *value, int store, LcUnknownElement **io)
{
    if (!value || !value->value || !io)
        return 0;
    Record *r = nullptr;
    if (store) {
        r = static_cast<Record *>(value->value);
    } else {
        auto *n = static_cast<RlEntityNode *>(value->value);
        r = n->body ? static_cast<Record *>(n->body->privateData) : nullptr;
    }
    if (!r)
        return 0;
    if (store) {
        auto *held = static_cast<LcUnknownElement *>(r->element);
        if (held && held != *io)
            RlArchiveUnknownElementRelease(held);
        r->element = *io;
    } else {
        *io = static_cast<LcUnknownElement *>(r->element);
    }
    return 0;
}

// Takes the image a child element handed up and clears its value. An
// image written by pointer is also in the reader's table of shared
// objects, which frees it when reading ends: the caller then gets a
// duplicate of its own (none when memory runs out).
inline LtImage RlArchiveImageTake(RlArchiveValue &record)
{
    auto *read = static_cast<LtImage>(record.value);
    const bool shared = record.flags & (RlArchiveValue::kShared | RlArchiveValue::kFromReference);
    record = RlArchiveValue{};
    if (!read || !shared)
        return read;
    return RlImageDuplicate(read);
}

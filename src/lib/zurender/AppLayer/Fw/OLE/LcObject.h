#pragma once
// LcObject: what a clipboard or drag-and-drop format carries, a list of kit
// entities in one object. The bytes are read from any program, so reading
// trusts nothing: every count is bounded by the bytes left, every length
// checked, and a failure answers its reason with nothing left behind.
//
// Layout, little-endian: the object count (u32; the writer writes 1), then
// per object its class record (u16 0xFFFF, u16 schema 1, u16 name length,
// "LcObject") and its data length (u32) followed by the data. The data
// opens with its kind: 0x170081 (the current layout: process id, process
// serial, window key, count n, n entities, n entity keys) or 1 (the older
// layout, without the serial). Each entity is a u32 length and the kit's
// own stored form of the entity or of its header; each key a u32 of
// LcOleEntityKeys.
#include <QByteArray>

#include <cstdint>
#include <vector>

struct _LtEntity;
struct _LtEntityRef;

class LcObject
{
public:
    enum Error
    {
        eOK = 0,
        eTRUNCATED,    // the bytes end inside a field
        eBAD_CLASS,    // the class record is not "LcObject" schema 1
        eBAD_COUNT,    // a count exceeds what the bytes can hold
        eBAD_KIND,     // the data opens with an unknown kind
        eBAD_ENTITY,   // the kit could not read an entity
        eTRAILING,     // bytes follow the last object
        eNO_ENTITIES,  // nothing to write
        eWRITE_FAILED, // the kit could not write an entity
    };
    static constexpr uint32_t kCurrentKind = 0x170081;
    static constexpr uint32_t kOlderKind = 1;
    static constexpr uint16_t kSchema = 1;

    // What reading one object gives: the entities the kit made (owned by
    // the caller: DestroyEntities), the keys they had in their process and
    // where they came from.
    struct Read
    {
        int pid = 0;
        uint64_t serial = 0;
        uint32_t windowKey = 0;
        bool older = false;
        std::vector<_LtEntity *> entities;
        std::vector<uint32_t> keys;
        bool SameProcess() const;
        void DestroyEntities();
    };

    // Writes one object of the live entities of the list: headers only
    // when asked, the window key of the cutting window or 0. Entities no
    // longer live are left out and counted in skipped (when given).
    static Error Write(const _LtEntityRef *list, bool headers, uint32_t windowKey, QByteArray *out,
                       int *skipped = nullptr, uint32_t kind = kCurrentKind);
    // Reads every object of the bytes; on failure nothing is kept.
    static Error ReadObjects(const QByteArray &bytes, std::vector<Read> *out);
    // The first object only, as paste and the drop target use it.
    static Error ReadFirst(const QByteArray &bytes, Read *out);

    static const char *ErrorText(Error error);
};

// The byte sources and sinks the session manager's fuzz targets read
// their inputs from and write their seeds to, and the choice of stored
// form by write version.
#pragma once

#include "../../liiomgr/fuzz/FuzzInput.h"
#include "liobject.h"
#include "lisesman.h"
#include "lisystem.h"
#include "ss_entry.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The IO manager's write callback into a byte vector.
inline LtStatus FuzzOutputWrite(const void *buffer, LtNat32 length, void *handle)
{
    auto *out = static_cast<std::vector<uint8_t> *>(handle);
    const auto *bytes = static_cast<const uint8_t *>(buffer);
    out->insert(out->end(), bytes, bytes + length);
    return 0;
}

// The write version, which picks the stored form (0x07000300 the object
// stream, 0x07040300 the tagged archive).
inline void FuzzSetWriteVersion(LtNat32 version)
{
    LtData d{};
    d.type = LtTypeEnum;
    d.value.n32 = version;
    LiControlSet(0x950002, &d);
}

// Writes one seed file into the folder.
inline void FuzzSaveSeed(const char *folder, const char *name, const std::vector<uint8_t> &bytes)
{
    const std::string path = std::string(folder) + "/" + name;
    if (FILE *file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

// A module that only answers the module protocol under its number and
// name, for the modules the session manager needs installed.
inline LtStatus FuzzStandInReady()
{
    return 0;
}

inline LtStatus FuzzStandInAnswer(LtNat32 number, const char *name, LtNat32 query, LtData *answer)
{
    RlModuleEntry entry{};
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, number};
    entry.initialise = FuzzStandInReady;
    entry.name = name;
    return RlModuleEntryAnswer(entry, query, answer);
}

// The view module, which the session manager needs installed, as an entry
// that only answers the module protocol.
inline LtStatus FuzzViewStandIn(LtNat32 query, LtData *answer)
{
    return FuzzStandInAnswer(9, "liview", query, answer);
}

// Reads the input past its first skip bytes as a bare object stream: read
// gets the stream once its header has been read.
template <class Read>
void FuzzReadBareStream(const uint8_t *data, size_t size, size_t skip, Read read)
{
    if (size < skip)
        return;
    std::vector<unsigned char> bytes(data + skip, data + size);
    RlObjectStream *r = RlObjectStreamCreate(kObjectStreamRead);
    RlObjectStreamSetMemory(r, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
    if (RlObjectStreamHeader(r) == 0)
        read(r);
    RlObjectStreamClose(r, false);
}

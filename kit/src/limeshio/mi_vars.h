// The mesh module's state and the form-aware reading and writing of
// integers, data blocks and names, shared by its source files only.
#pragma once

#include "ligeom.h"
#include "limeshio.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace meshio
{

constexpr LtNat32 kModule = 70;
constexpr LtNat32 kBinary = 1, kText = 2;
// Longest property name a file may give.
constexpr size_t kMaxName = 128;
// What counts and sizes may claim when the read callback's source has no
// known length (a caller's callback).
constexpr uint64_t kUnknownSourceCap = uint64_t{64} << 20;

struct State
{
    FILE *file = nullptr;
    LtNat32 outputForm = kBinary;
    LtNat32 form = kBinary;
    LtMeshWriteFunc write = nullptr;
    LtMeshReadFunc read = nullptr;
    LtFunc save = nullptr, load = nullptr;
    bool swap = false;
    LtContents defaults = nullptr;
    // The default read callback's buffer.
    unsigned char *buffer = nullptr;
    LtNat32 at = 0, held = 0;
    // Bytes the default read callback has handed out since the load began.
    uint64_t consumed = 0;
    LtNat32 saveStateId = 0, saveStateSize = 0;
    // A caller's read callback: the bytes its source holds for the next
    // load (0 unknown), and the bytes handed out since the load began.
    uint64_t sourceLength = 0, handed = 0;
    // The numbering a caller opened for its saves (LiMeshMarshalBegin).
    bool marshalOpen = false;
    std::unordered_map<const void *, LtNat32> marshal;
};

// The number of the object in the table: the next count when first met,
// 0 for none or when the count would pass 2^31 - 1.
LtNat32 MarshalNumber(std::unordered_map<const void *, LtNat32> &table, const void *object);

State *Current();
// The default callbacks over the state's file.
LtStatus DefaultWrite(LtNat32 length, const void *bytes);
LtStatus DefaultRead(LtNat32 *length, void *buffer);
// Bytes left to read, when the read callback is the default one over a
// file; a cap otherwise.
uint64_t Remaining();

// Kit types whose values are pointers: stored as 4-byte marshal numbers.
bool PointerLike(LtNat32 type);

// Writing in the current form.
class Writer
{
public:
    explicit Writer(State &st) : st_(st) {}
    LtStatus Raw(const void *bytes, LtNat32 length);
    LtStatus Int(int32_t value);
    LtStatus Data(const void *bytes, LtNat32 length);
    LtStatus Name(const char *name);
    LtStatus LineFeed();

private:
    State &st_;
    bool afterInt_ = false;
};

// Reading in the current form, with the byte order of the file.
class Reader
{
public:
    explicit Reader(State &st) : st_(st) {}
    LtStatus Raw(void *bytes, LtNat32 length);
    LtStatus Int(int32_t *value);
    // A data block of `length` bytes; elements of `element` bytes are
    // reversed when the file has the other byte order.
    LtStatus Data(void *bytes, LtNat32 length);
    LtStatus Name(std::string *name);

private:
    LtStatus Token(std::string *token);
    State &st_;
};

// Reverses each element of the block in place.
void SwapElements(unsigned char *bytes, LtNat32 length, LtNat32 element);
// The element runs of the radiosity save state and of property 538.
void SwapSaveState(unsigned char *bytes, LtNat32 length);
void SwapPatch(unsigned char *bytes, LtNat32 length);

} // namespace meshio

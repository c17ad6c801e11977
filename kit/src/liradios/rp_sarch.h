// A saved solution as an object of the kit's data-object streams (type
// 0x60002, version 1): the compressed byte count, the byte count and the
// compressed bytes of the saved mesh. An application that keeps the
// solution in a file of its own hands the file over in control 0x60400:
// writing then takes the file's whole content as the mesh bytes, and
// reading writes the bytes into the file (cut to them) instead of
// restoring.
#pragma once

#include "liradios.h"

#include <cstdio>
#include <vector>

struct RlObjectStream;

constexpr LtNat32 kRlSolutionObject = 0x60002;

// Registers the type with the data-object streams through the IO manager
// while the object stream is initialised and the type is not registered
// yet; a failing registration (bit 0x2) is returned and tried again at the
// next start.
LtStatus RlRadiositySolutionRegister();
void RlRadiositySolutionRegisterForget();
// The tag archive's "RadiositySolution" element (the saved mesh as one
// byte block), registered while the tag archive is initialised and does
// not know it yet.
LtStatus RlRadiositySolutionTagRegister();

// The object is the place of the handed-over file (a FILE *), holding
// none for the module's own solution, as the session manager hands it.
LtStatus RlRadiosityDataObjectWrite(void *place, RlObjectStream *stream);
LtStatus RlRadiosityDataObjectRead(void *place, RlObjectStream *stream);

// The saved mesh in memory (binary form), through the mesh module's output
// callback, which is put back afterwards.
LtStatus RlRadiositySaveToMemory(std::vector<unsigned char> *bytes);
// A restore reading the bytes through the mesh module's input callback,
// which is put back afterwards.
LtStatus RlRadiosityRestoreFromMemory(const unsigned char *bytes, size_t count);
// A file's whole content, and a file made to hold exactly the bytes:
// written from its start, flushed, and cut where the bytes end.
// 0x40000006 when the file cannot be read or written.
LtStatus RlRadiosityFileReadWhole(FILE *file, std::vector<unsigned char> *bytes);
LtStatus RlRadiosityFileReplace(FILE *file, const unsigned char *bytes, size_t count);

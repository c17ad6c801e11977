// A stand-in for the radiosity module (module 6): one progressive solution
// at a time, driven by its execute codes, read through its controls, saved
// and restored through the mesh module's write and read callbacks, stored
// as data object 0x60002 and archive element 0x60002, and refinements
// (data object 0x1060001) that hold criteria set by number.
//
// The solution is a small record (an id, the primaries left, the steps
// run, the meshing percentage and the convergence); its stored form is
// 32 bytes: "FRS1", then present, id, steps, primaries and percentage as
// little-endian words, then the convergence as a little-endian double.
// Execute 0x60005 meshes (a new id, 100 per cent), 0x60002 shoots one
// primary, 0x60007 refines one step (the convergence rises by the step
// set in the record), 0x60003 discards the solution, 0x60001 brings the
// mesh up to date, 0x6000A and 0x6000B make and undo the hybrid display.
// With progress on, each step first reports progress 0x060504 (stage 5)
// through LiProgress and answers 64 (interrupted) when that answers 64.
#pragma once

#include "lisystem.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// A refinement: per criterion whether it is set, the kit type of its value
// and the value as a word or a real. Stored member by member, so the
// object module allocates and frees it.
constexpr LtNat32 kFakeCriteria = 20;
struct FakeRefinement
{
    LtNat32 set[kFakeCriteria];
    LtNat32 type[kFakeCriteria];
    LtNat32 word[kFakeCriteria];
    double real[kFakeCriteria];
};

struct FakeRadiosityRecord
{
    bool hasSolution = false;
    LtNat32 id = 0, steps = 0, primaries = 0, percent = 0;
    double convergence = 0;
    // What a new solution starts with and what each refinement step adds.
    LtNat32 initialPrimaries = 2;
    double convergenceStep = 10;
    // Ids handed out so far.
    LtNat32 lastId = 0;
    // Controls set (and their defaults), by code.
    std::map<LtNat32, LtData> controls;
    // Calls in order: "execute <hex>", "save <id>", "restore <id>", "set
    // <criterion> <value>", "unset <criterion>", "control <hex> <value>".
    std::vector<std::string> calls;
    // Execute codes that answer a status of their own instead.
    std::map<LtNat32, LtStatus> statuses;
    // Steps report progress and can be interrupted.
    bool progress = false;
    // Live refinements.
    int refinements = 0;
};
FakeRadiosityRecord &FakeRadiosity();
// Clears the record (the solution, controls, calls and scripts).
void FakeRadiosityReset();
LtStatus FakeRadiosityEntry(LtNat32 query, LtData *answer);
// A criterion of a refinement as "<number>=<value>" or "<number>=unset".
std::string FakeRefinementCriterion(void *refinement, LtNat32 criterion);
// The solution bytes a file holds from its start, as the stored form.
std::vector<unsigned char> FakeRadiosityFileBytes(FILE *file);
// Puts the interface shaders of radiosity-ref and radiosity-control
// entities into the shader database: "radiosity refinement" with
// the quality index (shader-index argument 1305), the second and first
// levels (1306, 1307), the explicit bits (1308) and one argument per
// criterion, named for the description's argument numbers, and the
// arguments the radiosity module converts a refinement record into
// ("adaptive meshing" to "remove area direct" and "set criteria"); "radiosity
// control" with the three phase convergences 10, 30 and 50, both render
// switches on and an update interval of 10.
void FakeRadiosityShadersAdd();

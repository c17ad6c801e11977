// Compiled modules for the tests of interpreted shaders, assembled from
// text: named globals, the numbered entry functions 0 to 8 (with a body or
// absent) and "$initialise" and "$terminate". Every function with a body
// calls the native "test_log" with its number ("$initialise" 100,
// "$terminate" 101), so a test sees which functions the kit ran, in order.
#pragma once

#include "livm.h"

#include <map>
#include <string>
#include <vector>

inline constexpr LtNat32 kVmTestInitialise = 100;
inline constexpr LtNat32 kVmTestTerminate = 101;

struct VmTestShader
{
    // Global names in this order; '~' in a name stands for a space, which
    // the assembler's text cannot hold.
    std::vector<std::string> globals{};
    // The numbered functions that have a body.
    std::vector<LtNat32> functions{};
    // The functions, by number, that stop with a fault (an integer division
    // by zero) after they logged; kVmTestInitialise for "$initialise".
    std::vector<LtNat32> faulting{};
    // The image is cut short, so loading it fails.
    bool broken = false;
    // The functions call "test_log" (off for benchmarks: they only stop).
    bool log = true;
    // Further natives the bodies call, numbered after "test_log" (when the
    // functions log) in this order; the module's constant block as hex
    // ("" for none); and bodies, by function number, that replace the
    // logging one (their instructions up to and including the stop).
    std::vector<std::string> imports{};
    std::string constant{};
    std::map<LtNat32, std::string> bodies{};

    // The image as the machine loads it (its first word its length), made
    // afresh from the fields; valid until the next call.
    const void *Code();
    // A copy of the image in kit memory, for a holder that frees the code
    // it is given (LiDeallocate); none when the kit's memory is out.
    void *CodeBlock();

    // The image Code made last.
    std::vector<uint8_t> image{};
};

// Registers "test_log" with the installed machine (after the kit started):
// 0, or the registration's status.
LtStatus VmTestLogRegister();
// The functions run since the log was cleared, as their numbers or names.
std::vector<std::string> &VmTestLog();
// The value of the global called name of a loaded module, read through the
// machine's callbacks; a null record when it has none.
LtData VmTestGlobal(void *module, const std::string &name);
// Sets it, through the same callbacks; the callbacks' status.
LtStatus VmTestGlobalSet(void *module, const std::string &name, const LtData &value);

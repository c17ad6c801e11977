/*
 * Presents a driver module through its entry function, with its state in function-local statics
 * that tests reach by reference. Text sent to the output callback collects in one list, and the
 * image control reads and writes one pointer.
 */
#include "FakeDriver.h"
#include "ss_entry.h"

namespace
{

LtStatus TextOutput(const char *text)
{
    // Null text is recorded as an empty string, so the call still shows in the list.
    FakeDriverTexts().emplace_back(text ? text : "");
    return 0;
}

LtStatus Initialise()
{
    // Only the image is cleared. Recorded texts and the interrupt count carry over.
    FakeDriverImage() = nullptr;
    return 0;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    // Type 0 is accepted as well as a pointer, so a zeroed value clears the image.
    if (code != 0x1A000E || !value || (value->type != LtTypeGenericPtr && value->type != 0))
        return 0x20000012;
    FakeDriverImage() = value->value.ptr;
    return 0;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    if (code != 0x1A000E || !value)
        return 0x20000012;
    *value = {};
    value->type = LtTypeGenericPtr;
    value->value.ptr = FakeDriverImage();
    return 0;
}

LtStatus InterruptTest();

LtStatus CallBacks(int set, LtNat32 slot, LtFunc *value)
{
    if (!set && slot == 0x1A001A && FakeDriverInterruptAfter() >= 0) {
        *value = reinterpret_cast<LtFunc>(InterruptTest);
        return 0;
    }
    if (set || slot != 0x1A0017)
        return 0x20000012;
    *value = reinterpret_cast<LtFunc>(TextOutput);
    return 0;
}

} // namespace

void *&FakeDriverImage()
{
    static void *image = nullptr;
    return image;
}

std::vector<std::string> &FakeDriverTexts()
{
    static std::vector<std::string> texts;
    return texts;
}

LtStatus FakeDriverEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 26},
        .initialise = Initialise,
        .name = "lidriver",
        .callBacks = CallBacks,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

int &FakeDriverInterruptAfter()
{
    static int after = -1;
    return after;
}

namespace
{

LtStatus InterruptTest()
{
    int &after = FakeDriverInterruptAfter();
    // The count stops at 0, so a start of 2 answers 0, 0, 1 and then 1 until a test changes it.
    if (after == 0)
        return 1;
    if (after > 0)
        --after;
    return 0;
}

} // namespace

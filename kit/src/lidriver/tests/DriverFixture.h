// A kit with the memory module, the shader machine and the driver module
// started for one test, diagnostics recorded, and recording drivers: each
// test driver N answers the callbacks a test lists, logs every call it
// gets with its arguments, and answers the controls a test gives it.
#pragma once

#include "KitTestFixture.h"
#include "dr_drivr.h"
#include "livm.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// What one test driver offers and what it has received. A test chooses the offer through
// MakeTestDriver or by writing here, the callbacks append what reaches them, and the test reads
// that back.
struct TestDriverState
{
    // Entry hands out a pointer into this string, so it must stay unchanged while the kit may
    // still use the name.
    std::string name;
    std::set<LtNat32> provides;
    // Also decides which controls the driver knows: a code missing here is refused by both
    // ControlSet and ControlGet.
    std::map<LtNat32, LtData> controls;
    std::vector<std::string> log;
    // Scan lines received: line number and values (bytes or indices).
    std::vector<std::pair<LtInt32, std::vector<LtInt32>>> lines;
    std::vector<double> pattern;
    LtNat32 patternCount = 0;
    LtStatus imageTypeAnswer = 0;
    // The index count of a converted line (the size the test gave the
    // image utilities); 0 takes the window of the last ImageBegin.
    LtInt32 indexWidth = 0;
};

// One state for each N. It lasts as long as the process, so MakeTestDriver has to reset it between
// tests.
template <int N>
TestDriverState &TestDriver()
{
    static TestDriverState state;
    return state;
}

// The kit calls plain functions without a user pointer, so N is what leads a callback to its
// state. It also gives each driver functions of its own, whose addresses tests compare.
template <int N>
struct TestDriverCallbacks
{
    static TestDriverState &S() { return TestDriver<N>(); }
    static LtStatus DisplayBegin()
    {
        S().log.push_back("DisplayBegin");
        return 0;
    }
    static LtStatus DisplayEnd()
    {
        S().log.push_back("DisplayEnd");
        return 0;
    }
    static LtStatus ImageBegin(LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1)
    {
        S().log.push_back("ImageBegin " + std::to_string(x0) + " " + std::to_string(x1) + " " +
                          std::to_string(y0) + " " + std::to_string(y1));
        return 0;
    }
    static LtStatus ImageEnd()
    {
        S().log.push_back("ImageEnd");
        return 0;
    }
    // The pixel count of the scan lines: the window of the framework's
    // record of this driver.
    static LtInt32 Width()
    {
        const _LtDriver *d = RlDriverTop();
        // Both bounds belong to the window, so 0 to 1 is two pixels. With no driver or no image
        // begun the width is 0 and a byte line is recorded as empty. The record read is the
        // current driver's, whatever N is.
        return d && d->image_begun ? d->begin_x1 - d->begin_x0 + 1 : 0;
    }
    static LtStatus ScanRGBNat8(LtInt32 y, const unsigned char *rgb)
    {
        S().log.push_back("ScanRGBNat8 " + std::to_string(y));
        S().lines.push_back({y, std::vector<LtInt32>(rgb, rgb + 3 * Width())});
        return 0;
    }
    static LtStatus ScanRGBANat8(LtInt32 y, const unsigned char *rgba)
    {
        S().log.push_back("ScanRGBANat8 " + std::to_string(y));
        S().lines.push_back({y, std::vector<LtInt32>(rgba, rgba + 4 * Width())});
        return 0;
    }
    static LtStatus ScanIndex(LtInt32 y, const LtInt32 *indices)
    {
        S().log.push_back("ScanIndex " + std::to_string(y));
        // A converted line is as wide as the image size, which can exceed the window, and may
        // arrive with no ImageBegin at all; hence the test's own count comes first.
        const LtInt32 n = S().indexWidth ? S().indexWidth : Width();
        S().lines.push_back({y, std::vector<LtInt32>(indices, indices + n)});
        return 0;
    }
    static LtStatus ColourRGBNat8(const unsigned char *rgb)
    {
        S().log.push_back("Colour " + std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " +
                          std::to_string(rgb[2]));
        return 0;
    }
    static LtStatus Line2(const LtInt32 *a, const LtInt32 *b)
    {
        S().log.push_back("Line2 " + std::to_string(a[0]) + " " + std::to_string(a[1]) + " " +
                          std::to_string(b[0]) + " " + std::to_string(b[1]));
        return 0;
    }
    static LtStatus LinePattern(const double *lengths, LtNat32 count)
    {
        // Each pattern element is two doubles, so a count of 3 copies six. The count 0xFFFFFFFF
        // and a null pointer both leave the pattern empty, while the count itself is stored as
        // received.
        S().pattern.assign(lengths, lengths ? lengths + 2 * (count == 0xFFFFFFFFu ? 0 : count) : lengths);
        S().patternCount = count;
        S().log.push_back("LinePattern");
        return 0;
    }
    static LtStatus ImageType(LtNat32) { return S().imageTypeAnswer; }
    // Answers 2 for a code the test did not list. The map and the log have no lock of their own;
    // tests that set controls from several threads rely on the kit calling this under the driver's
    // lock.
    static LtStatus ControlSet(LtNat32 code, const LtData *value)
    {
        auto it = S().controls.find(code);
        if (it == S().controls.end())
            return 2;
        // Replaces the type along with the value and checks neither, so a refusal of a wrong type
        // has to come from the kit before this call.
        it->second = *value;
        S().log.push_back("ControlSet " + std::to_string(code & 0xFF));
        return 0;
    }
    static LtStatus ControlGet(LtNat32 code, LtData *value)
    {
        auto it = S().controls.find(code);
        if (it == S().controls.end())
            return 2;
        *value = it->second;
        return 0;
    }
    static LtStatus CallBacks(int set, LtNat32 code, LtFunc *f)
    {
        // Storing a callback is accepted without effect here; the tests look for the stored
        // function in the kit's own tables.
        if (set)
            return 0;
        *f = nullptr;
        // A callback not listed is no error: the status stays 0 and the null function set above is
        // the answer.
        if (!S().provides.count(code))
            return 0;
        switch (code) {
        case kRlDrvDisplayBegin:
            *f = reinterpret_cast<LtFunc>(DisplayBegin);
            break;
        case kRlDrvDisplayEnd:
            *f = reinterpret_cast<LtFunc>(DisplayEnd);
            break;
        case kRlDrvImageBegin:
            *f = reinterpret_cast<LtFunc>(ImageBegin);
            break;
        case kRlDrvImageEnd:
            *f = reinterpret_cast<LtFunc>(ImageEnd);
            break;
        case kRlDrvScanRGBNat8:
            *f = reinterpret_cast<LtFunc>(ScanRGBNat8);
            break;
        case kRlDrvScanRGBANat8:
            *f = reinterpret_cast<LtFunc>(ScanRGBANat8);
            break;
        case kRlDrvScanIndex:
            *f = reinterpret_cast<LtFunc>(ScanIndex);
            break;
        case kRlDrvColourRGBNat8:
            *f = reinterpret_cast<LtFunc>(ColourRGBNat8);
            break;
        case kRlDrvLine2:
            *f = reinterpret_cast<LtFunc>(Line2);
            break;
        case kRlDrvLinePattern:
            *f = reinterpret_cast<LtFunc>(LinePattern);
            break;
        case kRlDrvImageType:
            *f = reinterpret_cast<LtFunc>(ImageType);
            break;
        default:
            break;
        }
        return 0;
    }
    // The module entry the kit queries for a driver. Functions travel as LtFunc and must be cast
    // back to the signature they were written with; a query not handled gets the null type and
    // status 0.
    static LtStatus Entry(LtNat32 query, LtData *answer)
    {
        switch (query) {
        case 1:
            answer->type = LtTypeFunc;
            answer->value.func = reinterpret_cast<LtFunc>(ControlSet);
            return 0;
        case 2:
            answer->type = LtTypeFunc;
            answer->value.func = reinterpret_cast<LtFunc>(ControlGet);
            return 0;
        // The module number that comes back as "99" in the texts of diagnostic 204.
        case 4:
            *answer = RlDataNat32(99);
            return 0;
        case 6:
            *answer = RlDataText(S().name.c_str());
            return 0;
        case 12:
            answer->type = LtTypeFunc;
            answer->value.func = reinterpret_cast<LtFunc>(CallBacks);
            return 0;
        default:
            answer->type = LtTypeNull;
            return 0;
        }
    }
};

// A driver of the core that needs no defaults for images: begin, end and
// byte scan lines, with display begin and end logged.
inline std::set<LtNat32> CoreCallbacks()
{
    return {kRlDrvDisplayBegin, kRlDrvDisplayEnd, kRlDrvImageBegin, kRlDrvImageEnd, kRlDrvScanRGBNat8};
}

template <int N>
LtDriver MakeTestDriver(const char *name, std::set<LtNat32> provides = CoreCallbacks(),
                        std::map<LtNat32, LtData> controls = {})
{
    // The reset has to come before LiDriverCreate, which queries Entry and may already call
    // DisplayBegin. Reusing an N whose driver still exists wipes that driver's state.
    TestDriver<N>() = TestDriverState{};
    TestDriver<N>().name = name;
    TestDriver<N>().provides = std::move(provides);
    TestDriver<N>().controls = std::move(controls);
    return LiDriverCreate(TestDriverCallbacks<N>::Entry);
}

// Writes the 32-bit member for every type passed, unsigned, boolean and enum ones included.
inline LtData Typed(LtNat32 type, LtInt32 value)
{
    LtData d{};
    d.type = type;
    d.value.i32 = value;
    return d;
}

// The value is held as a double even when the type is LtTypeFloat.
inline LtData TypedReal(LtNat32 type, double value)
{
    LtData d{};
    d.type = type;
    d.value.d = value;
    return d;
}

class DriverTest : public ::testing::Test
{
protected:
    void SetUp() override { Start(); }
    void TearDown() override
    {
        // A test may have terminated the kit itself, as the interrupt tests do.
        if (g_rlRegistry)
            LiSystemTerminate();
        // The permission is given before the kit starts and so is not tied to one run; left on, it
        // would reach the next test.
        RlDriverInterruptHandlerAllow(0);
    }
    // Kept apart from SetUp so that a test can terminate the kit and start it again. The driver
    // module goes in after memory and the virtual machine.
    static void Start()
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        // Drops what the start itself posted, so that tests count only their own diagnostics.
        Recorded().clear();
    }
    // Texts of diagnostic items.
    static std::vector<std::string> Texts(const RecordedDiagnostic &d)
    {
        std::vector<std::string> out;
        // Strings are taken as they are; anything else, a null string included, is shown as its
        // 32-bit integer member.
        for (const LtData &a : d.arguments)
            out.push_back(a.type == LtTypeString && a.value.str ? a.value.str : std::to_string(a.value.i32));
        return out;
    }
};

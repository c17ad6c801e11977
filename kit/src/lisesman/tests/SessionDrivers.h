// Drivers of the tests' own, made through the real driver module
// (LiDriverCreate) once the kit has started, for the session views to tell
// the kinds of drivers apart: each has a name, capability bits, a file
// suffix and further controls it answers (with 1), and a gamma that can be
// set. The kit's own drivers ("lidrvnul", "lidrvimg", "lidrvjpg") come
// with their modules; the driver module destroys these with its own at
// terminate.
#pragma once

#include "dr_drivr.h"
#include "ss_entry.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

struct SessionDriverTraits
{
    std::string name;
    LtNat32 capability = 0;
    std::string extension = {};
    std::vector<LtNat32> controls = {};
};

struct SessionDriverState
{
    SessionDriverTraits traits;
    double gamma = 1.0;
    // Capability enquiries the driver answered after it was made.
    int capabilityQueries = 0;
    // Told the new gamma whenever it is set.
    void (*gammaHook)(const char *name, double gamma) = nullptr;
};

template <int N>
SessionDriverState &SessionDriver()
{
    static SessionDriverState state;
    return state;
}

template <int N>
struct SessionDriverEntries
{
    static LtStatus ControlGet(LtNat32 code, LtData *value)
    {
        SessionDriverState &s = SessionDriver<N>();
        if (!value)
            return 0x20000012;
        switch (code) {
        case kLiControlDriverName:
            *value = RlDataText(s.traits.name.c_str());
            return 0;
        case kLiControlDriverCapability:
            ++s.capabilityQueries;
            *value = RlDataNat32(s.traits.capability, LtTypeBitfield);
            return 0;
        case kLiControlDriverGamma:
            value->type = LtTypeFloat;
            value->value.d = s.gamma;
            return 0;
        case 0x1A0003:
            if (s.traits.extension.empty())
                return 0x20000012;
            *value = RlDataText(s.traits.extension.c_str());
            return 0;
        default:
            for (LtNat32 answered : s.traits.controls)
                if (answered == code) {
                    *value = RlDataNat32(1);
                    return 0;
                }
            return 0x20000012;
        }
    }
    static LtStatus ControlSet(LtNat32 code, const LtData *value)
    {
        SessionDriverState &s = SessionDriver<N>();
        if (code != kLiControlDriverGamma || !value || value->type != LtTypeFloat)
            return 0x20000012;
        s.gamma = value->value.d;
        if (s.gammaHook)
            s.gammaHook(s.traits.name.c_str(), s.gamma);
        return 0;
    }
    // The display opens and closes; what it is asked to draw the driver
    // module's defaults take.
    static LtStatus DisplayBegin() { return 0; }
    static LtStatus DisplayEnd() { return 0; }
    static LtStatus CallBacks(int, LtNat32 code, LtFunc *function)
    {
        if (!function)
            return 0x20000012;
        *function = code == kRlDrvDisplayBegin ? reinterpret_cast<LtFunc>(DisplayBegin)
                    : code == kRlDrvDisplayEnd ? reinterpret_cast<LtFunc>(DisplayEnd)
                                               : nullptr;
        return 0;
    }
    static LtStatus Entry(LtNat32 query, LtData *answer)
    {
        if (!answer)
            return 0;
        switch (query) {
        case 1:
            answer->type = LtTypeFunc;
            answer->value.func = reinterpret_cast<LtFunc>(ControlSet);
            return 0;
        case 2:
            answer->type = LtTypeFunc;
            answer->value.func = reinterpret_cast<LtFunc>(ControlGet);
            return 0;
        case 6:
            *answer = RlDataText(SessionDriver<N>().traits.name.c_str());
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

template <int N>
_LtDriver *MakeSessionDriver(SessionDriverTraits traits)
{
    SessionDriver<N>() = SessionDriverState{};
    SessionDriver<N>().traits = std::move(traits);
    _LtDriver *driver = LiDriverCreate(SessionDriverEntries<N>::Entry);
    SessionDriver<N>().capabilityQueries = 0;
    return driver;
}

// Up to eight drivers at once, in the order given; none for a driver the
// module could not make.
inline std::vector<_LtDriver *> MakeSessionDrivers(std::initializer_list<SessionDriverTraits> specs)
{
    using Maker = _LtDriver *(*)(SessionDriverTraits);
    static constexpr Maker kMakers[] = {MakeSessionDriver<0>, MakeSessionDriver<1>, MakeSessionDriver<2>,
                                        MakeSessionDriver<3>, MakeSessionDriver<4>, MakeSessionDriver<5>,
                                        MakeSessionDriver<6>, MakeSessionDriver<7>};
    std::vector<_LtDriver *> made;
    for (const SessionDriverTraits &traits : specs)
        made.push_back(made.size() < std::size(kMakers) ? kMakers[made.size()](traits) : nullptr);
    return made;
}

// A module of the tests' own for a kit without the image driver: installed
// after the driver module and before the session manager, its initialise
// gives the driver module's built-in "lidrvimg" (which cannot be destroyed)
// another name, so the session manager's start-up finds no image driver;
// its terminate gives the name back before the driver module frees it.
inline const char *&HiddenImageDriverName()
{
    static const char *name = nullptr;
    return name;
}

inline LtStatus HideImageDriverEntry(LtNat32 query, LtData *answer)
{
    static constexpr LtNat32 kModule = 243;
    RlModuleEntry entry{};
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, kModule};
    entry.name = "hide lidrvimg";
    entry.initialise = [] {
        _LtDriver *image = LiDriverFindFromName("lidrvimg");
        if (!image)
            return LtStatus{2};
        HiddenImageDriverName() = image->name;
        image->name = "hidden lidrvimg";
        return LtStatus{0};
    };
    entry.terminate = [] {
        _LtDriver *image = LiDriverFindFromName("hidden lidrvimg");
        if (image && HiddenImageDriverName())
            image->name = HiddenImageDriverName();
        HiddenImageDriverName() = nullptr;
        return LtStatus{0};
    };
    return RlModuleEntryAnswer(entry, query, answer);
}

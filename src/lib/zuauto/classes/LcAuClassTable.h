// LcAuClassTable: the classes a process can create by class identifier or
// programmatic identifier. A module adds its classes with a factory at
// load, each under its versioned programmatic identifier and, when it has
// one, its version-independent one ("Maker.Class.4" and "Maker.Class");
// hosts create a class by either. Registering a class records the
// identifiers in the settings store (LcUSysRegistry) in the layout of the
// classes root: key "Classes\\<progid>" with subkey "CLSID" whose default
// value is the class identifier (the version-independent key also has
// "CurVer"), and key "Classes\\CLSID\\{…}" with subkeys "ProgID" and
// "VersionIndependentProgID"; so hosts in other processes can find it.
// Unregistering removes those keys. Registering twice leaves one set of
// keys. The look-ups start the settings store for their read when the host
// has not started it.
#pragma once

#include <string>

#include "dispatch/LcAuUnknown.h"

class LcAuClassTable
{
public:
    // Makes a new object and answers its interface `iid` (one reference).
    using Factory = HRESULT (*)(REFIID iid, void **out);

    // In-process entry of a class; false when an identifier is taken by
    // another class or a programmatic identifier is not a plain name
    // (letters, digits, '.', '_', '-', at most 39 characters).
    // `independentProgId` may be null.
    static bool AddClass(REFCLSID clsid, const char *progId, Factory factory,
                         const char *independentProgId = nullptr);
    static void RemoveClass(REFCLSID clsid);

    // Settings-store keys of an added class; false when the class is not
    // added or the store cannot be written.
    static bool RegisterServer(REFCLSID clsid);
    static bool UnregisterServer(REFCLSID clsid);

    // In-process classes first (either programmatic identifier), then the
    // settings store. ProgIDFromCLSID answers the versioned identifier.
    static bool CLSIDFromProgID(const char *progId, CLSID *out);
    static bool ProgIDFromCLSID(REFCLSID clsid, std::string *out);

    // REGDB_E_CLASSNOTREG for a class not added in this process.
    static HRESULT CreateInstance(REFCLSID clsid, REFIID iid, void **out);
    static HRESULT CreateInstance(const char *progId, REFIID iid, void **out);

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, and its reverse
    // (which takes either case and refuses anything else).
    static std::string GuidToString(const GUID &guid);
    static bool StringToGuid(const char *text, GUID *out);
};

// LcAuClassTable: the classes a process can create by class identifier or
// programmatic identifier. A module adds its classes with a factory at
// load; registering a class records both identifiers in the settings store
// (LcUSysRegistry, sections "Classes\\CLSID\\{…}" and "Classes\\<progid>"),
// so hosts in other processes can find it; unregistering removes them.
// Registering twice leaves one set of keys.
#pragma once

#include <string>

#include "dispatch/LcAuUnknown.h"

class LcAuClassTable
{
public:
    // Makes a new object and answers its interface `iid` (one reference).
    using Factory = HRESULT (*)(REFIID iid, void **out);

    // In-process entry of a class; false when either identifier is taken by
    // another class or the programmatic identifier is not a plain name
    // (letters, digits, '.', '_', '-', at most 39 characters).
    static bool AddClass(REFCLSID clsid, const char *progId, Factory factory);
    static void RemoveClass(REFCLSID clsid);

    // Settings-store keys of an added class; false when the class is not
    // added or the store cannot be written.
    static bool RegisterServer(REFCLSID clsid);
    static bool UnregisterServer(REFCLSID clsid);

    // In-process classes first, then the settings store.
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

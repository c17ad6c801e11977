#pragma once
// LcOmAppProfile: the desktop application's profile (window placement, dock
// state, toolbar buttons, bar sizes, dividers) in the settings store.
//
// The host names the key its profile lives under (SetRegistryKey); a profile
// section "Bars\\Tree" is then the store section "<key>\\Bars\\Tree" of the
// user copy. A save of many values runs between BeginSave and EndSave: the
// writes in between are queued and stored by one locked edit, so a program
// that dies during a save starts again with the old layout or the new one,
// never a mix. Saves nest; the outermost EndSave commits.

#include "registry/LcUSysRegistry.h"

class LcOmAppProfile
{
public:
    // The key below the product's root; "Desktop" until the host names one.
    static void SetRegistryKey(const char *key);
    static const char *GetRegistryKey();

    static int GetProfileInt(const char *section, const char *entry, int defaultValue);
    // 1 when stored (or queued while a save is open).
    static int WriteProfileInt(const char *section, const char *entry, int value);
    // out receives the stored text, else the default (a null default leaves
    // out null).
    static void GetProfileString(const char *section, const char *entry, const char *defaultValue,
                                 LcUStringBuffer *out);
    static int WriteProfileString(const char *section, const char *entry, const char *value);
    // Deletes the section with its sub-sections (queued in order with the
    // writes while a save is open); 1 when done or queued.
    static int DeleteSection(const char *section);

    static void BeginSave();
    // 1 when the save's values were stored.
    static int EndSave();
    static int IsSaving();

    // A rectangle read back from the profile is taken only when it is not
    // empty and neither side exceeds this: larger values are damage, not a
    // layout.
    static constexpr int kMaxStoredSize = 9998;

private:
    LcOmAppProfile() = delete;
};

// A save for the life of the scope.
class LcOmAppProfileSave
{
public:
    LcOmAppProfileSave() { LcOmAppProfile::BeginSave(); }
    ~LcOmAppProfileSave() { LcOmAppProfile::EndSave(); }
    LcOmAppProfileSave(const LcOmAppProfileSave &) = delete;
    LcOmAppProfileSave &operator=(const LcOmAppProfileSave &) = delete;
};

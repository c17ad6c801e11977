// The application record of the session manager: the users and groups
// under whose identity entities are made and checked, the current user and
// group (packed into the word the entity tree's permission checks read),
// the application's identity string, the language of the session's
// message catalogue, and the kit's diagnostics told to the application as
// session notifications.
//
// Passwords here guard nothing outside the process: they are kept cut to
// their field (19 characters), compared in constant time and never traced.
// No password is built in; the administrator's is a setting the host gives
// before the session manager is initialised.
#pragma once

#include "lisesman.h"

#include <cstdio>
#include <string>
#include <vector>

inline constexpr size_t kRlApplicationPasswordSize = 20;

struct RlApplicationUser
{
    char password[kRlApplicationPasswordSize];
    LtNat32 user;
    LtNat32 group;
    std::string name;
};

struct RlApplicationGroup
{
    char password[kRlApplicationPasswordSize];
    LtNat32 group;
    std::string name;
};

struct RlApplicationRecord
{
    // The application data archive entity; none when not loaded.
    LtEntity dataArchive = nullptr;
    // Whether this opening's start read the data archive and icon library.
    bool dataFilesRead = false;
    LtNat32 versionWord = 0;
    std::vector<RlApplicationUser> users;
    std::vector<RlApplicationGroup> groups;
    LtNat32 applicationGroup = 1;
    std::string language;
    LtNat32 identity = 0;
    LtNat32 currentUser = 0;
    LtNat32 currentGroup = 0;
    // The kit's diagnostic handler (slot 0x10000) the start step replaced,
    // and whether it did.
    LtDiagnosticHandler savedDiagnostics = nullptr;
    bool diagnosticsReplaced = false;
};

// The record while the session manager is initialised, else none.
RlApplicationRecord *RlApplicationGet();

// Sets the administrator's password for the next initialise (none or empty:
// empty); it is cut to its field.
void RlApplicationSetAdministratorPassword(const char *password);

// The session manager's steps. The start step puts the session's
// diagnostic handler into the kit's slot 0x10000 (the terminate step puts
// the earlier one back) and reads the entity class icon library; a missing
// or damaged one does not fail the start.
LtStatus RlApplicationInitialise();
LtStatus RlApplicationStartStep();
LtStatus RlApplicationPurge();
LtStatus RlApplicationTerminate();

LtStatus RlApplicationAddUser(LtNat32 user, LtNat32 group, const char *name);
LtStatus RlApplicationAddGroup(LtNat32 group, const char *name);
RlApplicationUser *RlApplicationFindUser(LtNat32 user);
RlApplicationGroup *RlApplicationFindGroup(LtNat32 group);
// 0x20000012 for an unknown user or group, 0x20000402 for a wrong password.
LtStatus RlApplicationLogin(LtNat32 user, const char *password);
LtStatus RlApplicationSetGroup(LtNat32 group, const char *password);
LtStatus RlApplicationSetUserPassword(LtNat32 user, const char *oldPassword, const char *newPassword);
LtStatus RlApplicationSetGroupPassword(LtNat32 group, const char *oldPassword, const char *newPassword);
// The session's diagnostic handler: while the session manager is
// initialised each kit diagnostic is told to the application as
// notification 16 of group 0 with (status, module, message number, text),
// the text as the kit's formatter writes it; the application's answer is
// the result. A diagnostic whose severity the kit's setting hides (no text)
// is not told. Otherwise, and for a diagnostic raised while one is being
// told, the handler that was there before receives it.
LtStatus RlApplicationDiagnosticCallback(LtStatus status, LtNat32 message, LtNat32 module, LtNat32 count,
                                         const LtData *arguments);
// The session manager's control 0x170005: "name:user:group:password:language:encoding".
LtStatus RlApplicationSetIdentity(const char *identity);
// The session manager's control 0x170006.
LtStatus RlApplicationSetLanguage(const char *language);

// Loads the application data archive: "rlpda.rla" from the search paths
// (unless flags has 0x10), else the merge of the module archives
// "<prefix>NNN.rla" (NNN from 001, each prefix's search ending at the first
// number that cannot be restored), all as user "Manager" of "Rayloom
// Staff". 0 when a data archive entity exists afterwards, else 2.
LtStatus RlApplicationDataLoad(LtNat32 flags);
// Destroys the data archive entity (the session manager's terminate step,
// before the entity classes end).
void RlApplicationDataRelease();
// The module archives' prefixes, in the order they are merged.
const char *const *RlApplicationArchivePrefixes(size_t *count);

// The entity class icon library ("rlentycl.lob", found through the
// session's search paths): a 32-bit count, then that many pairs of a class
// name and its icon image, each icon replacing its class's. 2 when there is
// no library (the classes keep their icons; nothing is told); a damaged
// library ends at the damage with 0x20000012 or the read's status, keeps the
// icons read before it and tells the application (group 2, notification 52).
LtStatus RlEntityClassIconsLoad();
// Reads the icon pairs of an object stream opened for reading on file.
LtStatus RlEntityClassIconsRead(FILE *file);

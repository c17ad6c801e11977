// The application record: users, groups, logins and the identity string.
#include "sn_appl.h"

#include "liiomgr.h"
#include "limemman.h"
#include "sn_arciv.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_msgs.h"
#include "sn_notfy.h"
#include "sn_sess.h"
#include "sn_strng.h"
#include "sn_store.h"
#include "sn_updat.h"
#include "sn_utils.h"
#include "sn_vars.h"
#include "ss_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace
{

constexpr LtStatus kRefused = 0x20000012;
constexpr LtStatus kWrongPassword = 0x20000402;
constexpr LtNat32 kVersionWord = 0x07040300;
constexpr LtNat32 kGuest = 1;
constexpr LtNat32 kManager = 2;
// Groups above this number have an application user of their own,
// numbered group x 4096 + 1.
constexpr LtNat32 kLastBuiltInGroup = 2;
constexpr LtNat32 kApplicationUserStep = 4096;
constexpr LtNat32 kUserBits = 0x3FFFFF;
constexpr size_t kNameField = 127, kLanguageField = 127, kEncodingField = 15;

RlApplicationRecord *g_record = nullptr;
char g_administratorPassword[kRlApplicationPasswordSize] = {};

// A password as stored: none or empty is the empty password; longer input
// is cut to the field.
void Store(char (&field)[kRlApplicationPasswordSize], const char *password)
{
    std::memset(field, 0, sizeof field);
    if (password)
        std::memcpy(field, password, strnlen(password, sizeof field - 1));
}

// Compares a given password with a stored one over the whole field, so the
// time taken does not tell how much of it matched.
bool Matches(const char (&stored)[kRlApplicationPasswordSize], const char *given)
{
    char field[kRlApplicationPasswordSize];
    Store(field, given);
    unsigned char difference = 0;
    for (size_t i = 0; i < kRlApplicationPasswordSize; ++i)
        difference |= static_cast<unsigned char>(stored[i] ^ field[i]);
    volatile unsigned char result = difference;
    return result == 0;
}

void MakeCurrent(LtNat32 user, LtNat32 group)
{
    g_record->currentUser = user & kUserBits;
    g_record->currentGroup = group;
    g_record->identity = (user & kUserBits) | (group << 22);
    RlSessionSetCurrentUser(g_record->identity);
}

// Splits s at colons into at most count fields, each cut to its limit.
std::vector<std::string> Fields(const char *s, const size_t *limits, size_t count)
{
    std::vector<std::string> out(count);
    size_t field = 0;
    for (const char *p = s; *p && field < count; ++p) {
        if (*p == ':') {
            ++field;
            continue;
        }
        if (out[field].size() < limits[field])
            out[field].push_back(*p);
    }
    return out;
}

LtNat32 Decimal(const std::string &text)
{
    return static_cast<LtNat32>(std::strtoul(text.c_str(), nullptr, 10));
}

// The user LI_APPL_USER names, when it holds a number (decimal, 0x hex or
// leading-0 octal) that is not 0.
LtNat32 UserFromEnvironment()
{
    const char *text = std::getenv("LI_APPL_USER");
    if (!text || !*text)
        return 0;
    char *end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 0);
    if (end == text || *end || value > 0xFFFFFFFFul)
        return 0;
    return static_cast<LtNat32>(value);
}

} // namespace

RlApplicationRecord *RlApplicationGet()
{
    return g_record;
}

void RlApplicationSetAdministratorPassword(const char *password)
{
    Store(g_administratorPassword, password);
}

RlApplicationUser *RlApplicationFindUser(LtNat32 user)
{
    if (g_record)
        for (RlApplicationUser &u : g_record->users)
            if (u.user == user)
                return &u;
    return nullptr;
}

RlApplicationGroup *RlApplicationFindGroup(LtNat32 group)
{
    if (g_record)
        for (RlApplicationGroup &g : g_record->groups)
            if (g.group == group)
                return &g;
    return nullptr;
}

LtStatus RlApplicationAddUser(LtNat32 user, LtNat32 group, const char *name)
{
    if (!g_record || RlApplicationFindUser(user))
        return kRefused;
    RlApplicationUser u{};
    u.user = user;
    u.group = group;
    u.name = name ? name : "";
    g_record->users.push_back(u);
    return 0;
}

LtStatus RlApplicationAddGroup(LtNat32 group, const char *name)
{
    if (!g_record || RlApplicationFindGroup(group))
        return kRefused;
    RlApplicationGroup g{};
    g.group = group;
    g.name = name ? name : "";
    g_record->groups.push_back(g);
    if (group > kLastBuiltInGroup) {
        const LtNat32 user = group * kApplicationUserStep + 1;
        if (!RlApplicationFindUser(user))
            RlApplicationAddUser(user, group, name);
    }
    return 0;
}

LtStatus RlApplicationLogin(LtNat32 user, const char *password)
{
    RlApplicationUser *u = RlApplicationFindUser(user);
    if (!u)
        return kRefused;
    if (!Matches(u->password, password))
        return kWrongPassword;
    MakeCurrent(u->user, u->group);
    return 0;
}

LtStatus RlApplicationSetGroup(LtNat32 group, const char *password)
{
    RlApplicationGroup *g = RlApplicationFindGroup(group);
    if (!g)
        return kRefused;
    if (!Matches(g->password, password))
        return kWrongPassword;
    MakeCurrent(g_record->currentUser, g->group);
    return 0;
}

LtStatus RlApplicationSetUserPassword(LtNat32 user, const char *oldPassword, const char *newPassword)
{
    if (user == kGuest && g_record)
        return 0;
    RlApplicationUser *u = RlApplicationFindUser(user);
    if (!u)
        return kRefused;
    if (!Matches(u->password, oldPassword))
        return kWrongPassword;
    Store(u->password, newPassword);
    return 0;
}

LtStatus RlApplicationSetGroupPassword(LtNat32 group, const char *oldPassword, const char *newPassword)
{
    if (group == kGuest && g_record)
        return 0;
    RlApplicationGroup *g = RlApplicationFindGroup(group);
    if (!g)
        return kRefused;
    if (!Matches(g->password, oldPassword))
        return kWrongPassword;
    Store(g->password, newPassword);
    return 0;
}

LtStatus RlApplicationSetLanguage(const char *language)
{
    if (!g_record || !language || !*language)
        return kRefused;
    g_record->language.assign(language, std::min(std::strlen(language), kLanguageField));
    return 0;
}

LtStatus RlApplicationSetIdentity(const char *identity)
{
    if (!g_record || !identity || !*identity)
        return kRefused;
    static constexpr size_t kLimits[6] = {
        kNameField, 11, 11, kRlApplicationPasswordSize - 1, kLanguageField, kEncodingField};
    const std::vector<std::string> f = Fields(identity, kLimits, 6);
    const LtNat32 user = Decimal(f[1]), group = Decimal(f[2]);
    if (user == 0) {
        if (group != 0 && group != g_record->currentGroup) {
            if (!RlApplicationFindGroup(group))
                RlApplicationAddGroup(group, f[0].c_str());
            g_record->applicationGroup = group;
            if (group > kLastBuiltInGroup) {
                RlApplicationUser *own = RlApplicationFindUser(group * kApplicationUserStep + 1);
                if (own && own->password[0] == 0)
                    MakeCurrent(own->user, own->group);
            }
        }
    } else if (user != g_record->currentUser) {
        if (LtStatus status = RlApplicationLogin(user, f[3].c_str()))
            return status;
    }
    if (!f[4].empty())
        g_record->language = f[4];
    if (!f[5].empty()) {
        const std::string &e = f[5];
        if (e == "ascii" || e == "single-byte")
            RlSessionSetTextEncoding(RlEncodingNarrow);
        else if (e == "unicode" || e == "wchar")
            RlSessionSetTextEncoding(RlEncodingWide);
        else if (e == "multi-byte")
            RlSessionSetTextEncoding(RlEncodingMultiByte);
    }
    return 0;
}

LtStatus RlApplicationInitialise()
{
    if (g_record)
        return kRefused;
    g_record = new RlApplicationRecord;
    g_record->versionWord = kVersionWord;
    g_record->users.reserve(32);
    g_record->groups.reserve(32);
    RlApplicationAddGroup(0, "System");
    RlApplicationAddGroup(kGuest, "Guests");
    RlApplicationAddGroup(kManager, "Rayloom Staff");
    RlApplicationAddUser(0, 0, "Administrator");
    Store(RlApplicationFindUser(0)->password, g_administratorPassword);
    RlApplicationAddUser(kGuest, kGuest, "Guest");
    RlApplicationAddUser(kManager, kManager, "Manager");
    g_record->applicationGroup = 1;
    g_record->language = "english_uk";
    const LtNat32 wanted = UserFromEnvironment();
    RlApplicationUser *u = wanted ? RlApplicationFindUser(wanted) : nullptr;
    if (u && u->password[0] == 0)
        MakeCurrent(u->user, u->group);
    else if (RlApplicationUser *guest = RlApplicationFindUser(kGuest); guest && guest->password[0] == 0)
        MakeCurrent(guest->user, guest->group);
    return 0;
}

namespace
{

constexpr LtNat32 kDiagnosticSlot = 0x10000;
constexpr LtNat32 kDiagnosticNotice = 16;
constexpr size_t kDiagnosticText = 512;
// Set while this thread tells the application of a diagnostic: one raised
// meanwhile goes to the earlier handler instead of round again.
thread_local bool t_telling = false;

LtStatus PassOn(LtStatus status, LtNat32 message, LtNat32 module, LtNat32 count, const LtData *arguments)
{
    const LtDiagnosticHandler earlier = g_record ? g_record->savedDiagnostics : nullptr;
    return earlier ? earlier(status, message, module, count, arguments) : 0;
}

void ReplaceDiagnostics()
{
    if (!g_record || g_record->diagnosticsReplaced)
        return;
    g_record->savedDiagnostics = reinterpret_cast<LtDiagnosticHandler>(LiCallBackGet(kDiagnosticSlot));
    if (LiCallBackSet(kDiagnosticSlot, reinterpret_cast<LtFunc>(RlApplicationDiagnosticCallback)) == 0)
        g_record->diagnosticsReplaced = true;
}

void RestoreDiagnostics()
{
    if (!g_record || !g_record->diagnosticsReplaced)
        return;
    // A handler put in after ours stays.
    if (LiCallBackGet(kDiagnosticSlot) == reinterpret_cast<LtFunc>(RlApplicationDiagnosticCallback))
        LiCallBackSet(kDiagnosticSlot, reinterpret_cast<LtFunc>(g_record->savedDiagnostics));
    g_record->diagnosticsReplaced = false;
    g_record->savedDiagnostics = nullptr;
}

} // namespace

LtStatus RlApplicationDiagnosticCallback(LtStatus status, LtNat32 message, LtNat32 module, LtNat32 count,
                                         const LtData *arguments)
{
    if (t_telling || !g_snState || !g_snState->initialised)
        return PassOn(status, message, module, count, arguments);
    char text[kDiagnosticText] = {};
    RlDiagnosticFormatMessage(text, sizeof text, status, message, module, count, arguments);
    // A diagnostic of a severity the kit's setting hides formats to no text
    // and is not told, as the kit's own output shows nothing of it.
    if (!text[0])
        return 0;
    t_telling = true;
    const char *shown = RlSessionStringConvert(text, RlEncodingUtf8, RlEncodingCurrent);
    const int answer = RlSessionNotify(
        0, kDiagnosticNotice,
        {RlDataNat32(status), RlDataNat32(module), RlDataNat32(message), RlDataText(shown ? shown : text)});
    t_telling = false;
    return static_cast<LtStatus>(answer);
}

LtStatus RlApplicationPurge()
{
    return g_record ? 0 : kRefused;
}

LtStatus RlApplicationTerminate()
{
    if (!g_record)
        return kRefused;
    RestoreDiagnostics();
    for (RlApplicationUser &u : g_record->users)
        Store(u.password, nullptr);
    for (RlApplicationGroup &g : g_record->groups)
        Store(g.password, nullptr);
    delete g_record;
    g_record = nullptr;
    return 0;
}

namespace
{

constexpr LtNat32 kWordKind = 2, kTextKind = 6, kImageKind = 37;
// The library is looked for without asking the application: it is optional,
// and a host that answers questions on its console would wait for a reply
// at every opening of the session manager.
constexpr LtNat32 kIconLibraryFlags = kRlFileList0 | kRlFileRead;

// The next object when it is of that kind; 0x20000012 (and nothing read)
// when it is of another.
LtStatus ReadKind(FILE *file, LtNat32 kind, LtObject *object)
{
    LtNat32 next = 0;
    LtStatus status = LiObjectGetNextObjectType(file, &next);
    if (status & 2)
        return status;
    if ((next & 0xFFFFFF) != kind)
        return kRefused;
    *object = {};
    status = LiObjectReadSpecific(file, kind, object);
    if (status & 2) {
        // What a failed read made goes, and the caller sees nothing.
        if (kind == kImageKind && object->value.ptr)
            LiImageDestroy(static_cast<LtImage>(object->value.ptr));
        if (kind == kTextKind)
            LiDeallocate(const_cast<char *>(object->value.str));
        *object = {};
    }
    return status;
}

} // namespace

LtStatus RlEntityClassIconsRead(FILE *file)
{
    if (!file)
        return kRefused;
    LtStatus status = LiObjectOpen(file, 1);
    if (status & 2)
        return status;
    LtObject count{};
    status = ReadKind(file, kWordKind, &count);
    for (LtNat32 i = 0; !(status & 2) && i < count.value.n32; ++i) {
        LtObject name{}, icon{};
        status = ReadKind(file, kTextKind, &name);
        if (!(status & 2))
            status = ReadKind(file, kImageKind, &icon);
        auto *image = static_cast<LtImage>(icon.value.ptr);
        // An icon for a class this kit does not have is passed over.
        if (!(status & 2) && image && RlEntityClassSetIconByName(name.value.str, image) != 0)
            LiImageDestroy(image);
        LiDeallocate(const_cast<char *>(name.value.str));
    }
    const LtStatus closed = LiObjectClose(file);
    return status & 2 ? status : closed & 2 ? closed : 0;
}

LtStatus RlEntityClassIconsLoad()
{
    FILE *file = nullptr;
    const char *found = nullptr;
    if ((RlSessionFindFile("rlentycl.lob", kIconLibraryFlags, nullptr, &file, &found) & 2) || !file)
        return 2;
    const std::string path = found ? found : "rlentycl.lob";
    const LtStatus status = RlEntityClassIconsRead(file);
    // Without a lock name this only closes the file.
    RlSessionRemoveLockFile(nullptr, file);
    if (status & 2)
        RlSessionNotify(2, 52, {RlDataText(path.c_str())});
    return status;
}

namespace
{

// "rl" and a module's abbreviation, the test archives around the kit's
// feature modules.
const char *const kArchivePrefixes[] = {
    "rltestpre", "rlsys",   "rlmem", "rlcrypt", "rlobj",    "rlarch", "rlview",  "rlgeom",  "rlpoly",
    "rlxform",   "rlshade", "rldrv", "rlrend",  "rlsesman", "rlmat",  "rllight", "rlphoto", "rltestpost"};
constexpr LtNat32 kLastArchiveNumber = 998;
constexpr LtNat32 kEntityNameVariable = 0x8001;
// Search lists 0 and 1 (the archive list), where restored trees are looked
// for.
constexpr LtNat32 kArchiveLists = kRlFileList0 | kRlFileList0 << 1;

LtStatus SetText(LtEntity entity, LtNat32 code, const char *text)
{
    LtData d{};
    d.type = LtTypeString;
    d.value.str = text;
    return RlEntitySetVariable(entity, code, &d);
}

// The merge of the module archives under one root, none when none was
// restored or a merge failed.
LtEntity MergeModuleArchives()
{
    LtEntity root = nullptr;
    for (const char *prefix : kArchivePrefixes)
        for (LtNat32 n = 1; n <= kLastArchiveNumber; ++n) {
            char file[64];
            std::snprintf(file, sizeof file, "%s%03u.rla", prefix, static_cast<unsigned>(n));
            // Flag 1: the tree read belongs to the current user.
            LtEntity tree = RlEntityRestoreFromFile(file, nullptr, kArchiveLists, 1);
            if (!tree)
                break;
            if (!root) {
                root = tree;
                continue;
            }
            if (!RlEntityMerge(root, tree, RlEntityMaskForFlag(1), 0)) {
                RlEntityDestroy(tree, 0);
                RlEntityDestroy(root, 0);
                return nullptr;
            }
            RlSessionTrace(nullptr, "Merged \"%s\"\n", file);
        }
    return root;
}

} // namespace

const char *const *RlApplicationArchivePrefixes(size_t *count)
{
    if (count)
        *count = std::size(kArchivePrefixes);
    return kArchivePrefixes;
}

LtStatus RlApplicationDataLoad(LtNat32 flags)
{
    if (!g_record)
        return kRefused;
    // A load replaces the archive an earlier one made.
    if (g_record->dataArchive)
        RlEntityDestroy(g_record->dataArchive, 0);
    g_record->dataArchive = nullptr;
    const LtNat32 user = g_record->currentUser, group = g_record->currentGroup, identity = g_record->identity;
    MakeCurrent(kManager, kManager);
    char name[256] = {};
    RlMessageIdToName(1, 1000, name);
    LtEntity archive = nullptr;
    const char *found = nullptr;
    if (!(flags & 0x10) &&
        !(RlSessionFindFile("rlpda.rla", kArchiveLists | kRlFileRead | kRlFileMustExist, nullptr, nullptr,
                            &found) &
          2) &&
        found) {
        const std::string path = found;
        archive = RlArchiveEntityCreate(name, path.c_str(), nullptr);
    }
    if (!archive)
        if (LtEntity root = MergeModuleArchives()) {
            SetText(root, kEntityNameVariable, name);
            archive = RlArchiveEntityCreate(name, nullptr, root);
            if (!archive)
                RlEntityDestroy(root, 0);
        }
    g_record->currentUser = user;
    g_record->currentGroup = group;
    g_record->identity = identity;
    RlSessionSetCurrentUser(identity);
    g_record->dataArchive = archive;
    return archive ? 0 : 2;
}

void RlApplicationDataRelease()
{
    if (g_record && g_record->dataArchive) {
        RlEntityDestroy(g_record->dataArchive, 0);
        g_record->dataArchive = nullptr;
    }
}

LtStatus RlApplicationStartStep()
{
    if (!g_record)
        return kRefused;
    ReplaceDiagnostics();
    // The kit runs every module's start step again at each update: the data
    // files are read at the first start of an opening only.
    if (g_record->dataFilesRead)
        return 0;
    g_record->dataFilesRead = true;
    const LtNat32 flags = g_snState ? g_snState->openFlags : 0;
    if (flags & 0x2)
        RlApplicationDataLoad(flags & 0x10);
    RlEntityClassIconsLoad();
    if ((flags & 0x2) && g_record->dataArchive)
        RlEntityUpdate(g_record->dataArchive, 0, nullptr);
    return 0;
}

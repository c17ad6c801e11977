// The options store: typed reads with defaults and inheritance, typed writes
// that skip unchanged values, over the settings files of LcUSysRegistryPosix.

#include "registry/LcUSysRegistry.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "container/LcUDict.h"
#include "container/LcUVector.h"
#include "error/LcUError.h"
#include "platform/LcUSysRegistryPosix.h"
#include "registry/LcUSysRegistrySectionHandle.h"
#include "registry/LcUSysRegistryStore.h"
#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

typedef LcUSysRegistryStore::Value Value;
typedef LcUSysRegistryPosix::Tree Tree;

LcUComponent s_component;

const char kCompanyKey[] = "Tarnwick";
const char kProductKey[] = "Tarnwick";
const char kVersionKey[] = "4.0";

constexpr size_t kRootSize = 512;
char s_user_root[kRootSize];
char s_install_root[kRootSize];
std::vector<std::pair<std::string, std::string>> *s_inherit_roots = nullptr;
int s_install_rights = 0;

// Largest stored data each kind of read accepts, in bytes (terminator included).
constexpr size_t kIntLimit = 4;
constexpr size_t kFloatLimit = 64;
constexpr size_t kTextLimit = 2000;
constexpr size_t kCompareLimit = 2048;
constexpr size_t kCopyLimit = 2000;
constexpr size_t kRegCopyLimit = 520;

// root, "\\", section as one key path; empty when too long or unusable.
std::string KeyPath(const char *root, const char *section)
{
    size_t length = strlen(root) + 1 + (section ? strlen(section) : 0);
    if (length > size_t(LcUSysRegistry::kMaxKeyPath))
        return std::string();
    std::string joined = root;
    joined.push_back('\\');
    if (section)
        joined.append(section);
    return LcUSysRegistryStore::NormaliseKey(joined.c_str());
}

// The defaults held back while a DeferDefaults lives, per tree, by full key
// path. Never destroyed, so that a read during the process's exit finds them.
struct HeldDefaults
{
    std::mutex m_mutex;
    int m_depth = 0;
    LcUSysRegistryStore m_trees[2];
    bool m_any[2] = {};
};

HeldDefaults &Held()
{
    static HeldDefaults *const held = new HeldDefaults;
    return *held;
}

int TreeIndex(Tree tree)
{
    return tree == LcUSysRegistryPosix::eMachineTree ? 1 : 0;
}

// Holds a default for key in each tree named (a key left empty names none)
// while defaults are held back; false when they are not. The first default
// held for a name stays, as a written default would.
bool HoldDefault(const std::string &userKey, const std::string &machineKey, const Value &value)
{
    HeldDefaults &held = Held();
    std::lock_guard<std::mutex> lock(held.m_mutex);
    if (held.m_depth <= 0)
        return false;
    if (value.m_name.empty())
        return true;
    for (int tree = 0; tree < 2; ++tree) {
        const std::string &key = tree == 0 ? userKey : machineKey;
        LcUSysRegistryStore &store = held.m_trees[tree];
        if (key.empty() || store.FindValue(key, value.m_name.c_str()))
            continue;
        store.SetValue(key, value);
        held.m_any[tree] = true;
    }
    return true;
}

// The held default at key/name of a tree, copied out.
bool FindHeld(Tree tree, const std::string &key, const char *name, Value *out)
{
    HeldDefaults &held = Held();
    std::lock_guard<std::mutex> lock(held.m_mutex);
    if (!held.m_any[TreeIndex(tree)])
        return false;
    const Value *value = held.m_trees[TreeIndex(tree)].FindValue(key, name);
    if (!value)
        return false;
    *out = *value;
    return true;
}

// Writes a tree's held defaults in one edit, each only where the file holds
// no value of its name; 1 when written or nothing was held.
int FlushHeld(Tree tree)
{
    LcUSysRegistryStore defaults;
    {
        HeldDefaults &held = Held();
        std::lock_guard<std::mutex> lock(held.m_mutex);
        if (!held.m_any[TreeIndex(tree)])
            return 1;
        std::swap(defaults, held.m_trees[TreeIndex(tree)]);
        held.m_any[TreeIndex(tree)] = false;
    }
    return LcUSysRegistryPosix::Edit(tree, [&](LcUSysRegistryStore &store) {
        for (const LcUSysRegistryStore::Key &key : defaults.Keys())
            for (const Value &value : key.m_values)
                if (!store.FindValue(key.m_path, value.m_name.c_str()))
                    store.SetValue(key.m_path, value);
        return 1;
    });
}

// Every change of a tree's file goes through here: the tree's held defaults
// are written first, so the file ends as if they had been written when read.
int EditTree(Tree tree, const std::function<int(LcUSysRegistryStore &)> &edit)
{
    FlushHeld(tree);
    return LcUSysRegistryPosix::Edit(tree, edit);
}

// The value at key/name in a tree when it has the type and fits the limit.
bool ReadFrom(Tree tree, const std::string &key, const char *name, int type, size_t limit, Value *out)
{
    if (key.empty() || !name || !*name)
        return false;
    std::shared_ptr<const LcUSysRegistryStore> store = LcUSysRegistryPosix::Snapshot(tree);
    const Value *value = store->FindValue(key, name);
    Value held;
    if (!value && FindHeld(tree, key, name, &held))
        value = &held;
    if (!value || value->m_type != type || value->DataSize() > limit)
        return false;
    *out = *value;
    return true;
}

// Stores value at key in a tree; with keepExisting only when the key holds no
// value of that name yet, whatever its type or size.
int WriteTo(Tree tree, const std::string &key, const Value &value, bool keepExisting = false)
{
    if (key.empty() || value.m_name.empty())
        return 0;
    return EditTree(tree, [&](LcUSysRegistryStore &store) {
        if (keepExisting && store.FindValue(key, value.m_name.c_str()))
            return 0;
        return store.SetValue(key, value);
    });
}

// Copies the value name of section below an older root into the same section
// below the current user root of the target tree; then reads it back.
bool InheritFrom(Tree from, const char *oldRoot, const char *section, const char *name, Tree to, int type,
                 size_t limit, Value *out)
{
    Value old;
    std::string oldKey = KeyPath(oldRoot, section);
    if (oldKey.empty())
        return false;
    std::shared_ptr<const LcUSysRegistryStore> store = LcUSysRegistryPosix::Snapshot(from);
    const Value *found = store->FindValue(oldKey, name);
    if (!found || found->DataSize() > kCopyLimit)
        return false;
    old = *found;
    std::string newKey = KeyPath(s_user_root, section);
    if (!WriteTo(to, newKey, old))
        return false;
    // The search ends at the first copy, whatever its type.
    if (!ReadFrom(to, newKey, name, type, limit, out))
        out->m_name.clear();
    return true;
}

// The read path of every Get: user copy, machine copy, then the older roots.
bool ReadValue(const char *section, const char *name, int type, size_t limit, LcUSysRegistry::Mode mode,
               Value *out)
{
    if (!name || !*name)
        return false;
    if ((mode & LcUSysRegistry::eUser) &&
        ReadFrom(LcUSysRegistryPosix::eUserTree, KeyPath(s_user_root, section), name, type, limit, out))
        return true;
    if (ReadFrom(LcUSysRegistryPosix::eMachineTree, KeyPath(s_install_root, section), name, type, limit, out))
        return true;
    if ((mode & LcUSysRegistry::eInherit) && s_inherit_roots) {
        Tree to = (mode & LcUSysRegistry::eUser) ? LcUSysRegistryPosix::eUserTree
                                                 : LcUSysRegistryPosix::eMachineTree;
        for (const auto &root : *s_inherit_roots) {
            if ((mode & LcUSysRegistry::eUser) &&
                InheritFrom(LcUSysRegistryPosix::eUserTree, root.first.c_str(), section, name, to, type,
                            limit, out))
                return !out->m_name.empty();
            if (InheritFrom(LcUSysRegistryPosix::eMachineTree, root.second.c_str(), section, name, to, type,
                            limit, out))
                return !out->m_name.empty();
        }
    }
    return false;
}

// The write path of every Set and of the default write-back.
int WriteValue(const char *section, const Value &value, LcUSysRegistry::Mode mode, bool keepExisting = false)
{
    int written = 0;
    if (mode & LcUSysRegistry::eUser)
        written |=
            WriteTo(LcUSysRegistryPosix::eUserTree, KeyPath(s_user_root, section), value, keepExisting);
    if ((mode & LcUSysRegistry::eInstall) && s_install_rights)
        written |=
            WriteTo(LcUSysRegistryPosix::eMachineTree, KeyPath(s_install_root, section), value, keepExisting);
    return written ? 1 : 0;
}

// The write-back of a default after a read found nothing it could use. A copy
// may still hold a value of that name that the read could not take (another
// type, or too long): it is the user's and is never replaced by a default.
// A default larger than the read's limit is not written, as it could not be
// read back either.
void WriteDefault(const char *section, const Value &value, size_t limit, LcUSysRegistry::Mode mode)
{
    if (value.DataSize() > limit)
        return;
    // A copy's file that already holds a value of that name keeps it when the
    // held defaults are written.
    const std::string userKey =
        (mode & LcUSysRegistry::eUser) ? KeyPath(s_user_root, section) : std::string();
    const std::string machineKey = ((mode & LcUSysRegistry::eInstall) && s_install_rights)
                                       ? KeyPath(s_install_root, section)
                                       : std::string();
    if (!HoldDefault(userKey, machineKey, value))
        WriteValue(section, value, mode, true);
}

// Set: nothing is written when the value is already stored with the same data.
// A value larger than reads of its kind accept (limit) is refused: it could
// never be read back.
int SetValue(const char *section, const char *name, const Value &value, size_t limit,
             LcUSysRegistry::Mode mode)
{
    if (!name || !*name || value.DataSize() > limit)
        return 0;
    Value current;
    if (ReadValue(section, name, value.m_type, kCompareLimit, mode, &current) && current.SameData(value))
        return 1;
    return WriteValue(section, value, mode);
}

Value MakeNumber(const char *name, int number)
{
    Value v;
    v.m_name = name ? name : "";
    v.m_type = LcUSysRegistryStore::eInt32;
    v.m_number = number;
    return v;
}

Value MakeText(const char *name, const char *text)
{
    Value v;
    v.m_name = name ? name : "";
    v.m_type = LcUSysRegistryStore::eText;
    v.m_text = text ? text : "";
    return v;
}

std::string FloatText(double value)
{
    LcUStringBuffer text;
    text.FormatCFloat(value, 19, 17);
    return text.GetString() ? text.GetString() : "";
}

const char *Shown(const char *text)
{
    return text ? text : "(null)";
}

// The read log names the section, the value and whether the default was
// used; the value itself is never logged, since options may hold secrets.
void LogRead(const char *kind, const char *section, const char *name, bool found)
{
    LcUError::Log("RegGet%s \"%s\" \"%s\" %s\n", kind, Shown(section), Shown(name), found ? "->" : "=");
}

// The value names of key in a tree, or with keys the names of its sub-keys.
std::vector<std::string> CollectNames(Tree tree, const std::string &key, int keys)
{
    std::vector<std::string> names;
    if (key.empty())
        return names;
    std::shared_ptr<const LcUSysRegistryStore> store = LcUSysRegistryPosix::Snapshot(tree);
    if (keys)
        store->SubKeyNames(key, &names);
    else
        store->ValueNames(key, &names);
    // Held defaults are listed as the written ones would be.
    HeldDefaults &held = Held();
    std::lock_guard<std::mutex> lock(held.m_mutex);
    if (held.m_any[TreeIndex(tree)]) {
        if (keys)
            held.m_trees[TreeIndex(tree)].SubKeyNames(key, &names);
        else
            held.m_trees[TreeIndex(tree)].ValueNames(key, &names);
    }
    return names;
}

} // namespace

// ---------------------------------------------------------------------------
// Component

int LcUSysRegistry::Initialise()
{
    LcUComponent::Start start(&s_component, "LcUSysRegistry", "LcUSysRegistry.cpp");
    if (!start.IsFirst())
        return 0;
    LcUError::Initialise();
    LcUString::Initialise();
    LcUDict::Initialise();
    LcUVector::Initialise();
    s_user_root[0] = 0;
    s_install_root[0] = 0;
    s_inherit_roots = new std::vector<std::pair<std::string, std::string>>;
    s_install_rights = LcUSysRegistryPosix::MachineWritable();
    std::string base = std::string(kCompanyKey) + "\\" + kProductKey + "\\" + kVersionKey;
    SetRoot(("Software\\" + base).c_str(), ("SOFTWARE\\" + base).c_str());
    AddInheritRoot("Software\\Tarnwick", "SOFTWARE\\Tarnwick");
    AddInheritRoot("Software\\Tarnwick\\Tarnwick\\3.0", "SOFTWARE\\Tarnwick\\Tarnwick\\3.0");
    AddInheritRoot("Software\\Rayloom\\Tarnwick\\2.0", "SOFTWARE\\Rayloom\\Tarnwick\\2.0");
    AddInheritRoot("Software\\Rayloom\\Tarnwick Wendal", "SOFTWARE\\Rayloom\\Tarnwick Wendal");
    return 1;
}

int LcUSysRegistry::Terminate()
{
    FlushDefaults();
    if (!s_component.Terminate())
        return 0;
    s_user_root[0] = 0;
    s_install_root[0] = 0;
    delete s_inherit_roots;
    s_inherit_roots = nullptr;
    s_install_rights = 0;
    LcUVector::Terminate();
    LcUDict::Terminate();
    LcUString::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcUSysRegistry::IsInitialised()
{
    return s_component.IsInitialised();
}

// ---------------------------------------------------------------------------
// Typed reads

int LcUSysRegistry::GetInt32(const char *section, const char *name, int defaultValue, Mode mode)
{
    Value value;
    if (ReadValue(section, name, LcUSysRegistryStore::eInt32, kIntLimit, mode, &value)) {
        LogRead("I", section, name, true);
        return value.m_number;
    }
    if (mode & eWriteDefault)
        WriteDefault(section, MakeNumber(name, defaultValue), kIntLimit, mode);
    LogRead("I", section, name, false);
    return defaultValue;
}

int LcUSysRegistry::GetBoolean(const char *section, const char *name, int defaultValue, Mode mode)
{
    return GetInt32(section, name, defaultValue ? 1 : 0, mode);
}

double LcUSysRegistry::GetFloat(const char *section, const char *name, double defaultValue, Mode mode)
{
    Value value;
    if (ReadValue(section, name, LcUSysRegistryStore::eText, kFloatLimit, mode, &value)) {
        double number = 0;
        if (LcUStringBuffer::ReadCFloat(value.m_text.c_str(), &number)) {
            LogRead("F", section, name, true);
            return number;
        }
        // An unreadable text is left as it is; the default stands in for it.
        LogRead("F", section, name, false);
        return defaultValue;
    }
    if (mode & eWriteDefault)
        WriteDefault(section, MakeText(name, FloatText(defaultValue).c_str()), kFloatLimit, mode);
    LogRead("F", section, name, false);
    return defaultValue;
}

void LcUSysRegistry::GetString(const char *section, const char *name, const char *defaultValue,
                               LcUStringBuffer *out, Mode mode)
{
    Value value;
    if (ReadValue(section, name, LcUSysRegistryStore::eText, kTextLimit, mode, &value)) {
        if (out)
            out->SetString(value.m_text.c_str());
        LogRead("A", section, name, true);
        return;
    }
    if (defaultValue && (mode & eWriteDefault))
        WriteDefault(section, MakeText(name, defaultValue), kTextLimit, mode);
    if (out)
        out->SetString(defaultValue);
    LogRead("A", section, name, false);
}

void LcUSysRegistry::GetWideString(const char *section, const char *name, const unsigned short *defaultValue,
                                   LcUWideStringBuffer *out, Mode mode)
{
    Value value;
    if (ReadValue(section, name, LcUSysRegistryStore::eText, kTextLimit, mode, &value)) {
        if (out)
            out->SetFromMultiString(value.m_text.c_str());
        LogRead("W", section, name, true);
        return;
    }
    if (defaultValue && (mode & eWriteDefault)) {
        LcUStringBuffer text;
        if (LcUWideString::ExtractMultiString(defaultValue, &text))
            WriteDefault(section, MakeText(name, text.GetString()), kTextLimit, mode);
    }
    if (out)
        out->SetString(defaultValue);
    LogRead("W", section, name, false);
}

// ---------------------------------------------------------------------------
// Typed writes

int LcUSysRegistry::SetInt32(const char *section, const char *name, int value, Mode mode)
{
    return SetValue(section, name, MakeNumber(name, value), kIntLimit, mode);
}

int LcUSysRegistry::SetBoolean(const char *section, const char *name, int value, Mode mode)
{
    return SetInt32(section, name, value ? 1 : 0, mode);
}

int LcUSysRegistry::SetFloat(const char *section, const char *name, double value, Mode mode)
{
    return SetValue(section, name, MakeText(name, FloatText(value).c_str()), kFloatLimit, mode);
}

int LcUSysRegistry::SetString(const char *section, const char *name, const char *value, Mode mode)
{
    if (!value)
        return 0;
    return SetValue(section, name, MakeText(name, value), kTextLimit, mode);
}

int LcUSysRegistry::SetWideString(const char *section, const char *name, const unsigned short *value,
                                  Mode mode)
{
    if (!value)
        return 0;
    LcUStringBuffer text;
    if (!LcUWideString::ExtractMultiString(value, &text))
        return 0;
    return SetValue(section, name, MakeText(name, text.GetString()), kTextLimit, mode);
}

void LcUSysRegistry::MakeSubSection(LcUStringBuffer *out, const char *section, const char *sub)
{
    if (!out)
        return;
    std::string joined = section ? section : "";
    joined.push_back('\\');
    if (sub)
        joined.append(sub);
    out->SetString(joined.c_str());
}

// ---------------------------------------------------------------------------
// Sections

LcUSysRegistrySectionHandle *LcUSysRegistry::OpenSection(const char *section, Mode mode, int keys)
{
    LcUSysRegistrySectionHandle *handle = new LcUSysRegistrySectionHandle;
    auto collect = [&](Tree tree, const char *root) {
        for (const std::string &name : CollectNames(tree, KeyPath(root, section), keys))
            handle->AddName(name.c_str());
    };
    if (mode & eUser)
        collect(LcUSysRegistryPosix::eUserTree, s_user_root);
    collect(LcUSysRegistryPosix::eMachineTree, s_install_root);
    if ((mode & eInherit) && s_inherit_roots)
        for (const auto &root : *s_inherit_roots) {
            if (mode & eUser)
                collect(LcUSysRegistryPosix::eUserTree, root.first.c_str());
            collect(LcUSysRegistryPosix::eMachineTree, root.second.c_str());
        }
    handle->Start();
    return handle;
}

void LcUSysRegistry::CloseSection(LcUSysRegistrySectionHandle *handle)
{
    delete handle;
}

// ---------------------------------------------------------------------------
// Roots

void LcUSysRegistry::GetBaseKey(LcUStringBuffer *out)
{
    std::string base = std::string(kCompanyKey) + "\\" + kProductKey + "\\" + kVersionKey;
    out->SetString(base.c_str());
}

void LcUSysRegistry::GetCompanyKey(LcUStringBuffer *out)
{
    out->SetString(kCompanyKey);
}
void LcUSysRegistry::GetProductKey(LcUStringBuffer *out)
{
    out->SetString(kProductKey);
}
void LcUSysRegistry::GetVersionKey(LcUStringBuffer *out)
{
    out->SetString(kVersionKey);
}

const char *LcUSysRegistry::GetUserRoot()
{
    return s_user_root;
}
const char *LcUSysRegistry::GetInstallRoot()
{
    return s_install_root;
}

void LcUSysRegistry::SetRoot(const char *user, const char *install)
{
    snprintf(s_user_root, kRootSize, "%s", user ? user : "");
    snprintf(s_install_root, kRootSize, "%s", install ? install : "");
}

void LcUSysRegistry::AddInheritRoot(const char *user, const char *machine)
{
    if (!s_inherit_roots)
        return;
    s_inherit_roots->emplace_back(user ? user : "", machine ? machine : "");
}

int LcUSysRegistry::HasInstallRights()
{
    return s_install_rights;
}

// ---------------------------------------------------------------------------
// Key trees

namespace
{
// The tree named by the modes RegZapKey and RegCopyKey accept.
bool TreeOfMode(LcUSysRegistry::Mode mode, Tree *tree)
{
    if (mode == 9)
        *tree = LcUSysRegistryPosix::eUserTree;
    else if (mode == 4)
        *tree = LcUSysRegistryPosix::eMachineTree;
    else
        return false;
    return true;
}
} // namespace

int LcUSysRegistry::RegZapKey(Mode mode, const char *key)
{
    Tree tree;
    std::string path = LcUSysRegistryStore::NormaliseKey(key);
    if (!TreeOfMode(mode, &tree) || path.empty())
        return 0;
    return EditTree(tree, [&](LcUSysRegistryStore &store) { return store.RemoveTree(path); });
}

int LcUSysRegistry::RegCopyKey(Mode fromMode, const char *fromKey, Mode toMode, const char *toKey,
                               int zapFirst)
{
    Tree from, to;
    std::string source = LcUSysRegistryStore::NormaliseKey(fromKey);
    std::string target = LcUSysRegistryStore::NormaliseKey(toKey);
    if (!TreeOfMode(fromMode, &from) || !TreeOfMode(toMode, &to) || source.empty() || target.empty())
        return 0;
    // The copy takes held defaults of the source as written ones.
    FlushHeld(from);
    std::shared_ptr<const LcUSysRegistryStore> sourceStore = LcUSysRegistryPosix::Snapshot(from);
    if (!sourceStore->KeyExists(source))
        return 0;
    // Copy what the source holds before the target changes: source and target
    // may overlap in one tree.
    std::vector<std::pair<std::string, LcUSysRegistryStore::Key>> keys;
    {
        std::vector<std::pair<std::string, const LcUSysRegistryStore::Key *>> below;
        sourceStore->KeysBelow(source, &below);
        for (const auto &entry : below)
            keys.emplace_back(entry.first, *entry.second);
    }
    return EditTree(to,
                    [&](LcUSysRegistryStore &store) {
                        if (zapFirst)
                            store.RemoveTree(target);
                        store.CreateKey(target);
                        int complete = 1;
                        for (const auto &entry : keys) {
                            std::string path = entry.first.empty() ? target : target + "\\" + entry.first;
                            store.CreateKey(path);
                            for (const Value &value : entry.second.m_values) {
                                // Names and data longer than the copy buffer are not copied.
                                if (value.m_name.size() + 1 > kRegCopyLimit ||
                                    value.DataSize() > kRegCopyLimit) {
                                    complete = 0;
                                    continue;
                                }
                                store.SetValue(path, value);
                            }
                        }
                        // What was copied is kept even when some value was not: 2 writes the
                        // changes like 1 does but reports the copy as incomplete.
                        return complete ? 1 : 2;
                    }) == 1
               ? 1
               : 0;
}

// ---------------------------------------------------------------------------
// Write batches

namespace
{
std::atomic<int> s_fault_after_writes{0};
} // namespace

int LcUSysRegistry::WriteBatch::SetInt32(const char *section, const char *name, int value)
{
    if (!name || !*name)
        return 0;
    m_writes.push_back({section ? section : "", MakeNumber(name, value)});
    return 1;
}

int LcUSysRegistry::WriteBatch::SetString(const char *section, const char *name, const char *value)
{
    if (!name || !*name || !value)
        return 0;
    Value text = MakeText(name, value);
    if (text.DataSize() > kTextLimit)
        return 0;
    m_writes.push_back({section ? section : "", text});
    return 1;
}

int LcUSysRegistry::WriteBatch::RemoveSection(const char *section)
{
    if (!section || !*section)
        return 0;
    Write removal;
    removal.m_section = section;
    removal.m_remove = true;
    m_writes.push_back(std::move(removal));
    return 1;
}

void LcUSysRegistry::WriteBatch::SetFaultAfterWrites(int n)
{
    s_fault_after_writes = n > 0 ? n : 0;
}

int LcUSysRegistry::WriteBatch::Commit(Mode mode)
{
    std::vector<Write> writes;
    writes.swap(m_writes);
    if (writes.empty())
        return 1;
    auto commitTo = [&](Tree tree, const char *root) {
        // Key paths first: a batch with a path too long for the store writes nothing.
        std::vector<std::string> keys;
        for (const Write &write : writes) {
            keys.push_back(KeyPath(root, write.m_section.c_str()));
            if (keys.back().empty())
                return 0;
        }
        int fault = s_fault_after_writes;
        return EditTree(tree, [&](LcUSysRegistryStore &store) {
            for (size_t i = 0; i < writes.size(); ++i) {
                if (writes[i].m_remove)
                    store.RemoveTree(keys[i]);
                else
                    store.SetValue(keys[i], writes[i].m_value);
                if (fault > 0 && size_t(fault) == i + 1)
                    _exit(kFaultExitStatus);
            }
            return 1;
        });
    };
    int ok = 1;
    int any = 0;
    if (mode & eUser) {
        ok &= commitTo(LcUSysRegistryPosix::eUserTree, s_user_root);
        any = 1;
    }
    if ((mode & eInstall) && s_install_rights) {
        ok &= commitTo(LcUSysRegistryPosix::eMachineTree, s_install_root);
        any = 1;
    }
    return ok && any ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Held defaults

LcUSysRegistry::DeferDefaults::DeferDefaults()
{
    HeldDefaults &held = Held();
    std::lock_guard<std::mutex> lock(held.m_mutex);
    ++held.m_depth;
}

LcUSysRegistry::DeferDefaults::~DeferDefaults()
{
    HeldDefaults &held = Held();
    {
        std::lock_guard<std::mutex> lock(held.m_mutex);
        if (--held.m_depth > 0)
            return;
    }
    FlushDefaults();
}

int LcUSysRegistry::FlushDefaults()
{
    const int user = FlushHeld(LcUSysRegistryPosix::eUserTree);
    const int machine = FlushHeld(LcUSysRegistryPosix::eMachineTree);
    return user && machine ? 1 : 0;
}

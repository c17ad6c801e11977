#pragma once
// LcUSysRegistryStore: the contents of one settings file, and its text form.
//
// The file is UTF-8 text, one item per line:
//
//   # comment (also ";")
//   [Software\Tarnwick\Tarnwick\4.0\OpenGL]
//   "Acceleration"=int:2
//   "Vendor"=text:"Mesa \"llvmpipe\"\n"
//
// A line in brackets starts a key (its path, parts separated by "\"); the
// lines after it are its values: a quoted name, "=", a type and a value.
// Types: "int" (a signed 32-bit decimal number) and "text" (a quoted text).
// Quoted names and texts escape "\\", "\"" and control bytes (\n, \r, \t,
// \xHH). Key paths and value names compare without regard to case.
//
// The reader trusts nothing: a line it cannot read completely is skipped, so
// a damaged file loses at most the damaged lines and never stops a program.
// It counts such lines, so that a writer can keep the damaged file before it
// replaces it with what could be read.
//
// Keys and values are found through hash indexes on their case-folded path
// and name, so reading a file is linear in its length: a reader holds the
// lock other writers wait on, and a file of many thousand values must not
// keep them waiting.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class LcUSysRegistryStore
{
public:
    // Value types, numbered as the stored value types of the settings interface.
    enum Type
    {
        eText = 1,
        eInt32 = 4
    };

    struct Value
    {
        std::string m_name;
        int m_type = eText;
        int32_t m_number = 0;
        std::string m_text;

        // Size of the stored data in bytes: 4 for a number, the text and its terminator.
        size_t DataSize() const { return m_type == eInt32 ? 4 : m_text.size() + 1; }
        bool SameData(const Value &other) const;
    };

    struct Key
    {
        std::string m_path;
        std::vector<Value> m_values;
        // Position in m_values by case-folded name; kept by the store.
        std::unordered_map<std::string, size_t> m_value_index;
    };

    // Longest file the reader accepts; a longer one reads as empty.
    static constexpr size_t kMaxFileSize = 16u << 20;

    // Replaces the contents with what the text holds.
    void Parse(const char *data, size_t size);
    // The text form of the contents.
    std::string Serialise() const;

    // A key path with empty parts removed; empty when the path is null, empty,
    // or holds a control character.
    static std::string NormaliseKey(const char *path);
    // Joins two key paths with "\".
    static std::string JoinKey(const std::string &a, const char *b);
    static bool SameName(const std::string &a, const char *b);
    // The name with ASCII capitals made small: equal for names that SameName
    // finds equal, so it can key a hash table.
    static std::string FoldName(const char *name);

    // The value, or null.
    const Value *FindValue(const std::string &key, const char *name) const;
    // Stores a value (creating the key); marks the store changed unless the
    // same value was there. Returns 0 for an empty key or a null name.
    int SetValue(const std::string &key, const Value &value);
    // 1 when the key or a key below it exists.
    int KeyExists(const std::string &key) const;
    // Creates an empty key when no key of that path exists.
    void CreateKey(const std::string &key);
    // Removes the key and every key below it; 1 when anything was there.
    int RemoveTree(const std::string &key);
    // The value names of a key, and the names of the keys directly below it.
    void ValueNames(const std::string &key, std::vector<std::string> *out) const;
    void SubKeyNames(const std::string &key, std::vector<std::string> *out) const;
    // Every key at or below key, with its path relative to key ("" for key itself).
    void KeysBelow(const std::string &key, std::vector<std::pair<std::string, const Key *>> *out) const;

    const std::vector<Key> &Keys() const { return m_keys; }
    bool IsChanged() const { return m_changed; }
    // Lines of the text last parsed that were neither blank, comments, key
    // headers nor values that could be read completely.
    size_t GetDamagedLines() const { return m_damaged_lines; }

private:
    Key *FindKey(const std::string &key);
    const Key *FindKey(const std::string &key) const;
    // The key of that path, created when missing.
    Key *AddKey(const std::string &key);
    // Stores a value in a key: replaces the one of the same name or appends.
    // Returns whether the key's data changed.
    static bool PutValue(Key *key, const Value &value);
    void RebuildKeyIndex();

    std::vector<Key> m_keys;
    // Position in m_keys by case-folded path.
    std::unordered_map<std::string, size_t> m_key_index;
    bool m_changed = false;
    size_t m_damaged_lines = 0;
};

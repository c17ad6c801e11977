// Fuzz target of the settings file reader: any input must parse without a
// fault, what it gives must write out and read back to the same text, and
// every value it holds must be found again by name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "registry/LcUSysRegistryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    LcUSysRegistryStore store;
    store.Parse(reinterpret_cast<const char *>(data), size);
    std::string once = store.Serialise();
    LcUSysRegistryStore again;
    again.Parse(once.data(), once.size());
    if (again.Serialise() != once)
        abort();
    // Look-ups over whatever was read, also in other cases: the indexes must
    // find every key and value whatever case it is asked for in.
    auto upper = [](std::string text) {
        for (char &c : text)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        return text;
    };
    for (const LcUSysRegistryStore::Key &key : store.Keys())
        for (const LcUSysRegistryStore::Value &value : key.m_values) {
            const LcUSysRegistryStore::Value *found = again.FindValue(key.m_path, value.m_name.c_str());
            if (!found || !found->SameData(value))
                abort();
            if (again.FindValue(upper(key.m_path), upper(value.m_name).c_str()) != found)
                abort();
        }
    return 0;
}

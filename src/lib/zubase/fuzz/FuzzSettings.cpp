// Fuzz target of the settings file reader: any input must parse without a
// fault, and what it gives must write out and read back to the same text.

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
  // Look-ups over whatever was read.
  for (const LcUSysRegistryStore::Key &key : store.Keys())
    for (const LcUSysRegistryStore::Value &value : key.m_values)
      if (!again.FindValue(key.m_path, value.m_name.c_str()))
        abort();
  return 0;
}

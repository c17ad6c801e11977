#pragma once
// LcOaProperty: a named value, an LcOaName and an LcOaData. Property
// attributes, find conditions, option pages and plug-in parameters keep
// their values as properties. A property is no persistent object of its
// own: its owner writes it inside its own contents.

#include <cstddef>

#include "registry/LcUSysRegistry.h"
#include "value/LcOaData.h"

class LcOaName;
class LcUReadStream;
class LcUWriteStream;

class LcOaProperty
{
public:
    // Component "LcOaProperty": starts LcOaData.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    LcOaProperty();
    explicit LcOaProperty(LcOaName *name);
    explicit LcOaProperty(const LcOaData &value);
    LcOaProperty(LcOaName *name, const LcOaData &value);
    LcOaProperty(const LcOaProperty &other);
    LcOaProperty &operator=(const LcOaProperty &other);
    ~LcOaProperty();

    // Takes a reference on the new name before releasing the old one.
    void SetName(LcOaName *name);
    LcOaName *GetName() const { return m_name; }
    void SetValue(const LcOaData &value) { m_value = value; }
    const LcOaData &GetValue() const { return m_value; }
    LcOaData &EditValue() { return m_value; }
    // Releases the name; the value becomes no value.
    void Clear();

    // The name's user and internal names, null without a name; the NotNull
    // forms give an empty text instead.
    const unsigned short *GetUserNameA() const;
    const char *GetInternalName() const;
    const unsigned short *GetUserNameNotNull() const;
    const char *GetInternalNameNotNull() const;

    // Names equal (both absent, or equal as names) and values equal.
    int Equal(const LcOaProperty &other) const;
    bool operator==(const LcOaProperty &other) const { return Equal(other) != 0; }
    bool operator!=(const LcOaProperty &other) const { return !Equal(other); }

    // The name as a name reference (stored once per stream), then the value.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

    // The value's text form under the value name that is the property's
    // internal name. A property without name stores nothing (0).
    int WriteRegistry(const char *section, LcUSysRegistry::Mode mode) const;
    void ReadRegistry(const char *section, LcUSysRegistry::Mode mode);
    void ReadRegistry(const char *section, const LcOaData &defaultValue, LcUSysRegistry::Mode mode);

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block, std::size_t size);

private:
    LcOaName *m_name;
    LcOaData m_value;
};

#pragma once
// LcOaPropertyVector: an ordered list of properties that owns them. Copying
// the vector copies every property; order matters for equality.

#include "container/LcUOwnPtrVector.h"
#include "property/LcOaProperty.h"

class LcUWideStringBuffer;

class LcOaPropertyVector : public LcUOwnPtrVector<LcOaProperty>
{
public:
    LcOaPropertyVector() = default;
    LcOaPropertyVector(const LcOaPropertyVector &other) = default;
    LcOaPropertyVector &operator=(const LcOaPropertyVector &other) = default;
    ~LcOaPropertyVector() = default;

    // Each appends a property holding a reference on name and the value of
    // the matching kind.
    void AddData(LcOaName *name, const LcOaData &value);
    void AddFloat(LcOaName *name, double value);
    void AddLinearFloat(LcOaName *name, double value);
    void AddAngularFloat(LcOaName *name, double value);
    void AddInt32(LcOaName *name, int value);
    void AddBoolean(LcOaName *name, int value);
    void AddWideString(LcOaName *name, const unsigned short *value);
    void AddTime(LcOaName *name, long value);
    void AddName(LcOaName *name, LcOaName *value);

    // The value of property `index` when the index is inside the vector and
    // the kind matches (any float kind for the float), else 0 or null.
    double GetSafeLinearFloat(int index) const;
    int GetSafeInt32(int index) const;
    int GetSafeBoolean(int index) const;
    const unsigned short *GetSafeWideString(int index) const;
    long GetSafeTime(int index) const;
    LcOaName *GetSafeName(int index) const;

    int Equal(const LcOaPropertyVector &other) const { return Equal(*this, other); }
    static int Equal(const LcOaPropertyVector &a, const LcOaPropertyVector &b);
    bool operator==(const LcOaPropertyVector &other) const { return Equal(other) != 0; }
    bool operator!=(const LcOaPropertyVector &other) const { return !Equal(other); }

    // Orders the properties by the user names of their names in the
    // locale's collation; properties without a user name come first.
    void Sort();
    // One line per property: user name, ": ", the value's text, CR LF.
    void Format(LcUWideStringBuffer *out) const;

    // Every property under its internal name; reading keeps the current
    // value of a property the store lacks.
    void WriteRegistry(const char *section, LcUSysRegistry::Mode mode) const;
    void ReadRegistry(const char *section, LcUSysRegistry::Mode mode);

private:
    const LcOaData *GetData(int index) const;
};

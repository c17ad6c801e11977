// LcOaSceneBase: a named scene object (every node and attribute): a user
// name that users see and a shared class name.
//
// From document version 22 on, the contents of every scene object begin with
// its user name and class name; older layouts kept them elsewhere, and the
// classes use the "IfOldVersion" helpers where their old layout had them.
#pragma once

#include <cstdint>

#include "object/LcOaBase.h"
#include "string/LcUWideString.h"

class LcOaName;
class LcUWideStringBuffer;
class LcOaGraphBaseData;
class LcOaExplicitDict;

class LcOaSceneBase : public LcOaBase
{
public:
    // Modification flags reported by nodes and attributes.
    enum ModifyFlags
    {
        eMODIFY_TRANSFORM = 1,
        eMODIFY_MATERIAL = 2,
        eMODIFY_SEMANTIC_PRIORITY = 32,
        eMODIFY_GEOMETRY = 64,
        eMODIFY_VISIBILITY = 128
    };

    LcOaSceneBase() = default;
    ~LcOaSceneBase() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;

    virtual void GetUserNameA(LcUWideStringBuffer *out) const;
    // The class name's user name; without one, GetClassNameA widened.
    virtual void GetClassUserName(LcUWideStringBuffer *out) const;
    // The class's name as users read it: the class name's user name; without
    // a class name, the localised text of the registry's type name (so an
    // unnamed group reads "Group", not "LcOaExGroup"), else GetClassUserName.
    // Stored paths compare GetClassUserName, which this leaves alone.
    void GetClassDisplayName(LcUWideStringBuffer *out) const;
    // The class name's internal name; without one, the registry's type name.
    virtual const char *GetClassNameA() const;
    virtual void Notify(unsigned int flags);
    virtual void ProcessUpdate(LcOaGraphBaseData *data) = 0;
    // The explicit form of the object, converting what it holds; an object
    // that is already explicit answers itself.
    virtual LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict);
    // Gives an explicit copy this object's user name and its class name as
    // interned by the dictionary; nothing when target is this object.
    void MakeContentsExplicit(LcOaExplicitDict *dict, LcOaSceneBase *target) const;

    // Takes a reference on the new name and releases the old one.
    void SetClassNameEx(LcOaName *name);
    LcOaName *GetClassNameEx() const { return m_class_name; }
    // Change the class-name object itself, in place.
    void UpdateClassNameInternal(const char *internalName);
    void UpdateClassUserNameInternal(const unsigned short *userName);
    void SetUserName(const unsigned short *name);
    void SetUserNameEx(const unsigned short *name) { SetUserName(name); }
    const unsigned short *GetUserNameEx() const { return m_user_name.GetString(); }
    // A number that changes whenever the user name of any scene object is
    // set or read, on any thread: what was worked out from user names at
    // one stamp holds while the stamp stays.
    static std::uint64_t GetUserNamesStamp();

    // Below version 22: the user name and class name (or the class name
    // alone, "Anon") where an old layout kept them; nothing from 22 on.
    void WriteExplicitNamesIfOldVersion(LcUWriteStream *stream) const;
    void ReadExplicitNamesIfOldVersion(LcUReadStream *stream);
    void WriteAnonExplicitNamesIfOldVersion(LcUWriteStream *stream) const;
    void ReadAnonExplicitNamesIfOldVersion(LcUReadStream *stream);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

private:
    void WriteNames(LcUWriteStream *stream, int withUserName) const;
    void ReadNames(LcUReadStream *stream, int withUserName);

    LcUWideString m_user_name;
    LcOaName *m_class_name = nullptr;
};

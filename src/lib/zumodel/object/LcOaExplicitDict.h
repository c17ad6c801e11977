// LcOaExplicitDict: carries one conversion of a scene graph to explicit
// form (objects that store all their names and data themselves, so that a
// document holds them): each converted object's explicit copy, so that an
// object reached twice is converted once and sharing stays, and the class
// names given to the copies, interned so that copies of one class share one
// name. Lives for one conversion; holds a reference on every object and
// copy it records.
#pragma once

#include <unordered_map>

#include "name/LcOaNameDict.h"

class LcOaSceneBase;
class LcOaName;

class LcOaExplicitDict
{
public:
    LcOaExplicitDict() = default;
    // Releases every object and copy, then the names.
    ~LcOaExplicitDict();
    LcOaExplicitDict(const LcOaExplicitDict &) = delete;
    LcOaExplicitDict &operator=(const LcOaExplicitDict &) = delete;

    // Records object -> its explicit form, taking a reference on both.
    void Enter(LcOaSceneBase *object, LcOaSceneBase *explicitForm);
    // The explicit form recorded for object, or null.
    LcOaSceneBase *Find(const LcOaSceneBase *object) const;
    int Size() const { return (int)m_conversions.size(); }
    // The interned class name of the pair.
    LcOaName *FindName(const unsigned short *userName, const char *internalName)
    {
        return m_names.Find(userName, internalName);
    }

private:
    std::unordered_map<const LcOaSceneBase *, LcOaSceneBase *> m_conversions;
    LcOaNameDict m_names;
};

// LcOaExGroup: the explicit (stored) form of a group. It differs from a
// group only in its type and in keeping its names in its own part for
// documents older than version 22.
#pragma once

#include "scene/LcOaGroup.h"

class LcOaExGroup : public LcOaGroup
{
public:
    LcOaExGroup() = default;
    ~LcOaExGroup() override;
    int GetType() const override;
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    // Converts its contents in place and answers itself when it is exactly an
    // explicit group.
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);
};

// LcOaExSemanticPriority: the stored semantic priority.
#pragma once

#include "attribute/LcOaSemanticPriority.h"

class LcOaName;

class LcOaExSemanticPriority : public LcOaSemanticPriority
{
public:
    // Names the attribute's class by name, taking a reference on it.
    void SetClassUserName(LcOaName *name) { SetClassNameEx(name); }
    // The smallest priority a document may give: zero, negative and
    // not-a-number priorities read as this, so that weights stay finite
    // numbers and instances stay ordered by them.
    static constexpr double kSmallestPriority = 1e-6;

    explicit LcOaExSemanticPriority(double priority = 1.0) : m_priority(priority) {}
    ~LcOaExSemanticPriority() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The priority part; below version 22 the names; the priority (float).
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;
    double Execute() const override { return m_priority; }

    double GetPriority() const { return m_priority; }
    // Stores the priority and tells the owners.
    void SetPriority(double priority);

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);

private:
    double m_priority;
};

// LcOpElementCopy: a stored form of one element's contents, made by the
// element's class (CreateCopy), filled by the element (Capture) and set back
// into an element (Apply). Element records and undo records keep them.
#pragma once

class LcOpElementClass;
class LcOpElementReadContext;
class LcOpElementWriteContext;
class LcOpModelAction;

class LcOpElementCopy
{
public:
    LcOpElementCopy(const LcOpElementCopy &) = delete;
    LcOpElementCopy &operator=(const LcOpElementCopy &) = delete;
    virtual ~LcOpElementCopy();

    virtual void WriteContents(LcOpElementWriteContext *context) const = 0;
    virtual void ReadContents(LcOpElementReadContext *context) = 0;
    virtual unsigned EstimateWriteSize(LcOpElementWriteContext *context, void *detail) const;
    virtual void UpdateModel(LcOpModelAction *action);

    const LcOpElementClass *GetClass() const { return m_class; }

protected:
    explicit LcOpElementCopy(const LcOpElementClass *elementClass) : m_class(elementClass) {}

private:
    const LcOpElementClass *m_class;
};

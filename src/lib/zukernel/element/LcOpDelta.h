// LcOpDelta: a described change to a delta element. Applied to its element
// a delta turns into its own inverse, which then serves as its undo record.
#pragma once

class LcOpElementReadContext;
class LcOpElementWriteContext;
class LcOpModelAction;

class LcOpDelta
{
public:
    LcOpDelta() = default;
    LcOpDelta(const LcOpDelta &) = default;
    LcOpDelta &operator=(const LcOpDelta &) = default;
    virtual ~LcOpDelta();

    virtual void UpdateModel(LcOpModelAction *action);
    virtual void WriteContents(LcOpElementWriteContext *context) const = 0;
    virtual void ReadContents(LcOpElementReadContext *context) = 0;
};

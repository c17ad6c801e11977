// LcOpCurrentAnimationElement: the animation being played or edited, a copy
// that lives apart from the saved-view tree.
#pragma once

#include "element/LcOpElementT.h"
#include "views/LcOpAnimView.h"

// Wraps one animation held by value, so the element's copies, stream form and model updates are
// those of the animation.
class LcOpCurrentAnimationElement : public LcOpElementT<LcOpCurrentAnimationElement>
{
public:
    static constexpr const char *kClassName = "LcOpCurrentAnimationElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x3333;
    static constexpr Part kClassPart = ePART_CURRENT_ANIMATION;
    static constexpr LockType kClassLockType = eLOCK_PARTS;

    using LcOpElementT<LcOpCurrentAnimationElement>::Get;
    using LcOpElementT<LcOpCurrentAnimationElement>::Edit;

    LcOpCurrentAnimationElement() = default;
    LcOpCurrentAnimationElement(const LcOpCurrentAnimationElement &other) = default;
    LcOpCurrentAnimationElement &operator=(const LcOpCurrentAnimationElement &other) = default;

    // Overloads the base template's Get and Edit; without the using declarations above, these two
    // would hide them.
    const LcOpAnimView &Get() const { return m_animation; }
    // Points into the element, which keeps ownership: do not delete it or hold it beyond the
    // element's life.
    LcOpAnimView *Edit() { return &m_animation; }
    // Assigns over the held animation; the caller keeps its own object.
    void Set(const LcOpAnimView &animation) { m_animation = animation; }

    void CopyFrom(const LcOpElement *other) override;
    // The animation's stream form.
    void WriteContents(LcOpElementWriteContext *context, void *detail) const override;
    void ReadContents(LcOpElementReadContext *context, void *detail) override;
    void UpdateModel(LcOpModelAction *action) override;

private:
    // Default-constructed until Set, a copy or a read fills it.
    LcOpAnimView m_animation;
};

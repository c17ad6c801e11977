// tkOwShaderArgument: one argument of a kit shader for scripts: its name
// and its value, read from and written to the kit shader entity at once,
// converted between VARIANTs and the kit's typed values by the argument's
// kit type (which a write never changes).
//
// Colours, vectors and points read as arrays of three doubles with the
// control's array base; a write takes an array of three numbers whatever
// its bounds (the script engine's own arrays, of VARIANTs, included). A
// string written to a "file name" argument must pass the module's file-name
// rules. The object holds its shader object and answers 513 once the
// shader's entity went (its material freed, or the shader replaced in its
// slot), so it never touches a destroyed entity.
#pragma once

#include "ItkOwShaderArgument.h"
#include "vistrel/tkOwShaderArgumentRef.h"
#include "wrapper/tkWrapper.h"

class tkOwShaderArgument : public tkWrapper<tkOwShaderArgument, ItkOwShaderArgument, tkOwShaderArgumentRef>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOwShaderArgument";
    static constexpr const char *kKernelType = "tkOwShaderArgumentRef";
    static constexpr bool kCopyable = false;
    static const LcAuMemberTable &Table() { return kItkOwShaderArgumentTable; }

    tkOwShaderArgument() : tkWrapper(Table()) {}

    HRESULT put_value(VARIANT value) override;
    HRESULT get_value(VARIANT *result) override;
    HRESULT get_name(BSTR *result) override;

private:
    // The live entity behind the record (513 when it went), its argument's
    // name and kit index (500 when the kit cannot give them).
    struct Located
    {
        _LtEntity *entity = nullptr;
        std::uint32_t index = 0;
    };
    _LtEntity *LiveEntity(const tkOwShaderArgumentRef *record) const;
    Located Locate(const tkOwShaderArgumentRef *record) const;
};

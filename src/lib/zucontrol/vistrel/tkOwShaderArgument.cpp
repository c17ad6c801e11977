/*
 * Reads and writes one argument of a shader for scripts. The object keeps a record of the shader
 * and a position in its argument list, not a kit index, so every access asks the shader for its
 * entity again and works the index out anew. Reading turns the kit's type code into a VARIANT
 * type. Writing reads the argument first to learn its type, converts the script's value to that
 * type and calls the kit only when conversion and checks have passed.
 */
#include "vistrel/tkOwShaderArgument.h"

#include <cstring>
#include <string>

#include "convert/LcOcomValueConvert.h"
#include "variant/LcAuSafeArray.h"
#include "vistrel/LcOwShaderDescription.h"

namespace
{

constexpr const char *kFileNameArgument = "file name";

// Three doubles from a one-dimensional array of three numbers, whatever its
// lower bound: VT_R8 elements, or VARIANT elements that are numbers (the
// script engine's arrays). Another element type, or more dimensions, 500;
// another count, 505.
void ReadTriple(const VARIANT &value, double (&out)[3])
{
    // VT_ARRAY is a flag on top of the element type: 0x2005 without 0x2000 leaves 5, VT_R8.
    const VARTYPE element = value.vt & ~VT_ARRAY;
    if (!(value.vt & VT_ARRAY) || (value.vt & VT_BYREF) || (element != VT_R8 && element != VT_VARIANT) ||
        !value.parray)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    SAFEARRAY *array = value.parray;
    if (SafeArrayGetDim(array) != 1)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    std::int32_t lo = 0, hi = 0;
    if (FAILED(SafeArrayGetLBound(array, 1, &lo)) || FAILED(SafeArrayGetUBound(array, 1, &hi)))
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    // Widened to 64 bits because the difference of two extreme bounds would overflow 32. Bounds 0
    // to 2 and 1 to 3 both give 3.
    if (std::int64_t(hi) - lo + 1 != 3)
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    for (std::int32_t i = 0; i < 3; ++i) {
        if (element == VT_R8) {
            // pvData starts at the first element whatever the lower bound, so the index runs from
            // 0 here.
            out[i] = static_cast<const double *>(array->pvData)[i];
            continue;
        }
        const VARIANT &item = static_cast<const VARIANT *>(array->pvData)[i];
        // Each element carries its own type, so an array may mix them, such as a VT_I4 0 beside a
        // VT_R8 0.5. A bad later element throws after earlier ones were stored, so out counts only
        // when the call returns.
        if (item.vt == VT_R8)
            out[i] = item.dblVal;
        else if (item.vt == VT_I4)
            out[i] = item.lVal;
        else if (item.vt == VT_R4)
            out[i] = item.fltVal;
        else if (item.vt == VT_I2)
            out[i] = item.iVal;
        else
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    }
}

// The copy of value converted to vt; 500 when it does not convert.
LcAuVariant Converted(const VARIANT &value, VARTYPE vt)
{
    LcAuVariant copy;
    // The result type is checked as well, since the callers read the union field of vt directly.
    if (VariantChangeType(&copy, &value, 0, vt) != S_OK || copy.vt != vt)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return copy;
}

} // namespace

// The shader may have let go of its entity since this argument object was made, so it is asked
// each time and the pointer is not kept.
_LtEntity *tkOwShaderArgument::LiveEntity(const tkOwShaderArgumentRef *record) const
{
    _LtEntity *entity = record->shader ? record->shader->GetShaderEntity() : nullptr;
    if (!entity)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    return entity;
}

// The position is not the kit's index: position 2 selects the third name of the shader's list, and
// the kit's table gives the index for that name. A missing name or index raises 500.
tkOwShaderArgument::Located tkOwShaderArgument::Locate(const tkOwShaderArgumentRef *record) const
{
    Located found;
    found.entity = LiveEntity(record);
    LcOwShaderDescription description(found.entity);
    found.index = description.Index(record->position);
    return found;
}

HRESULT tkOwShaderArgument::get_name(BSTR *result)
{
    return Guard([&] {
        const tkOwShaderArgumentRef *record = ReadKernel();
        LcOwShaderDescription description(LiveEntity(record));
        const char *name = description.Name(record->position);
        BSTR text = nullptr;
        if (!LcAuUtf8ToBstr(name, std::strlen(name), &text))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        *result = text;
        return S_OK;
    });
}

HRESULT tkOwShaderArgument::get_value(VARIANT *result)
{
    return Guard([&] {
        const tkOwShaderArgumentRef *record = ReadKernel();
        const Located at = Locate(record);
        LcOwScriptValue value;
        if (LcOwScriptModule::Require().ArgumentRead(at.entity, at.index, &value) != 0)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        // Built in a local variant, so an error on the way leaves the caller's result untouched.
        LcAuVariant out;
        switch (value.type) {
        case eSCRIPT_INTEGER:
        case eSCRIPT_ENUM:
            out.vt = VT_I4;
            out.lVal = value.integer;
            break;
        case eSCRIPT_REAL:
            out.vt = VT_R8;
            out.dblVal = value.real;
            break;
        case eSCRIPT_BOOLEAN:
            out.vt = VT_BOOL;
            // Any nonzero kit integer counts as true.
            out.boolVal = value.integer ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case eSCRIPT_COLOUR:
        case eSCRIPT_VECTOR:
        case eSCRIPT_POINT:
            if (!DoublesToSafeArray(value.triple, 3, &out))
                throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
            break;
        case eSCRIPT_STRING: {
            // The kit's text lasts only until the next call of the table on this thread, so it is
            // copied into the BSTR before another call is made.
            const char *text = value.text ? value.text : "";
            BSTR b = nullptr;
            if (!LcAuUtf8ToBstr(text, std::strlen(text), &b))
                throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
            out.vt = VT_BSTR;
            out.bstrVal = b;
            break;
        }
        default:
            // A type without a case here reads as VT_NULL, while put_value refuses it with 505.
            out.vt = VT_NULL;
            break;
        }
        VariantClear(result);
        *result = out;
        // The assignment copied the string or array pointer. Emptying out leaves the caller as its
        // only owner; otherwise out would free it on leaving.
        out.vt = VT_EMPTY;
        return S_OK;
    });
}

HRESULT tkOwShaderArgument::put_value(VARIANT value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        const tkOwShaderArgumentRef *record = WriteKernel(write);
        const Located at = Locate(record);
        const LcOwScriptCalls &calls = LcOwScriptModule::Require();
        LcOwScriptValue current;
        // The argument's present type decides how the script's value is converted, so a write
        // cannot change the type.
        if (calls.ArgumentRead(at.entity, at.index, &current) != 0)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        LcOwScriptValue next;
        next.type = current.type;
        // Declared outside the switch because next.text points into it and must stay valid until
        // ArgumentWrite.
        std::string text;
        switch (current.type) {
        case eSCRIPT_INTEGER:
        case eSCRIPT_ENUM:
            next.integer = Converted(value, VT_I4).lVal;
            break;
        case eSCRIPT_REAL:
            next.real = Converted(value, VT_R8).dblVal;
            break;
        case eSCRIPT_BOOLEAN:
            // VARIANT_TRUE is -1, but the kit is given 1.
            next.integer = Converted(value, VT_BOOL).boolVal == VARIANT_TRUE ? 1 : 0;
            break;
        case eSCRIPT_COLOUR:
        case eSCRIPT_VECTOR:
        case eSCRIPT_POINT:
            ReadTriple(value, next.triple);
            break;
        case eSCRIPT_STRING: {
            LcAuVariant b = Converted(value, VT_BSTR);
            if (b.bstrVal && !LcAuBstrToUtf8(b.bstrVal, &text))
                throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
            // A null string goes on as null, not as empty text. For a file name, FileNameAllowed
            // then answers its failure value and the write is refused.
            next.text = b.bstrVal ? text.c_str() : nullptr;
            // A file name a script gives is held to the module's rules, as
            // one a document brings.
            LcOwShaderDescription description(at.entity);
            // Only the argument with exactly this name is checked; other strings pass as they are.
            if (std::strcmp(description.Name(record->position), kFileNameArgument) == 0 &&
                !calls.FileNameAllowed(next.text))
                throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
            break;
        }
        default:
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        }
        // The single change to the shader: whatever threw above has left the argument at its old
        // value.
        if (calls.ArgumentWrite(at.entity, at.index, &next) != 0)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}

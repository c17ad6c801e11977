// Interfaces: making one by class and reading its class and capabilities,
// both predefined arguments of the shader.
#include "if_vars.h"

LtShader LiInterfaceCreate(LtNat32 interfaceClass, const char *name)
{
    // Both ends of the range are valid classes. A class outside it raises a diagnostic and gives
    // null.
    if (interfaceClass < kLtInterfaceFirstClass || interfaceClass > kLtInterfaceLastClass) {
        LiDiagnosticBegin(0x20000012, 1311, kRlInterfacesModule);
        LiDiagnosticEnd();
        return nullptr;
    }
    // Every interface class is made as a render style, the one class in use.
    return LiShaderCreate ? LiShaderCreate(kLtRenderStyleClass, name) : nullptr;
}

LtNat32 LiInterfaceGetClass(LtShader shader)
{
    // The shader calls are function pointers that may be null. Class 0 stands for each failure
    // alike: no shader, no shader module, or no such argument.
    if (!shader || !LiShaderGetPredefinedArg)
        return 0;
    LtData value{};
    int found = 0;
    if (LiShaderGetPredefinedArg(shader, "interface class", &value, &found) != 0 || !found)
        return 0;
    return value.value.n32;
}

LtStatus LiInterfaceGetCapabilities(LtShader shader, LtNat32 *capabilities)
{
    if (capabilities)
        *capabilities = 0;
    if (!shader || !capabilities)
        return 0x20000012;
    // The read is attempted even when the reset fails, and both statuses are combined. If both
    // succeed but the argument is not found, the result is status 0 with capabilities 0.
    LtStatus reset = LiShaderReset ? LiShaderReset(shader) : 0x20000012;
    LtData value{};
    int found = 0;
    LtStatus read = LiShaderGetPredefinedArg
                        ? LiShaderGetPredefinedArg(shader, "capabilities", &value, &found)
                        : 0x20000012;
    if (reset == 0 && read == 0 && found)
        *capabilities = value.value.n32;
    return reset | read;
}

LtStatus RlRenderStyleGetCapabilities(LtShader shader, LtNat32 *capabilities)
{
    // Cleared before the class check, so a shader of another class also leaves 0 behind.
    if (capabilities)
        *capabilities = 0;
    if (!shader || !capabilities || LiInterfaceGetClass(shader) != kLtRenderStyleClass)
        return 0x20000012;
    return LiInterfaceGetCapabilities(shader, capabilities);
}

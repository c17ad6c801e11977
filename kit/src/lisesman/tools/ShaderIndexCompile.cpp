// The build's shader index compiler: compiles a shader index source (with
// its include files) into the ".lob" beside it with the kit's own compiler,
// so the shipped index is made by the code that reads it. The shader
// database is not part of the build, so the check against its prototypes
// is skipped; shaders a session lacks are found at their first use.
//
//   zurtkit_shader_index <source>
//
// Messages of the compiler go to standard error; the exit status is 0 when
// the index was compiled and written.
#include "ShaderIndexKit.h"

#include <cstdio>

namespace
{

int Print(void *, LtNat32, LtNat32 number, const char *, LtData *, const LtData *arguments, LtNat32 count)
{
    if (number == 54 && count >= 1 && arguments[0].type == LtTypeString && arguments[0].value.str)
        std::fputs(arguments[0].value.str, stderr);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <source>\n", argv[0]);
        return 2;
    }
    if (!shidxkit::Start(reinterpret_cast<LtFunc>(Print)))
        return 1;
    const LtStatus status = RlShaderIndexCompile(argv[1]);
    LiSystemTerminate();
    return status & 2 ? 1 : 0;
}

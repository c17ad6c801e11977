// vmasm: assembles a module's text into its compiled image, or with -d
// disassembles an image into text.
//   vmasm INPUT.vms OUTPUT.vmi
//   vmasm -d INPUT.vmi OUTPUT.vms
#include "VmAsm.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// Runs one conversion per call: main picks the direction from the argument count and -d, reads the
// whole input into memory, converts it, and only then opens anything for output. A failed read or
// conversion therefore leaves an existing output untouched. Both files are handled as raw bytes,
// since either side can be the binary image.
bool Read(const char *path, std::string &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Writes to a temporary file beside path, then renames it over path.
bool Write(const std::string &path, const std::string &bytes)
{
    std::string temp = path + ".tmp";
    // The x mode makes the open fail if the temporary name already exists, so a file already there
    // is neither overwritten nor removed.
    std::FILE *f = std::fopen(temp.c_str(), "wbx");
    if (!f)
        return false;
    bool good = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
    // fclose stands first so the file is closed even after a failed write, and a failure in
    // closing counts as well.
    good = std::fclose(f) == 0 && good;
    if (!good || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    bool disassemble = argc == 4 && std::string(argv[1]) == "-d";
    if (argc != 3 && !disassemble) {
        std::fprintf(stderr, "usage: vmasm INPUT OUTPUT | vmasm -d INPUT OUTPUT\n");
        return 2;
    }
    const char *input = argv[disassemble ? 2 : 1];
    const char *output = argv[disassemble ? 3 : 2];
    std::string in, error, out;
    if (!Read(input, in)) {
        std::fprintf(stderr, "vmasm: cannot read %s\n", input);
        return 1;
    }
    if (disassemble) {
        if (!VmDisassemble(std::vector<uint8_t>(in.begin(), in.end()), out, error)) {
            std::fprintf(stderr, "vmasm: %s: %s\n", input, error.c_str());
            return 1;
        }
    } else {
        std::vector<uint8_t> image;
        if (!VmAssemble(in, image, error)) {
            std::fprintf(stderr, "vmasm: %s: %s\n", input, error.c_str());
            return 1;
        }
        out.assign(image.begin(), image.end());
    }
    if (!Write(output, out)) {
        std::fprintf(stderr, "vmasm: cannot write %s\n", output);
        return 1;
    }
    return 0;
}

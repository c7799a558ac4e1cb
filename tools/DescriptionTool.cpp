// velk-dvc: scrambles device descriptions for the installation and
// unscrambles them for editing.
//
//   velk-dvc scramble PLAIN.ini SCRAMBLED.dvc
//   velk-dvc unscramble SCRAMBLED.dvc PLAIN.ini
//
// Both directions apply the same key, byte for byte, so a description goes
// through any number of round trips unchanged.

#include "catalogue/DescriptionKey.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: velk-dvc scramble|unscramble IN OUT\n");
    return 2;
}

bool ReadAll(const char* path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteAll(const char* path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    // Both directions are the same operation; the two names say what is meant.
    if (argc != 4 ||
        (std::strcmp(argv[1], "scramble") != 0 && std::strcmp(argv[1], "unscramble") != 0))
        return Usage();
    std::string bytes;
    if (!ReadAll(argv[2], bytes)) {
        std::fprintf(stderr, "velk-dvc: cannot read %s\n", argv[2]);
        return 1;
    }
    ApplyDescriptionKey(bytes.data(), bytes.size());
    if (!WriteAll(argv[3], bytes)) {
        std::fprintf(stderr, "velk-dvc: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

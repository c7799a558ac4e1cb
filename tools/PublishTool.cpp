// velk-publish: the publisher's side of the application update.
//
//   velk-publish keygen PRIVATE.key
//       makes an Ed25519 key pair: the private key goes to PRIVATE.key
//       (hexadecimal, readable by its owner only), the public key is printed
//       for the installation's "app.prog" ([Update] PublicKey).
//   velk-publish describe PRIVATE.key app|firmware VERSION PACKAGE.zip OUT [FILE...]
//       writes the version description OUT naming VERSION and the package's
//       SHA-256 (and FILEs as the informative file list), and its detached
//       signature OUT.sig.

#include "PublisherSignature.h"

#include <wx/init.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: velk-publish keygen PRIVATE.key\n"
                         "       velk-publish describe PRIVATE.key app|firmware VERSION "
                         "PACKAGE.zip OUT [FILE...]\n");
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

bool WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

int MakeKeys(const char* privatePath)
{
    std::string privateKey;
    std::string publicKey;
    if (!MakePublisherKeyPair(privateKey, publicKey)) {
        std::fprintf(stderr, "velk-publish: cannot make a key pair\n");
        return 1;
    }
    // Made unreadable to others before the key goes in.
    if (!WriteAll(privatePath, "") || chmod(privatePath, 0600) != 0 ||
        !WriteAll(privatePath, ToHex(privateKey) + "\n")) {
        std::fprintf(stderr, "velk-publish: cannot write %s\n", privatePath);
        return 1;
    }
    std::printf("%s\n", ToHex(publicKey).c_str());
    return 0;
}

int Describe(int argc, char** argv)
{
    const std::string mode = argv[3];
    if (mode != "app" && mode != "firmware")
        return Usage();
    std::string keyText;
    std::string privateKey;
    if (!ReadAll(argv[2], keyText) ||
        !FromHex(keyText.substr(0, keyText.find_first_of("\r\n")), privateKey)) {
        std::fprintf(stderr, "velk-publish: %s holds no key\n", argv[2]);
        return 1;
    }
    std::string hash;
    if (!Sha256OfFile(argv[5], hash)) {
        std::fprintf(stderr, "velk-publish: cannot read %s\n", argv[5]);
        return 1;
    }
    std::string description = mode == "app" ? "[App_Update]\n" : "[Firmware_Update]\n";
    description += std::string("Version=") + argv[4] + "\nPackageSha256=" + hash + "\n";
    if (argc > 7) {
        description += "\n[File_Update_List]\n";
        for (int index = 7; index < argc; ++index)
            description += "file" + std::to_string(index - 6) + "=" + argv[index] + "\n";
    }
    std::string signature;
    if (!SignAsPublisher(privateKey, description, signature)) {
        std::fprintf(stderr, "velk-publish: cannot sign with %s\n", argv[2]);
        return 1;
    }
    const std::string out = argv[6];
    if (!WriteAll(out, description) || !WriteAll(out + ".sig", signature)) {
        std::fprintf(stderr, "velk-publish: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer toolkit;
    if (argc == 3 && std::strcmp(argv[1], "keygen") == 0)
        return MakeKeys(argv[2]);
    if (argc >= 7 && std::strcmp(argv[1], "describe") == 0)
        return Describe(argc, argv);
    return Usage();
}

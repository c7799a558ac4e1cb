/*
 * Checks and makes Ed25519 signatures and computes SHA-256 digests through OpenSSL's EVP
 * interface. Verification takes the key as hexadecimal text and decodes it with PublisherKeyBytes,
 * while key making and signing work on raw bytes. The OpenSSL objects and the file are held by
 * unique_ptr, so an early return releases what was already acquired.
 */
#include "PublisherSignature.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

namespace {

constexpr size_t kEd25519KeyBytes = 32;
constexpr size_t kEd25519SignatureBytes = 64;

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct FileClose {
    void operator()(FILE* file) const { std::fclose(file); }
};

} // namespace

SignatureCheck VerifyPublisherSignature(const wxString& publicKeyHex, const std::string& message,
                                        const std::string& signature)
{
    std::string key;
    if (!PublisherKeyBytes(publicKeyHex, key))
        return SignatureCheck::NoKey;
    if (signature.size() != kEd25519SignatureBytes)
        return SignatureCheck::Invalid;
    const std::unique_ptr<EVP_PKEY, PkeyFree> publicKey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.data()), key.size()));
    // The text decoded to 32 bytes but OpenSSL made no key of them; that is reported as a key
    // problem, not as a bad signature.
    if (!publicKey)
        return SignatureCheck::NoKey;
    const std::unique_ptr<EVP_MD_CTX, MdContextFree> context(EVP_MD_CTX_new());
    // Ed25519 signs the message itself in one pass: no digest is named.
    if (!context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
        return SignatureCheck::Invalid;
    const int verified = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
        reinterpret_cast<const unsigned char*>(message.data()), message.size());
    // EVP_DigestVerify can answer a negative number on an error, not just 0 on a mismatch, so only
    // exactly 1 passes. A plain truth test would take -1 for success.
    return verified == 1 ? SignatureCheck::Valid : SignatureCheck::Invalid;
}

bool MakePublisherKeyPair(std::string& privateKey, std::string& publicKey)
{
    EVP_PKEY* made = nullptr;
    const std::unique_ptr<EVP_PKEY_CTX, void (*)(EVP_PKEY_CTX*)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
        EVP_PKEY_keygen(context.get(), &made) != 1)
        return false;
    // Key generation hands over ownership through the raw pointer, so it is wrapped at once,
    // before the exports below can fail.
    const std::unique_ptr<EVP_PKEY, PkeyFree> key(made);
    // Each length goes in as the room in its buffer and comes back as the bytes written, which is
    // why both are compared again at the end.
    size_t privateLength = kEd25519KeyBytes;
    size_t publicLength = kEd25519KeyBytes;
    privateKey.assign(privateLength, '\0');
    publicKey.assign(publicLength, '\0');
    return EVP_PKEY_get_raw_private_key(key.get(), reinterpret_cast<unsigned char*>(&privateKey[0]),
                                        &privateLength) == 1 &&
           EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(&publicKey[0]),
                                       &publicLength) == 1 &&
           privateLength == kEd25519KeyBytes && publicLength == kEd25519KeyBytes;
}

bool SignAsPublisher(const std::string& privateKey, const std::string& message,
                     std::string& signature)
{
    const std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_PKEY_new_raw_private_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(privateKey.data()),
        privateKey.size()));
    const std::unique_ptr<EVP_MD_CTX, MdContextFree> context(EVP_MD_CTX_new());
    // A private key of the wrong length yields a null key above and ends here with false.
    if (!key || !context ||
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    size_t length = kEd25519SignatureBytes;
    signature.assign(length, '\0');
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(&signature[0]), &length,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1)
        return false;
    signature.resize(length);
    return true;
}

bool Sha256OfFile(const wxString& path, std::string& hexDigest)
{
    const std::unique_ptr<FILE, FileClose> file(std::fopen(path.fn_str(), "rb"));
    const std::unique_ptr<EVP_MD_CTX, MdContextFree> context(EVP_MD_CTX_new());
    if (!file || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return false;
    char buffer[64 * 1024];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        if (EVP_DigestUpdate(context.get(), buffer, count) != 1)
            return false;
    }
    // fread gives 0 both at the end of the file and on a read error. Without this test a file that
    // failed halfway would get the digest of its first part.
    if (std::ferror(file.get()))
        return false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return false;
    hexDigest = ToHex(std::string(reinterpret_cast<const char*>(digest), length));
    return true;
}

std::string Sha256Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Failure shows as an empty string, which no caller can mistake for a digest of 64 digits.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return std::string();
    return ToHex(std::string(reinterpret_cast<const char*>(digest), length));
}

/*
 * Loads and saves keys and certificates as resources, choosing by file extension. One table of
 * extensions drives loading, type lookup and the loader's list of extensions, while saving chooses
 * by the resource's class. The resource objects read and write their own files; the public-only
 * flag follows from a ".pub" extension in both directions.
 */
#include "core/crypto/resource_format_crypto.h"

#include "core/crypto/crypto.h"
#include "core/variant/vformat.h"

namespace {

enum class CryptoFileKind {
    NONE,
    CERTIFICATE,
    KEY,
    PUBLIC_KEY,
};

struct CryptoFileExtension {
    const char *extension;
    CryptoFileKind kind;
    const char *type;
};

// One row per extension, in the order they are listed.
constexpr CryptoFileExtension crypto_file_extensions[] = {
    {"crt", CryptoFileKind::CERTIFICATE, "X509Certificate"},
    {"key", CryptoFileKind::KEY, "CryptoKey"},
    {"pub", CryptoFileKind::PUBLIC_KEY, "CryptoKey"},
};

// The comparison is case-insensitive, since the extension is lowered first: "server.CRT" matches
// the "crt" row, and an unknown extension gives null.
const CryptoFileExtension *crypto_file_extension_of(const String &p_path) {
    const String extension = p_path.get_extension().to_lower();
    for (const CryptoFileExtension &row : crypto_file_extensions) {
        if (extension == row.extension) {
            return &row;
        }
    }
    return nullptr;
}

// Reports a failed load through r_error and gives null, instead of handing
// out an empty key or certificate as if the file had been read.
Ref<Resource> crypto_loaded_or_null(const Ref<Resource> &p_resource, Error p_error, Error *r_error) {
    if (r_error) {
        *r_error = p_error;
    }
    return p_error == OK ? p_resource : Ref<Resource>();
}

} // namespace

// An unrecognized extension, or a create call that returns null, gives a null resource without
// writing r_error.
Ref<Resource> ResourceFormatLoaderCrypto::load(const String &p_path, const String &, Error *r_error, bool, float *,
                                               CacheMode) {
    const CryptoFileExtension *row = crypto_file_extension_of(p_path);
    if (!row) {
        return Ref<Resource>();
    }
    if (row->kind == CryptoFileKind::CERTIFICATE) {
        Ref<X509Certificate> certificate = Ref<X509Certificate>(X509Certificate::create());
        if (certificate.is_null()) {
            return Ref<Resource>();
        }
        return crypto_loaded_or_null(certificate, certificate->load(p_path), r_error);
    }
    Ref<CryptoKey> key = Ref<CryptoKey>(CryptoKey::create());
    if (key.is_null()) {
        return Ref<Resource>();
    }
    // Only KEY and PUBLIC_KEY rows reach here, because NONE has no row; the flag makes a ".pub"
    // file load as a public-only key.
    return crypto_loaded_or_null(key, key->load(p_path, row->kind == CryptoFileKind::PUBLIC_KEY), r_error);
}

void ResourceFormatLoaderCrypto::get_recognized_extensions(List<String> *p_extensions) const {
    for (const CryptoFileExtension &row : crypto_file_extensions) {
        p_extensions->push_back(row.extension);
    }
}

// Only the two exact class names match; subclass names are not checked.
bool ResourceFormatLoaderCrypto::handles_type(const String &p_type) const {
    return p_type == "X509Certificate" || p_type == "CryptoKey";
}

// For example, "id.pub" maps to "CryptoKey" and an unknown extension to an empty string.
String ResourceFormatLoaderCrypto::get_resource_type(const String &p_path) const {
    const CryptoFileExtension *row = crypto_file_extension_of(p_path);
    return row ? String(row->type) : String();
}

// A certificate is tried first; a key saved to a path ending in ".pub", in any letter case, writes
// only its public part.
Error ResourceFormatSaverCrypto::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t) {
    Error err;
    Ref<X509Certificate> certificate = p_resource;
    Ref<CryptoKey> key = p_resource;
    if (certificate.is_valid()) {
        err = certificate->save(p_path);
    } else if (key.is_valid()) {
        err = key->save(p_path, p_path.get_extension().to_lower() == "pub");
    } else {
        // A resource of any other class is rejected with ERR_INVALID_PARAMETER before anything is
        // written.
        ERR_FAIL_V(ERR_INVALID_PARAMETER);
    }
    ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot save Crypto resource to file '%s'.", p_path));
    return OK;
}

bool ResourceFormatSaverCrypto::recognize(const Ref<Resource> &p_resource) const {
    return Object::cast_to<X509Certificate>(p_resource.ptr()) || Object::cast_to<CryptoKey>(p_resource.ptr());
}

// A public-only key offers just "pub", while a full key offers both "key" and "pub".
void ResourceFormatSaverCrypto::get_recognized_extensions(const Ref<Resource> &p_resource,
                                                          List<String> *p_extensions) const {
    if (Object::cast_to<X509Certificate>(p_resource.ptr())) {
        p_extensions->push_back("crt");
    }
    const CryptoKey *key = Object::cast_to<CryptoKey>(p_resource.ptr());
    if (key) {
        if (!key->is_public_only()) {
            p_extensions->push_back("key");
        }
        p_extensions->push_back("pub");
    }
}

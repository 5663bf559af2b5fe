/*
 * Makes throwaway X.509 certificates with OpenSSL and points this process's default trust store at
 * their authority. An authority first signs itself with its own key, then uses that key for the
 * server certificates it issues; both go through the same helper for the common fields, get their
 * issuer and extensions next, and are signed last, because the signature covers what was set
 * before it. Results leave as PEM text. Trust is set through environment variables shared by the
 * whole process, so it must be in place before a TLS context loads its default paths.
 */
#include "test_certificates.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace vintor::testing {

namespace {

using Key = std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)>;
using Certificate = std::unique_ptr<X509, void (*)(X509*)>;

/// Bits of a certificate's serial number: random, so that no two certificates of a run share one.
constexpr int serialBits = 64;

// Turns a failed OpenSSL return value into an exception, with `what` naming the step that failed.
void check(bool succeeded, const char* what) {
    if (!succeeded) {
        throw std::runtime_error(std::string("the test certificate could not be made: ") + what);
    }
}

Key newKey() {
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    check(key != nullptr, "no key");
    return key;
}

// `value` is in OpenSSL's configuration syntax, where a leading "critical," marks the extension
// critical. The context names both certificates because some values are computed from them: "hash"
// from the subject's key, "keyid" from the issuer's key identifier.
void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr && X509_add_ext(certificate, extension, -1) == 1, value.c_str());
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

/// A certificate for `subject` and `publicKey` with its validity; signed by the caller.
Certificate newCertificate(const std::string& subject, EVP_PKEY* publicKey,
                           std::chrono::hours validFrom, std::chrono::hours validUntil) {
    Certificate certificate(X509_new(), X509_free);
    // Version numbers count from zero: 2 means X.509 v3, the version that allows extensions.
    check(certificate != nullptr && X509_set_version(certificate.get(), 2) == 1, "no certificate");
    BIGNUM* serial = BN_new();
    // The number is written into the certificate's own serial field, so the BIGNUM can be freed
    // afterwards.
    check(BN_rand(serial, serialBits, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
              BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(certificate.get())) != nullptr,
          "no serial number");
    BN_free(serial);
    // The offset is in seconds from now and may be negative: -24 hours becomes -86400, a start one
    // day ago.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()),
                    std::chrono::duration_cast<std::chrono::seconds>(validFrom).count());
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()),
                    std::chrono::duration_cast<std::chrono::seconds>(validUntil).count());
    X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate.get()), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(subject.c_str()), -1, -1, 0);
    check(X509_set_pubkey(certificate.get(), publicKey) == 1, "no public key");
    return certificate;
}

/// What `write` writes to a memory BIO.
template <class Write> std::string pemWrittenBy(Write write) {
    BIO* out = BIO_new(BIO_s_mem());
    write(out);
    char* bytes = nullptr;
    const long size = BIO_get_mem_data(out, &bytes);
    // The bytes belong to the BIO, so they are copied out before it is freed.
    std::string pem(bytes, static_cast<std::size_t>(size));
    BIO_free(out);
    return pem;
}

std::string pemOf(X509* certificate) {
    return pemWrittenBy([certificate](BIO* out) { PEM_write_bio_X509(out, certificate); });
}

std::string pemOf(EVP_PKEY* key) {
    return pemWrittenBy([key](BIO* out) {
        // No cipher and no passphrase: the key is written unencrypted, so a server can load it
        // without a prompt.
        PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
}

} // namespace

// `own` starts empty but with its deleter, as a function-pointer deleter has no usable default;
// the body needs `key` to exist already.
TestCertificateAuthority::TestCertificateAuthority() : key(newKey()), own(nullptr, X509_free) {
    own = newCertificate("Vintor test authority", key.get(), std::chrono::hours(-24),
                         std::chrono::hours(24));
    // Issuer equal to subject is what makes this certificate self-signed.
    X509_set_issuer_name(own.get(), X509_get_subject_name(own.get()));
    addExtension(own.get(), own.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(own.get(), own.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // Must be present before server certificates are issued, since their authority key identifier
    // is taken from this one.
    addExtension(own.get(), own.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(own.get(), key.get(), EVP_sha256()) > 0, "not signed");
}

TestCertificateAuthority::~TestCertificateAuthority() = default;

std::string TestCertificateAuthority::certificate() const {
    return pemOf(own.get());
}

IssuedCertificate TestCertificateAuthority::issue(const std::vector<std::string>& names,
                                                  std::chrono::hours validFrom,
                                                  std::chrono::hours validUntil) const {
    const Key serverKey = newKey();
    const Certificate server =
        newCertificate(names.front(), serverKey.get(), validFrom, validUntil);
    X509_set_issuer_name(server.get(), X509_get_subject_name(own.get()));
    std::string alternativeNames;
    for (const std::string& name : names) {
        alternativeNames += (alternativeNames.empty() ? "" : ",") +
                            (name.starts_with("IP:") ? name : "DNS:" + name);
    }
    addExtension(server.get(), own.get(), NID_subject_alt_name, alternativeNames);
    addExtension(server.get(), own.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), own.get(), NID_ext_key_usage, "serverAuth");
    addExtension(server.get(), own.get(), NID_authority_key_identifier, "keyid");
    // Signed with the authority's key, not the server's; that is the link a client verifies.
    check(X509_sign(server.get(), key.get(), EVP_sha256()) > 0, "not signed");
    return {pemOf(server.get()), pemOf(serverKey.get())};
}

IssuedCertificate TestCertificateAuthority::issue(const std::vector<std::string>& names) const {
    return issue(names, std::chrono::hours(-1), std::chrono::hours(24));
}

TrustedAuthority::TrustedAuthority(const TestCertificateAuthority& authority) {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string and
    // holds the real folder name afterwards.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vintor-test-authority.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("no folder for the test authority");
    }
    folder = pattern;
    const std::filesystem::path file = std::filesystem::path(folder) / "authority.pem";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // variables name it.
    std::ofstream(file) << authority.certificate();
    // An empty folder keeps the system's certificate directory from adding further authorities.
    const std::filesystem::path noFolder = std::filesystem::path(folder) / "none";
    std::filesystem::create_directory(noFolder);
    ::setenv("SSL_CERT_FILE", file.c_str(), 1);
    ::setenv("SSL_CERT_DIR", noFolder.c_str(), 1);
}

TrustedAuthority::~TrustedAuthority() {
    ::unsetenv("SSL_CERT_FILE");
    ::unsetenv("SSL_CERT_DIR");
    std::filesystem::remove_all(folder);
}

} // namespace vintor::testing

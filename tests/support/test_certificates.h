#pragma once

#include <chrono>
#include <memory>
#include <openssl/types.h>
#include <string>
#include <vector>

namespace vintor::testing {

/// A certificate and its private key, both PEM.
struct IssuedCertificate {
    std::string certificate;
    std::string key;
};

/// A certificate authority made afresh by each test that needs one, so that no key is kept in
/// the repository: its own certificate, and server certificates it signs.
class TestCertificateAuthority {
public:
    /// A new key and a self-signed authority certificate valid from a day ago to a day ahead.
    TestCertificateAuthority();
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    /// The authority's certificate (PEM), what a client that trusts it loads.
    std::string certificate() const;

    /// A server certificate for `names` (host names, or IP addresses as "IP:127.0.0.1"), valid
    /// from `validFrom` to `validUntil`, both counted from now.
    IssuedCertificate issue(const std::vector<std::string>& names, std::chrono::hours validFrom,
                            std::chrono::hours validUntil) const;

    /// A server certificate for `names` valid from an hour ago to a day ahead.
    IssuedCertificate issue(const std::vector<std::string>& names) const;

private:
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key;
    std::unique_ptr<X509, void (*)(X509*)> own;
};

/// Makes the TLS of this process trust `authority` alone, as the system's store: written to a
/// file that SSL_CERT_FILE names, with SSL_CERT_DIR an empty folder. Holds until destroyed.
class TrustedAuthority {
public:
    explicit TrustedAuthority(const TestCertificateAuthority& authority);
    ~TrustedAuthority();
    TrustedAuthority(const TrustedAuthority&) = delete;
    TrustedAuthority& operator=(const TrustedAuthority&) = delete;

private:
    std::string folder;
};

} // namespace vintor::testing

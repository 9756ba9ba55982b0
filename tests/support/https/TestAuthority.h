#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <QSslConfiguration>
#include <memory>
#include <string>

namespace oskavel {

// A certificate authority made for one test run, and a server certificate from it
// for 127.0.0.1 and localhost. Throwaway material: made in memory when the test
// starts, never written anywhere, gone when the object goes.
class TestAuthority {
 public:
  TestAuthority();
  ~TestAuthority();
  TestAuthority(const TestAuthority&) = delete;
  TestAuthority& operator=(const TestAuthority&) = delete;

  X509* serverCertificate() const { return serverCert_.get(); }
  EVP_PKEY* serverKey() const { return serverKey_.get(); }
  // The authority's certificate in PEM.
  std::string authorityPem() const;
  // TLS settings that trust this authority only.
  QSslConfiguration clientConfiguration() const;

 private:
  using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
  using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

  Key authorityKey_;
  Cert authorityCert_;
  Key serverKey_;
  Cert serverCert_;
};

}  // namespace oskavel

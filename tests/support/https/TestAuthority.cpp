/*
 * Makes two elliptic-curve keys and two X.509 certificates in memory with OpenSSL: a self-signed
 * authority and a server certificate that it signs. The constructor builds them in the order they
 * depend on each other, and smart pointers with OpenSSL's free functions own them. Clients get the
 * authority's certificate as PEM, loaded into a Qt TLS configuration.
 */
#include "support/https/TestAuthority.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <QSslCertificate>
#include <stdexcept>

namespace oskavel {

namespace {

EVP_PKEY* makeKey() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!key) {
    throw std::runtime_error("no EC key");
  }
  return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension) {
    throw std::runtime_error("bad extension");
  }
  // X509_add_ext stores a copy, so the extension made here still has to be freed.
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// A certificate for `key` named `commonName`, signed by `issuerKey` (itself when the
// issuer is none), valid from a day ago for a day.
X509* makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                      long serial) {
  X509* cert = X509_new();
  // X.509 counts versions from zero: 2 means version 3, which extensions need.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Offsets in seconds from now; 86400 is 24 * 60 * 60, so the two ends lie 48 hours apart.
  X509_gmtime_adj(X509_getm_notBefore(cert), -86400);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // A self-signed certificate names itself as issuer, so its subject has to be filled in before
  // this.
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
  X509* signer = issuer ? issuer : cert;
  if (issuer) {
    addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    addExtension(cert, signer, NID_ext_key_usage, "serverAuth");
  } else {
    addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  }
  // "hash" derives the identifier from the public key, which must therefore be set already.
  addExtension(cert, signer, NID_subject_key_identifier, "hash");
  // The signature covers every field set above, so a change after this line would make it invalid.
  if (X509_sign(cert, issuerKey, EVP_sha256()) == 0) {
    X509_free(cert);
    throw std::runtime_error("signing failed");
  }
  return cert;
}

}  // namespace

// Members are built in declaration order, and this list relies on it: the authority's key and
// certificate must exist before the server's certificate is signed. The serials 1 and 2 differ
// because both certificates have the same issuer.
TestAuthority::TestAuthority()
    : authorityKey_(makeKey(), EVP_PKEY_free),
      authorityCert_(makeCertificate(authorityKey_.get(), "Oskavel test authority", nullptr,
                                     authorityKey_.get(), 1),
                     X509_free),
      serverKey_(makeKey(), EVP_PKEY_free),
      serverCert_(makeCertificate(serverKey_.get(), "127.0.0.1", authorityCert_.get(),
                                  authorityKey_.get(), 2),
                  X509_free) {}

TestAuthority::~TestAuthority() = default;

std::string TestAuthority::authorityPem() const {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  PEM_write_bio_X509(bio.get(), authorityCert_.get());
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  // `data` points into memory the BIO owns, so the text is copied before the BIO is freed.
  return std::string(data, static_cast<size_t>(size));
}

QSslConfiguration TestAuthority::clientConfiguration() const {
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  // Replaces the default list of authorities instead of adding to it.
  configuration.setCaCertificates(
      QSslCertificate::fromData(QByteArray::fromStdString(authorityPem()), QSsl::Pem));
  return configuration;
}

}  // namespace oskavel

/*
 * Builds a self-signed ECDSA P-256 authority in the constructor and keeps its key and certificate
 * in Keys for the object's life. issue() makes a fresh key for each server certificate, signs it
 * with that authority and writes both as PEM files. Every GnuTLS step is chained with &&, so the
 * first failure skips the rest; ok() or empty paths report it. Serial numbers come from one
 * counter shared by all authorities in the process.
 */
#include "TestCertificates.h"

#include <QFile>

#include <arpa/inet.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

// Keeps GnuTLS handle types out of the header. Both handles stay null until their init runs, and
// the destructor checks for that.
struct TestCertificateAuthority::Keys {
    gnutls_x509_privkey_t key = nullptr;
    gnutls_x509_crt_t certificate = nullptr;
};

namespace {

// Counts every certificate made in the process, so each one gets a new serial.
int serial = 0;

// Frees the exported datum whether or not the write worked; a short write counts as failure.
bool WritePem(const QString& path, const gnutls_datum_t& pem) {
    QFile file(path);
    const bool ok =
        file.open(QIODevice::WriteOnly) &&
        file.write(reinterpret_cast<const char*>(pem.data), qint64(pem.size)) == qint64(pem.size);
    gnutls_free(pem.data);
    return ok;
}

// ECDSA keys: fast to make, and every TLS library takes them.
bool MakeKey(gnutls_x509_privkey_t* key) {
    return gnutls_x509_privkey_init(key) == 0 &&
           gnutls_x509_privkey_generate(*key, GNUTLS_PK_ECDSA,
                                        GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0) == 0;
}

bool StartCertificate(gnutls_x509_crt_t crt, gnutls_x509_privkey_t key, const char* dn,
                      const QDateTime& from, const QDateTime& until) {
    ++serial;
    // The serial is two bytes with a leading 0x01, so it is positive and nonzero. Only the
    // counter's low byte is used: the third certificate gets 01 03.
    const unsigned char number[2] = {0x01, static_cast<unsigned char>(serial)};
    // Version 3 is needed for the extensions set later: basic constraints, key usage and
    // alternative names.
    return gnutls_x509_crt_set_version(crt, 3) == 0 &&
           gnutls_x509_crt_set_serial(crt, number, sizeof number) == 0 &&
           gnutls_x509_crt_set_dn(crt, dn, nullptr) == 0 &&
           gnutls_x509_crt_set_activation_time(crt, time_t(from.toSecsSinceEpoch())) == 0 &&
           gnutls_x509_crt_set_expiration_time(crt, time_t(until.toSecsSinceEpoch())) == 0 &&
           gnutls_x509_crt_set_key(crt, key) == 0;
}

} // namespace

TestCertificateAuthority::TestCertificateAuthority(QString folder)
    : m_folder(std::move(folder)), m_keys(new Keys) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    gnutls_datum_t pem{};
    // CA flag set with no path-length limit (-1), signed with its own key, and valid from a day
    // before now so that it is already valid when checked at once.
    m_ok = MakeKey(&m_keys->key) && gnutls_x509_crt_init(&m_keys->certificate) == 0 &&
           StartCertificate(m_keys->certificate, m_keys->key, "CN=Qor Test CA", now.addDays(-1),
                            now.addDays(30)) &&
           gnutls_x509_crt_set_basic_constraints(m_keys->certificate, 1, -1) == 0 &&
           gnutls_x509_crt_set_key_usage(m_keys->certificate,
                                         GNUTLS_KEY_KEY_CERT_SIGN | GNUTLS_KEY_CRL_SIGN) == 0 &&
           gnutls_x509_crt_sign2(m_keys->certificate, m_keys->certificate, m_keys->key,
                                 GNUTLS_DIG_SHA256, 0) == 0 &&
           gnutls_x509_crt_export2(m_keys->certificate, GNUTLS_X509_FMT_PEM, &pem) == 0 &&
           WritePem(caFile(), pem);
}

TestCertificateAuthority::~TestCertificateAuthority() {
    // Either handle may be null when an earlier step failed.
    if (m_keys->certificate)
        gnutls_x509_crt_deinit(m_keys->certificate);
    if (m_keys->key)
        gnutls_x509_privkey_deinit(m_keys->key);
    delete m_keys;
}

TestCertificateFiles TestCertificateAuthority::issue(const QString& stem,
                                                     const QStringList& dnsNames,
                                                     const QStringList& addresses,
                                                     const QDateTime& from,
                                                     const QDateTime& until) {
    if (!m_ok)
        return {};
    gnutls_x509_privkey_t key = nullptr;
    gnutls_x509_crt_t crt = nullptr;
    // The common name is the first DNS name, or the stem when no names are given.
    const QByteArray dn = "CN=" + (dnsNames.isEmpty() ? stem : dnsNames.first()).toUtf8();
    // Leaf certificate: not a CA, used for digital signatures, for the TLS server purpose.
    bool ok = MakeKey(&key) && gnutls_x509_crt_init(&crt) == 0 &&
              StartCertificate(crt, key, dn.constData(), from, until) &&
              gnutls_x509_crt_set_basic_constraints(crt, 0, -1) == 0 &&
              gnutls_x509_crt_set_key_usage(crt, GNUTLS_KEY_DIGITAL_SIGNATURE) == 0 &&
              gnutls_x509_crt_set_key_purpose_oid(crt, GNUTLS_KP_TLS_WWW_SERVER, 0) == 0;
    for (const QString& name : dnsNames) {
        const QByteArray bytes = name.toUtf8();
        ok = ok &&
             gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_DNSNAME, bytes.constData(),
                                                  unsigned(bytes.size()), GNUTLS_FSAN_APPEND) == 0;
    }
    for (const QString& address : addresses) {
        unsigned char raw[16] = {};
        const QByteArray text = address.toLatin1();
        const bool v6 = address.contains(u':');
        ok = ok && inet_pton(v6 ? AF_INET6 : AF_INET, text.constData(), raw) == 1 &&
             gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_IPADDRESS, raw, v6 ? 16 : 4,
                                                  GNUTLS_FSAN_APPEND) == 0;
    }
    // Signing with the authority's certificate sets the issuer to the authority's name.
    ok = ok &&
         gnutls_x509_crt_sign2(crt, m_keys->certificate, m_keys->key, GNUTLS_DIG_SHA256, 0) == 0;
    TestCertificateFiles files{m_folder + QLatin1Char('/') + stem + QStringLiteral(".pem"),
                               m_folder + QLatin1Char('/') + stem + QStringLiteral(".key")};
    gnutls_datum_t certificatePem{}, keyPem{};
    // The certificate is written before the key. If a later step fails, a certificate file may
    // already be on disk while empty paths are returned.
    ok = ok && gnutls_x509_crt_export2(crt, GNUTLS_X509_FMT_PEM, &certificatePem) == 0 &&
         WritePem(files.certificate, certificatePem) &&
         gnutls_x509_privkey_export2(key, GNUTLS_X509_FMT_PEM, &keyPem) == 0 &&
         WritePem(files.key, keyPem);
    // Both handles are freed on every path, whether or not a step failed.
    if (crt)
        gnutls_x509_crt_deinit(crt);
    if (key)
        gnutls_x509_privkey_deinit(key);
    return ok ? files : TestCertificateFiles{};
}

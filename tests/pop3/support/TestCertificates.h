// A certificate authority of the tests' own and server certificates it signs, made with GnuTLS
// at run time and written as PEM files into a folder.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

struct TestCertificateFiles {
    QString certificate; // PEM
    QString key;         // PEM
};

class TestCertificateAuthority {
public:
    // Makes the authority's key and self-signed certificate in `folder`; ok() tells whether
    // it worked.
    explicit TestCertificateAuthority(QString folder);
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    bool ok() const { return m_ok; }
    QString caFile() const { return m_folder + QStringLiteral("/ca.pem"); }

    // A server certificate named `stem` for the DNS names and IP addresses given, valid from
    // `from` to `until`. Empty paths on failure.
    TestCertificateFiles issue(const QString& stem, const QStringList& dnsNames,
                               const QStringList& addresses, const QDateTime& from,
                               const QDateTime& until);

private:
    struct Keys;
    QString m_folder;
    Keys* m_keys = nullptr;
    bool m_ok = false;
};

#include "support/LoopbackCertificate.h"

#include <QProcess>

namespace vt::test {

std::optional<LoopbackCertificate> LoopbackCertificate::make(const TempFolder& folder)
{
    const QString openssl = findTool("openssl");
    if (openssl.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(openssl,
        { "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
            "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
            folder.file("key.pem"), "-out", folder.file("cert.pem") });
    // Generous for a busy machine: making a key is quick when the machine is idle.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return std::nullopt;
    const auto certificates = QSslCertificate::fromPath(folder.file("cert.pem"));
    const QSslKey key(folder.read(QStringLiteral("key.pem")), QSsl::Ec);
    if (certificates.isEmpty() || key.isNull())
        return std::nullopt;
    return LoopbackCertificate { certificates.first(), key };
}

} // namespace vt::test

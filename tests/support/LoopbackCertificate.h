#pragma once

#include "support/TestSupport.h"

#include <QSslCertificate>
#include <QSslKey>

#include <optional>

namespace vt::test {

// A self-signed certificate for 127.0.0.1, made by openssl for this run into
// `folder`; none when openssl is missing or fails.
struct LoopbackCertificate {
    QSslCertificate certificate;
    QSslKey key;

    static std::optional<LoopbackCertificate> make(const TempFolder& folder);
};

} // namespace vt::test

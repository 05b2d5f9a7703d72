/*
 * A stateless decoder reports a sequence cut off at the end instead of waiting for more bytes.
 */
#include "platform/StrictUtf8.h"

#include <QStringDecoder>

namespace vt::StrictUtf8 {

std::optional<QString> decode(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Converting to QString runs the decoding, so hasError() means something only after it.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace vt::StrictUtf8

#include "find/PathIndex.h"

namespace vt::PathIndexKey {

QByteArray of(const QString& path)
{
    QString trimmed = path;
    if (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    QByteArray bytes = trimmed.toUtf8();
    const bool ascii
        = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (unsigned char)c < 0x80; });
    if (ascii)
        return bytes;
    // A name that is not valid UTF-8 came in with replacement characters; it
    // is used as it is, since composing it would change nothing it can match.
    if (trimmed.contains(QChar::ReplacementCharacter))
        return bytes;
    return trimmed.normalized(QString::NormalizationForm_C).toUtf8();
}

} // namespace vt::PathIndexKey

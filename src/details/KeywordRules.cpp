/*
 * Brings keyword lists into the form the program keeps and repairs keywords that an IIM block
 * holds cut short. Lists from files and text typed by the user end in the same trimming step. The
 * repair compares the block's stored digest with its present one, swaps cut keywords for longer
 * ones at the same index, cleans the outcome and hands it back only if it differs from the current
 * list.
 */
#include "details/KeywordRules.h"

#include "details/IIMBlock.h"

#include <QRegularExpression>

namespace vt::KeywordRules {

QStringList cleanRead(const QStringList& keywords)
{
    QStringList result;
    for (const QString& keyword : keywords) {
        const QString trimmed = keyword.trimmed();
        if (!trimmed.isEmpty())
            result.append(trimmed);
    }
    return result;
}

QStringList typedItems(const QString& text)
{
    static const QRegularExpression lineBreaks(
        QStringLiteral("[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    return cleanRead(text.split(lineBreaks));
}

namespace {

qsizetype encodedLength(const QString& keyword, Encoding encoding)
{
    if (encoding == Encoding::windows1252) {
        // Text that Windows-1252 cannot hold falls through to its UTF-8 length.
        if (const auto bytes = IIMBlock::toWindows1252(keyword))
            return bytes->size();
    }
    return keyword.toUtf8().size();
}

} // namespace

QStringList recoverTruncated(const QStringList& iptc, const QStringList& recovery, Encoding encoding)
{
    QStringList result;
    for (qsizetype i = 0; i < iptc.size(); ++i) {
        const QString& keyword = iptc[i];
        if (i >= recovery.size()) {
            result << keyword;
            continue;
        }
        const QString& longer = recovery[i];
        const qsizetype length = encodedLength(keyword, encoding);
        // A cut that keeps whole UTF-8 characters of up to four bytes can stop three bytes short
        // of 64, hence 61 to 64.
        const bool cut = length >= 61 && length <= 64;
        if (cut && longer.toUtf8().size() > 64 && longer.size() > keyword.size()
            && longer.startsWith(keyword))
            result << longer;
        else
            result << keyword;
    }
    return result;
}

std::optional<QStringList> reconciled(const QStringList& current, const std::optional<IIMBlock>& block)
{
    // Without a stored digest there is no sign of a later change, so the current list stands.
    if (!block || !block->storedDigest || *block->storedDigest == block->digest)
        return std::nullopt;
    const QStringList result = cleanRead(recoverTruncated(block->keywords,
        block->xmpKeywords.value_or(current), block->isUTF8 ? Encoding::utf8 : Encoding::windows1252));
    if (result == current)
        return std::nullopt;
    return result;
}

} // namespace vt::KeywordRules

/*
 * Sends one small write and one read through an ExifTool session, so that the session has done
 * both before real work reaches it. The run puts a tiny JPEG in a scratch folder, has ExifTool
 * write a tagged copy beside it, then reads tags back from that copy. The pool is handed this run
 * as the warm-up for its writing sessions.
 */
#include "embed/WriterWarmUp.h"

#include "embed/LabelEmbed.h"
#include "embed/WriteScratch.h"
#include "metadata/ExifToolArguments.h"
#include "metadata/ExifToolSession.h"
#include "metadata/ReadingPool.h"
#include "platform/AppTemp.h"

#include <QFile>

#include <system_error>

namespace vt::WriterWarmUp {

namespace {

// An 8 by 8 grey JPEG without metadata.
const QByteArray& tinyPicture()
{
    static const QByteArray bytes = QByteArray::fromHex(
        "ffd8ffe000104a46494600010100000100010000ffdb00430050373c463c32504641465a55505f78c882786e6e78f5afb991c8ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffc0000b080008000801011100ffc40014000100000000000000000000000000000000ffc40014100100000000000000000000000000000000ffda0008010100003f003fffd9");
    return bytes;
}

} // namespace

void run(ExifToolSession& session)
{
    try {
        // Lives inside the try block, so the folder and both pictures are removed on an early
        // return or an exception too. A folder that cannot be made throws std::system_error,
        // caught below.
        const WriteScratch scratch(LabelEmbed::scratchRootFor(AppTemp::path() + QStringLiteral("/warm.jpg")), false);
        const QString source = scratch.path() + QStringLiteral("/warm.jpg");
        const QString copy = scratch.path() + QStringLiteral("/written.jpg");
        QFile file(source);
        // A short write counts as a failure, so ExifTool is not given a truncated picture.
        if (!file.open(QIODevice::WriteOnly) || file.write(tinyPicture()) != tinyPicture().size())
            return;
        // Flushes QFile's buffer before ExifTool opens the picture by its path.
        file.close();
        // The kinds of tag the lanes write most: XMP, its EXIF and IIM twins.
        session.execute({ QStringLiteral("-o"), ExifToolArguments::filePath(copy),
                            QStringLiteral("-XMP-xmp:Rating=1"), QStringLiteral("-XMP-dc:Description-x-default=warm"),
                            QStringLiteral("-EXIF:ImageDescription=warm"), QStringLiteral("-IPTC:Caption-Abstract=warm"),
                            QStringLiteral("-IPTC:CodedCharacterSet=UTF8"), ExifToolArguments::filePath(source) },
            {}, 60);
        // Must follow the write, which creates the copy read here.
        session.execute(LabelEmbed::readOptions()
                + QStringList { QStringLiteral("-G1"), QStringLiteral("-n"), QStringLiteral("-FileType"),
                    QStringLiteral("-XMP-xmp:Rating"), ExifToolArguments::filePath(copy) },
            {}, 60);
    } catch (const std::system_error&) {
    } catch (const ExifToolSessionError&) {
    }
}

void start(int count)
{
    if (!ReadingPool::toolLocation())
        return;
    ReadingPool::shared().warmWriters(count, [](ExifToolSession& session) { run(session); });
}

} // namespace vt::WriterWarmUp

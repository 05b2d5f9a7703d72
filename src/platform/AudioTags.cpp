#include "platform/AudioTags.h"

#include "platform/RegularFile.h"

#include <QFile>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/oggfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

namespace vt::AudioTags {

namespace {

QString fromTag(const TagLib::String& text)
{
    return QString::fromStdWString(text.toWString());
}

QByteArray fromBytes(const TagLib::ByteVector& bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QString commonOf(const QString& key)
{
    static const QList<QPair<QStringList, QString>> table {
        { { "TIT2", "©nam", "TITLE" }, "title" },
        { { "TPE1", "©ART", "ARTIST" }, "artist" },
        { { "TALB", "©alb", "ALBUM" }, "albumName" },
        { { "APIC", "covr" }, "artwork" },
    };
    for (const auto& [keys, common] : table) {
        if (keys.contains(key))
            return common;
    }
    return {};
}

Item item(const QString& space, const QString& key)
{
    Item out;
    out.identifier = space + QLatin1Char('/') + key;
    out.commonKey = commonOf(key);
    return out;
}

void readID3(TagLib::ID3v2::Tag* tag, QList<Item>& items)
{
    if (!tag)
        return;
    for (TagLib::ID3v2::Frame* frame : tag->frameList()) {
        const QString key = QString::fromLatin1(fromBytes(frame->frameID()));
        Item one = item(QStringLiteral("id3"), key);
        if (const auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame))
            one.data = fromBytes(picture->picture());
        else
            one.text = fromTag(frame->toString());
        items << one;
    }
}

void readMP4(TagLib::MP4::Tag* tag, QList<Item>& items)
{
    if (!tag)
        return;
    const TagLib::MP4::ItemMap map = tag->itemMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString key = fromTag(it->first);
        const TagLib::MP4::Item& value = it->second;
        Item one = item(QStringLiteral("itsk"), key);
        if (key == QLatin1String("trkn") || key == QLatin1String("disk")) {
            const TagLib::MP4::Item::IntPair pair = value.toIntPair();
            QByteArray data(8, '\0');
            data[2] = char((pair.first >> 8) & 0xFF);
            data[3] = char(pair.first & 0xFF);
            data[4] = char((pair.second >> 8) & 0xFF);
            data[5] = char(pair.second & 0xFF);
            one.data = data;
        } else if (key == QLatin1String("covr")) {
            const TagLib::MP4::CoverArtList covers = value.toCoverArtList();
            if (!covers.isEmpty())
                one.data = fromBytes(covers.front().data());
        } else if (key == QLatin1String("gnre")) {
            const int number = value.toInt();
            one.data = QByteArray(1, char((number >> 8) & 0xFF)) + char(number & 0xFF);
            one.number = number;
        } else if (!value.toStringList().isEmpty()) {
            one.text = fromTag(value.toStringList().front());
        } else {
            one.number = value.toInt();
        }
        items << one;
    }
}

void readXiph(TagLib::Ogg::XiphComment* comment, QList<Item>& items)
{
    if (!comment)
        return;
    const TagLib::Ogg::FieldListMap fields = comment->fieldListMap();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        for (const TagLib::String& value : it->second) {
            Item one = item(QStringLiteral("xiph"), fromTag(it->first).toUpper());
            one.text = fromTag(value);
            items << one;
        }
    }
}

} // namespace

std::optional<File> read(const QString& filePath)
{
    const RegularFile regular = RegularFile::open(filePath);
    if (!regular)
        return std::nullopt;
    TagLib::FileRef ref(regular.handOver().toLatin1().constData(), true, TagLib::AudioProperties::Fast);
    if (ref.isNull())
        return std::nullopt;
    File out;
    if (const TagLib::AudioProperties* properties = ref.audioProperties()) {
        if (properties->lengthInMilliseconds() > 0)
            out.duration = properties->lengthInMilliseconds() / 1000.0;
    }
    TagLib::File* file = ref.file();
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
        readID3(mpeg->ID3v2Tag(), out.items);
    } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        readMP4(mp4->tag(), out.items);
    } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        readXiph(flac->xiphComment(), out.items);
        readID3(flac->ID3v2Tag(), out.items);
    } else if (auto* ogg = dynamic_cast<TagLib::Ogg::Vorbis::File*>(file)) {
        readXiph(ogg->tag(), out.items);
    } else if (TagLib::Tag* tag = ref.tag()) {
        // Other formats: their plain fields under the Xiph names.
        const auto add = [&](const char* key, const TagLib::String& value) {
            if (value.isEmpty())
                return;
            Item one = item(QStringLiteral("xiph"), QString::fromLatin1(key));
            one.text = fromTag(value);
            out.items << one;
        };
        add("TITLE", tag->title());
        add("ARTIST", tag->artist());
        add("ALBUM", tag->album());
        add("GENRE", tag->genre());
        if (tag->track() > 0)
            add("TRACKNUMBER", TagLib::String::number(int(tag->track())));
    }
    return out;
}

} // namespace vt::AudioTags

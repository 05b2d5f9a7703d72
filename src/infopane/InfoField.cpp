/*
 * Builds the table of sections, bands and rows that the info pane shows, with the texts and
 * colours that go with it. The InfoField builders prepare a row's label, style, value function and
 * inputs, and buildSections combines them with the local helpers scalar, column, details and only.
 * sections() builds the table on first use and keeps it, and groupOfField derives its map from
 * that same table. Apart from these kept results and the band palette, the functions hold no state
 * and work from the item and library handed to them.
 */
#include "infopane/InfoField.h"
#include "capture/DateText.h"
#include "capture/GPSTrustField.h"
#include "capture/GPSUnits.h"
#include "infopane/InfoPaneColumns.h"
#include "infopane/InfoPaneListTexts.h"
#include "infopane/InfoPaneModel.h"
#include "infopane/InfoPanePages.h"
#include "library/FieldTexts.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "library/ItemValueTexts.h"
#include "library/LabelColor.h"
#include "library/LabelSwatches.h"
#include "library/Orientation.h"
#include "library/PaneSections.h"

namespace vt {

// Sets no value function: a date block has several lines, and dateKind is what tells which date
// InfoPaneModel::dateBlock has to build them from.
InfoField InfoField::dateBlock(const QString& label, DateBlockKind kind)
{
    InfoField f;
    f.label = label;
    f.style = FieldStyle::dateBlock;
    f.dateKind = kind;
    return f;
}

namespace {

using Inputs = ValueInputs;
using Field = ExtendedField;

// The extended-metadata field that holds an annotation's own value.
std::optional<ValueInputs> annotationInputs(MetaField field, ValueInputs::Edits edits)
{
    // The two enums are matched by name: the annotation's raw name is looked up among the extended
    // fields. An annotation without a counterpart there gets no inputs, and its row is built
    // without them.
    const std::optional<ExtendedField> held = ExtendedMetadata::fieldNamed(MetaFields::rawValue(field));
    if (!held)
        return std::nullopt;
    return ValueInputs::of({ *held }, 0, edits);
}

} // namespace

// A swatch row has a colour and a name instead of a text, so it fills swatch and leaves value
// alone. It gets no inputs here; a caller that knows what the swatch reads sets them afterwards,
// as the Label row does.
InfoField InfoField::swatchRow(const QString& label, Swatch swatch)
{
    InfoField f;
    f.label = label;
    f.style = FieldStyle::swatch;
    f.swatch = std::move(swatch);
    return f;
}

InfoField InfoField::note(Value value)
{
    // A note sets no label, so its text has to make sense by itself.
    InfoField f;
    f.style = FieldStyle::note;
    f.value = std::move(value);
    return f;
}

InfoField InfoField::ratingEditable(const QString& label)
{
    InfoField f;
    f.label = label;
    f.style = FieldStyle::ratingEdit;
    f.inputs = Inputs::of({ Field::rating }, 0, Inputs::Edits::rating);
    return f;
}

InfoField InfoField::captionEditable(const QString& label)
{
    InfoField f;
    f.label = label;
    f.style = FieldStyle::captionEdit;
    // A drone's placeholder caption is shown as none: the maker counts with a caption.
    f.inputs = Inputs::of({ Field::caption }, 0, Inputs::Edits::caption)
                   .readWhilePresent(Field::make, Field::caption);
    return f;
}

InfoField InfoField::placesEditable(const QString& label)
{
    InfoField f;
    f.label = label;
    f.style = FieldStyle::placesEdit;
    f.inputs = Inputs::of({ Field::locationShown }, 0, Inputs::Edits::places);
    return f;
}

InfoField InfoField::textEditable(const QString& label, MetaField field)
{
    InfoField f;
    f.label = label;
    f.style = FieldStyle::textEdit;
    // The same field is used twice, as the one the editor works on and as the source of the
    // inputs, so the two cannot drift apart.
    f.editField = field;
    f.inputs = annotationInputs(field, Inputs::Edits::text);
    return f;
}

InfoField InfoField::listEditable(const QString& label, MetaField field, const QString& prompt)
{
    InfoField f;
    f.label = label;
    f.style = FieldStyle::listEdit;
    f.editField = field;
    // The prompt arrives complete, ellipsis included; the callers in buildSections append it.
    f.prompt = prompt;
    f.inputs = annotationInputs(field, Inputs::Edits::list);
    return f;
}

InfoField InfoField::orAnimated() const
{
    // Works on a copy, so the row it is called on stays as it was. A condition set earlier in
    // onlyIf is replaced, not combined.
    InfoField copy = *this;
    copy.onlyIf = &InfoPaneModel::isAnimated;
    // isAnimated reads the frame count, so the count joins the inputs of a row that now depends on
    // it. A row without inputs stays without.
    if (copy.inputs)
        copy.inputs->add(ExtendedField::animationFrames);
    return copy;
}

std::optional<QString> InfoField::valueWith(
    const InfoPaneColumns::Source& columns, const ImageAsset& item, const ImageLibrary& library) const
{
    // A row with a real column key, such as "iso", takes its text from the column source passed
    // in. The key "details" is a marker and no column, so those rows use their own value function,
    // as do rows without a key. Rows from dateBlock, swatchRow and the editable builders set no
    // value function, so they are not meant to reach the last line.
    if (columnID && *columnID != QLatin1String("details"))
        return InfoPaneColumns::value(columns, *columnID, item, library);
    return value(item, library);
}

namespace InfoPaneModel {
namespace {

using Ext = const ExtendedMetadata*;

InfoField scalar(const QString& label, InfoField::Value value, std::optional<QString> key,
    std::optional<ValueInputs> inputs)
{
    // Common base of the plain rows. The key ends up in columnID, where valueWith uses it to
    // choose between a column and the row's own function; without a key the row's own function is
    // used. Inputs left out mean that nothing is named that could stand for the value.
    InfoField f;
    f.label = label;
    f.value = std::move(value);
    f.columnID = std::move(key);
    f.inputs = std::move(inputs);
    return f;
}

// A row that shows a list column's text.
InfoField column(const QString& label, const QString& key)
{
    // The key serves three times: in the function that reads the list text, as the row's columnID
    // and to find the inputs. It need not resemble the label, as the Kind row with the key "type"
    // shows. The function holds its own copy of the key, because the kept table outlives this
    // call.
    return scalar(
        label,
        [key](const ImageAsset& item, const ImageLibrary& library) {
            return InfoPaneColumns::value(InfoPaneColumns::listTexts(), key, item, library);
        },
        key, InfoPaneColumns::inputs(key));
}

// A computed row whose value may be remembered.
InfoField details(const QString& label, InfoField::Value value, std::optional<ValueInputs> inputs)
{
    // "details" is the marker valueWith tests for, so both places have to use the same word.
    return scalar(label, std::move(value), QStringLiteral("details"), std::move(inputs));
}

// A value of the item's extended metadata; none without it.
template <class F> InfoField::Value fromExt(F read)
{
    // The reader is copied into the returned function, which lives as long as the row. The record
    // is tested here once, so a reader gets a reference and has to check just its own field for
    // being empty.
    return [read](const ImageAsset& item, const ImageLibrary&) -> std::optional<QString> {
        Ext ext = item.extendedMetadata();
        if (!ext)
            return std::nullopt;
        return read(*ext);
    };
}

InfoField only(InfoField field, QSet<MediaKind> kinds)
{
    // Replaces the kinds the row is limited to. An empty set is passed for Comment, Frames and
    // Loop Count, which get a condition of their own through onlyIf.
    field.onlyKinds = std::move(kinds);
    // Whether the row shows now depends on the media kind, so the kind joins the facts in its
    // inputs.
    if (field.inputs)
        field.inputs->facts |= ValueInputs::kind;
    return field;
}

// What the GPS note and its showing read: the trust fields, and of the
// position and of the facts that tell a position added later only whether they
// are there (the positions of a selection differ, its notes seldom).
ValueInputs gpsNoteInputs()
{
    // Trust choices go in by value, because the wording depends on them. Coordinates go in by
    // presence, so two photos taken at different places with the same trust fields have equal
    // inputs here.
    return Inputs::of({ Field::gpsTrustChoice, Field::gpsTrustInFile, Field::gpsChangedLater,
                          Field::gpsManual, Field::make })
        .whetherPresent({ Field::latitude, Field::longitude, Field::videoCodec, Field::frameRate,
            Field::duration, Field::gpsTimestamp, Field::gpsFixInvalid, Field::gpsVerdictRule });
}

bool hasNoGPSNote(const ImageAsset& item)
{
    Ext ext = item.extendedMetadata();
    // The order matters: the null test guards the two reads after it. Latitude stands for the
    // position here, while the GPS Data row itself asks for longitude too and has no value without
    // it.
    return !ext || !ext->latitude() || !GPSTrustField::infoText(ext);
}

QList<InfoSection> buildSections()
{
    // Appended to the prompts of the list editors below, so the texts in the table are written
    // without it.
    const QString ellipsis = QStringLiteral("\u2026");
    // The order of the appends is the order of the table, and a band's place within its section
    // becomes part of its group name in groupOfField. Moving a band therefore changes the group
    // names of that section.
    QList<InfoSection> sections;

    // Media Info
    {
        InfoSection s;
        s.title = PaneSections::mediaInfo();
        InfoBand b1;
        b1.fields = {
            details(
                QStringLiteral("Media Type"),
                [](const ImageAsset& item, const ImageLibrary&) -> std::optional<QString> {
                    return mediaTypeText(item.mediaKind());
                },
                Inputs::of({}, Inputs::kind)),
            column(QStringLiteral("Kind"), QStringLiteral("type")),
            column(QStringLiteral("File Type"), QStringLiteral("fileType")),
            details(
                QStringLiteral("Encoding"),
                [](const ImageAsset& item, const ImageLibrary&) { return ItemValueTexts::encoding(item); },
                Inputs::of({}, Inputs::kind | Inputs::contentType | Inputs::extension)),
            column(QStringLiteral("File Size"), QStringLiteral("size")),
            column(QStringLiteral("Disk Name"), QStringLiteral("diskName")),
        };
        InfoBand b2;
        // Pages has neither a column key nor inputs, so valueWith calls its own function. It is
        // hidden by the same test, isAnimated, that the Frames and Loop Count rows are given as
        // their condition.
        InfoField pages = scalar(QStringLiteral("Pages"), &InfoPaneModel::pages, std::nullopt, std::nullopt);
        pages.hideIf = &isAnimated;
        InfoField comment = only(column(QStringLiteral("Comment"), QStringLiteral("comment")), {});
        // The comparison is exact, so it matches the extension in lower case. Because the
        // condition reads the extension, the next line adds that fact to the inputs.
        comment.onlyIf = [](const ImageAsset& item) { return item.fileExtension() == QLatin1String("gif"); };
        // Needs the "comment" column to have inputs, as they are used here without a test.
        comment.inputs->facts |= Inputs::extension;
        b2.fields = {
            details(
                QStringLiteral("Orientation"),
                [](const ImageAsset& item, const ImageLibrary& library) {
                    // Passing the library selects its own view of the item's orientation; a null
                    // pointer would select the version that works from the item alone.
                    return orientationText(item, &library);
                },
                Inputs::of({ Field::orientation, Field::videoTrackOrientation }, Inputs::kind,
                    Inputs::Edits::turns)),
            details(QStringLiteral("Dimensions"), &dimensions,
                Inputs::of({ Field::orientation }, Inputs::pixelSize, Inputs::Edits::turns)),
            only(column(QStringLiteral("Duration"), QStringLiteral("duration")),
                { MediaKind::video, MediaKind::audio })
                .orAnimated(),
            only(column(QStringLiteral("Artist"), QStringLiteral("artist")), { MediaKind::audio }),
            only(column(QStringLiteral("Album"), QStringLiteral("album")), { MediaKind::audio }),
            only(column(QStringLiteral("Track"), QStringLiteral("track")), { MediaKind::audio }),
            only(column(QStringLiteral("Genre"), QStringLiteral("genre")), { MediaKind::audio }),
            only(details(QStringLiteral("Video Codec"),
                     fromExt([](const ExtendedMetadata& e) { return e.videoCodec(); }),
                     Inputs::of({ Field::videoCodec })),
                { MediaKind::video }),
            only(column(QStringLiteral("Frame Rate"), QStringLiteral("frameRate")), { MediaKind::video })
                .orAnimated(),
            only(column(QStringLiteral("Frames"), QStringLiteral("frames")), {}).orAnimated(),
            only(column(QStringLiteral("Loop Count"), QStringLiteral("loopCount")), {}).orAnimated(),
            comment,
            only(details(QStringLiteral("Audio"),
                     fromExt([](const ExtendedMetadata& e) -> std::optional<QString> {
                         // Three states: unknown gives no text at all, while a known false gives
                         // "No". Testing just the value would show "No" for videos whose audio was
                         // never determined.
                         if (!e.hasAudio())
                             return std::nullopt;
                         return *e.hasAudio() ? QStringLiteral("Yes") : QStringLiteral("No");
                     }),
                     Inputs::of({ Field::hasAudio })),
                { MediaKind::video }),
            only(column(QStringLiteral("Audio Codec"), QStringLiteral("audioCodec")), { MediaKind::video }),
            details(QStringLiteral("Resolution (DPI)"),
                fromExt([](const ExtendedMetadata& e) -> std::optional<QString> {
                    // A missing resolution gives no text, so the unit never stands alone. Bit
                    // Depth below follows the same pattern.
                    if (!e.dpi())
                        return std::nullopt;
                    return QString::number(*e.dpi()) + QStringLiteral(" dpi");
                }),
                Inputs::of({ Field::dpi })),
            details(QStringLiteral("Bit Depth"),
                fromExt([](const ExtendedMetadata& e) -> std::optional<QString> {
                    if (!e.bitDepth())
                        return std::nullopt;
                    return QString::number(*e.bitDepth()) + QStringLiteral(" bits");
                }),
                Inputs::of({ Field::bitDepth })),
            details(
                QStringLiteral("Compression"),
                [](const ImageAsset& item, const ImageLibrary&) { return ItemValueTexts::compression(item); },
                Inputs::of({ Field::bitDepth, Field::colorModel, Field::hasAlpha },
                    Inputs::pixelSize | Inputs::sizeBytes)),
            column(QStringLiteral("Color Space"), QStringLiteral("colorModel")),
            column(QStringLiteral("Color Profile"), QStringLiteral("colorProfile")),
            pages,
        };
        InfoBand b3;
        b3.fields = {
            InfoField::dateBlock(QStringLiteral("File Created"), DateBlockKind::fileCreated),
            InfoField::dateBlock(QStringLiteral("File Modified"), DateBlockKind::fileModified),
        };
        InfoBand b4;
        // Recording Size reads the same "size" column as File Size in the first band, so a change
        // to that column reaches both rows.
        b4.fields = {
            scalar(
                QStringLiteral("Thumbnail Size"), &InfoPaneModel::thumbnailSize, std::nullopt, std::nullopt),
            // The size of the whole record: no input of it stands for it.
            details(QStringLiteral("Metadata Size"), &InfoPaneModel::metadataSize, std::nullopt),
            column(QStringLiteral("Recording Size"), QStringLiteral("size")),
        };
        InfoBand b5;
        b5.fields = {
            column(QStringLiteral("Source Software"), QStringLiteral("software")),
            column(QStringLiteral("Source Device"), QStringLiteral("sourceDevice")),
        };
        // These positions count from 0 in groupOfField: the file dates in b3 are band 2.
        s.bands = { b1, b2, b3, b4, b5 };
        sections.append(s);
    }

    // Photo EXIF
    {
        InfoSection s;
        s.title = PaneSections::photoExif();
        InfoBand b1;
        b1.fields = {
            column(QStringLiteral("Make"), QStringLiteral("make")),
            column(QStringLiteral("Model"), QStringLiteral("model")),
            column(QStringLiteral("Lens"), QStringLiteral("lens")),
            column(QStringLiteral("Lens Serial"), QStringLiteral("lensSerial")),
            column(QStringLiteral("Body Serial"), QStringLiteral("bodySerial")),
        };
        InfoBand b2;
        // Adapts a function that takes just the item to the two arguments a value function gets.
        // The pointer is copied into the result, so nothing refers to this scope after it ends.
        auto code = [](std::optional<QString> (*text)(const ImageAsset&)) {
            return [text](const ImageAsset& item, const ImageLibrary&) { return text(item); };
        };
        b2.fields = {
            column(QStringLiteral("ISO Speed"), QStringLiteral("iso")),
            column(QStringLiteral("Aperture"), QStringLiteral("aperture")),
            column(QStringLiteral("Shutter Speed"), QStringLiteral("shutter")),
            column(QStringLiteral("Focal Length"), QStringLiteral("focalLength")),
            column(QStringLiteral("Focal Length (35mm equiv.)"), QStringLiteral("focalLength35mm")),
            details(QStringLiteral("Exposure Bias"),
                fromExt([](const ExtendedMetadata& e) -> std::optional<QString> {
                    // Zero is a real exposure bias and has to show, so the test is for a missing
                    // value, not for 0.
                    if (!e.exposureBias())
                        return std::nullopt;
                    return exposureBiasText(*e.exposureBias());
                }),
                Inputs::of({ Field::exposureBias })),
            details(QStringLiteral("Exposure Program"), code(&ItemValueTexts::exposureProgramText),
                Inputs::of({ Field::exposureProgram })),
            details(QStringLiteral("Metering Mode"), code(&ItemValueTexts::meteringText),
                Inputs::of({ Field::meteringMode })),
            details(QStringLiteral("Flash"), code(&ItemValueTexts::flashText), Inputs::of({ Field::flash })),
            details(QStringLiteral("White Balance"), code(&ItemValueTexts::whiteBalanceText),
                Inputs::of({ Field::whiteBalance })),
            details(QStringLiteral("Sensing Method"), code(&ItemValueTexts::sensingMethodText),
                Inputs::of({ Field::sensingMethod })),
            details(QStringLiteral("Exif Version"),
                fromExt([](const ExtendedMetadata& e) { return e.exifVersion(); }),
                Inputs::of({ Field::exifVersion })),
        };
        InfoBand b3;
        b3.fields = { InfoField::dateBlock(QStringLiteral("Capture Date"), DateBlockKind::capture) };
        InfoBand b4;
        // Marks a row as GPS data and sets whether it is flagged when the fix is invalid.
        // Latitude, longitude, altitude and speed are flagged; direction and timestamp are not.
        // The GPS Data note is added without this helper, so it carries neither mark.
        auto gps = [](InfoField f, bool flags) {
            f.gpsRow = true;
            f.flagsOnInvalidFix = flags;
            return f;
        };
        // Needs both coordinates before it asks for the note. It has no column key, so valueWith
        // uses this function, and its inputs come from gpsNoteInputs because the note depends on
        // far more than the position.
        InfoField gpsData = scalar(QStringLiteral("GPS Data"),
            fromExt([](const ExtendedMetadata& e) -> std::optional<QString> {
                if (!e.latitude() || !e.longitude())
                    return std::nullopt;
                return GPSTrustField::infoText(&e);
            }),
            std::nullopt, gpsNoteInputs());
        gpsData.hideIf = &hasNoGPSNote;
        b4.fields = {
            gps(details(QStringLiteral("Latitude"),
                    fromExt([](const ExtendedMetadata& e) -> std::optional<QString> {
                        if (!e.latitude())
                            return std::nullopt;
                        return coordinateText(*e.latitude(), true);
                    }),
                    Inputs::of({ Field::latitude })),
                true),
            gps(details(QStringLiteral("Longitude"),
                    fromExt([](const ExtendedMetadata& e) -> std::optional<QString> {
                        if (!e.longitude())
                            return std::nullopt;
                        return coordinateText(*e.longitude(), false);
                    }),
                    Inputs::of({ Field::longitude })),
                true),
            gps(column(QStringLiteral("Altitude"), QStringLiteral("altitude")), true),
            gps(column(QStringLiteral("GPS Direction"), QStringLiteral("gpsDirection")), false),
            gps(details(QStringLiteral("Speed"),
                    fromExt([](const ExtendedMetadata& e) -> std::optional<QString> {
                        if (!e.speed())
                            return std::nullopt;
                        // The second argument is true when the file names no speed reference. The
                        // text therefore depends on both fields, and both stand in the inputs.
                        return GPSUnits::speedText(*e.speed(), !e.speedRef());
                    }),
                    Inputs::of({ Field::speed, Field::speedRef })),
                true),
            gps(details(QStringLiteral("GPS Timestamp"),
                    fromExt([](const ExtendedMetadata& e) -> std::optional<QString> {
                        if (!e.gpsTimestamp())
                            return std::nullopt;
                        // When it is not known whether the timestamp has a time of day, it is
                        // treated as having none, so no time is presented as if it had been
                        // recorded.
                        return DateText::gpsTimestamp(*e.gpsTimestamp(), e.gpsTimeIncluded().value_or(false));
                    }),
                    Inputs::of({ Field::gpsTimestamp, Field::gpsTimeIncluded })),
                false),
            gpsData,
        };
        s.bands = { b1, b2, b3, b4 };
        sections.append(s);
    }

    // Annotations
    {
        // Built ahead of the band because swatchRow sets no inputs; the label fact is added before
        // the row is copied into the list.
        InfoField label = InfoField::swatchRow(QStringLiteral("Label"),
            [](const ImageAsset& item, const ImageLibrary&) { return labelSwatch(item); });
        label.inputs = Inputs::of({}, Inputs::label);
        InfoSection s;
        s.title = PaneSections::annotations();
        InfoBand b1;
        b1.fields = {
            InfoField::textEditable(QStringLiteral("Title"), MetaField::title),
            InfoField::textEditable(QStringLiteral("Headline"), MetaField::headline),
            label,
            InfoField::textEditable(QStringLiteral("Category"), MetaField::category),
            InfoField::textEditable(QStringLiteral("Intellectual Genre"), MetaField::intellectualGenre),
            InfoField::textEditable(QStringLiteral("Event"), MetaField::event),
        };
        InfoBand b2;
        b2.fields = {
            InfoField::listEditable(QStringLiteral("Creator"), MetaField::creator,
                QStringLiteral("Click to add a creator") + ellipsis),
            InfoField::textEditable(QStringLiteral("Job Title"), MetaField::creatorTitle),
            InfoField::textEditable(QStringLiteral("Credit Line"), MetaField::credit),
            InfoField::textEditable(QStringLiteral("Source"), MetaField::source),
            column(QStringLiteral("Contact"), QStringLiteral("contact")),
        };
        InfoBand b3;
        b3.fields = {
            InfoField::textEditable(QStringLiteral("Sublocation"), MetaField::subLocation),
            InfoField::textEditable(QStringLiteral("City"), MetaField::city),
            InfoField::textEditable(QStringLiteral("State/Province"), MetaField::stateProvince),
            InfoField::textEditable(QStringLiteral("Country"), MetaField::country),
            InfoField::textEditable(QStringLiteral("ISO Country Code"), MetaField::isoCountryCode),
            InfoField::note([](const ImageAsset& item, const ImageLibrary&) {
                return ItemValueTexts::locationCreatedNote(item);
            }),
        };
        InfoBand b4;
        b4.fields = { InfoField::placesEditable(QStringLiteral("Location Shown")) };
        InfoBand b5;
        b5.fields = {
            InfoField::textEditable(QStringLiteral("Creator Address"), MetaField::address),
            InfoField::textEditable(QStringLiteral("Creator City"), MetaField::contactCity),
            InfoField::textEditable(
                QStringLiteral("Creator State/Province"), MetaField::contactStateProvince),
            InfoField::textEditable(QStringLiteral("Creator Postal Code"), MetaField::postalCode),
            InfoField::textEditable(QStringLiteral("Creator Country"), MetaField::contactCountry),
            InfoField::textEditable(QStringLiteral("Creator Email"), MetaField::email),
            InfoField::textEditable(QStringLiteral("Creator Phone"), MetaField::phone),
            InfoField::textEditable(QStringLiteral("Creator Website"), MetaField::website),
        };
        InfoBand b6;
        b6.fields = {
            InfoField::ratingEditable(QStringLiteral("Rating")),
            InfoField::textEditable(QStringLiteral("Copyright Notice"), MetaField::copyrightNotice),
            InfoField::textEditable(QStringLiteral("Rights Usage Terms"), MetaField::rightsUsageTerms),
            InfoField::textEditable(QStringLiteral("Job Identifier"), MetaField::jobIdentifier),
            InfoField::textEditable(QStringLiteral("Copyright Info URL"), MetaField::url),
            InfoField::textEditable(QStringLiteral("Instructions"), MetaField::instructions),
            InfoField::textEditable(QStringLiteral("Status"), MetaField::status),
        };
        InfoBand b7;
        b7.fields = {
            details(QStringLiteral("Annotated"),
                fromExt([](const ExtendedMetadata& e) -> std::optional<QString> {
                    if (!e.metadataDate())
                        return std::nullopt;
                    return DateText::localDayTime().string(e.metadataDate()->toDateTime());
                }),
                Inputs::of({ Field::metadataDate })),
            details(
                QStringLiteral("Annotations Size"),
                [](const ImageAsset& item, const ImageLibrary&) -> std::optional<QString> {
                    // Two things can be missing, the metadata record and the packet size in it,
                    // and the record has to be tested first. Either one missing leaves the row
                    // without a text.
                    const auto& metadata = item.metadata();
                    if (!metadata || !metadata->xmpPacketBytes)
                        return std::nullopt;
                    return FieldTexts::annotationsSizeText(*metadata->xmpPacketBytes);
                },
                Inputs::of({}, Inputs::annotationsSize)),
        };
        s.bands = { b1, b2, b3, b4, b5, b6, b7 };
        sections.append(s);
    }

    // One list editor each.
    const struct {
        // Each entry gives one section with one band and one row. The title serves as both section
        // title and row label, so the label's group is that title followed by " #0".
        QString title;
        MetaField field;
        QString prompt;
    } lists[] = {
        { PaneSections::people(), MetaField::people, QStringLiteral("Click to add people") },
        { PaneSections::keywords(), MetaField::keywords, QStringLiteral("Click to add a keyword") },
        { PaneSections::categories(), MetaField::supplementalCategories,
            QStringLiteral("Click to add a category") },
        { PaneSections::scenes(), MetaField::scenes, QStringLiteral("Click to add a scene") },
        { PaneSections::subjectCodes(), MetaField::subjectCodes,
            QStringLiteral("Click to add a subject code") },
    };
    // The ellipsis is joined to the prompt here, so a new entry in the list is written without it.
    for (const auto& list : lists) {
        InfoSection s;
        s.title = list.title;
        InfoBand b;
        b.fields = { InfoField::listEditable(list.title, list.field, list.prompt + ellipsis) };
        s.bands = { b };
        sections.append(s);
    }

    {
        // The caption has its own builder because its inputs include the maker; the writer's name
        // is an ordinary text row.
        InfoSection s;
        s.title = PaneSections::description();
        InfoBand b;
        b.fields = {
            InfoField::textEditable(QStringLiteral("Description Writer"), MetaField::descriptionWriter),
            InfoField::captionEditable(QStringLiteral("Description")),
        };
        s.bands = { b };
        sections.append(s);
    }
    return sections;
}

} // namespace

const QList<InfoSection>& sections()
{
    // Built on the first call and shared from then on, so the reference stays valid and later
    // calls cost nothing. Titles are fixed at that moment as well.
    static const QList<InfoSection> table = buildSections();
    return table;
}

const QHash<QString, QString>& groupOfField()
{
    static const QHash<QString, QString> groups = [] {
        QHash<QString, QString> map;
        for (const InfoSection& section : sections()) {
            for (qsizetype b = 0; b < section.bands.size(); ++b) {
                for (const InfoField& field : section.bands[b].fields) {
                    // The first row with a label wins, and a later row with the same label keeps
                    // that group. For File Created, in the third band of the first section, the
                    // group is the section title followed by " #2".
                    if (!map.contains(field.label))
                        map.insert(field.label, section.title + QStringLiteral(" #") + QString::number(b));
                }
            }
        }
        return map;
    }();
    return groups;
}

QString mediaTypeText(MediaKind kind)
{
    return kind.displayName();
}

std::optional<QString> orientationText(const ImageAsset& item, const ImageLibrary* library)
{
    // With a library, its member function decides which orientation shows. Without one, the static
    // version gets the item and no second value. Both can answer none, which leaves the row
    // without a text.
    const std::optional<int> shown
        = library ? library->shownOrientation(item) : ImageLibrary::shownOrientation(item, std::nullopt);
    if (!shown)
        return std::nullopt;
    return Orientation::text(*shown);
}

std::optional<QString> dimensions(const ImageAsset& item, const ImageLibrary& library)
{
    // Missing metadata counts as 0 by 0, which the size test below turns into no text.
    qint64 width = item.metadata() ? item.metadata()->pixelWidth : 0;
    qint64 height = item.metadata() ? item.metadata()->pixelHeight : 0;
    const int orientation = library.effectiveOrientation(item);
    // Orientations 5 to 8 are those with a quarter turn, so width and height trade places. A 4000
    // by 3000 photo with orientation 6 shows as 3000 × 4000, and with orientation 3, a half turn,
    // it stays 4000 × 3000.
    if (orientation >= 5 && orientation <= 8)
        std::swap(width, height);
    if (width < 1 || height < 1)
        return std::nullopt;
    return QString::number(width) + QStringLiteral(" \u00D7 ") + QString::number(height);
}

std::optional<QString> exposureBiasText(double bias)
{
    // Handled apart because the format below puts a sign before every number and would give "+0.0
    // EV". Otherwise 0.333 gives "+0.3 EV" and -0.667 gives "-0.7 EV".
    if (bias == 0)
        return QStringLiteral("0 EV");
    return QString::asprintf("%+.1f EV", bias);
}

std::optional<QString> coordinateText(double value, bool latitude)
{
    // The letter carries the sign, which is why the number below is made positive: -33.8688 as a
    // latitude gives 33.868800° S, and as a longitude the same number with W. Zero counts as N or
    // E.
    const QString hemisphere = latitude ? (value >= 0 ? QStringLiteral("N") : QStringLiteral("S"))
                                        : (value >= 0 ? QStringLiteral("E") : QStringLiteral("W"));
    return QString::asprintf("%.6f\u00B0 ", std::abs(value)) + hemisphere;
}

bool isAnimated(const ImageAsset& item)
{
    const ExtendedMetadata* ext = item.extendedMetadata();
    // A count of 1 is a still image in an animated format and does not qualify. A missing record
    // or a missing count is answered with false as well.
    return ext && ext->animationFrames() && *ext->animationFrames() > 1;
}

QColor labelColour(int label)
{
    // A number that matches no known label gives an invalid QColor, which a caller can tell by
    // isValid().
    const std::optional<LabelColor> known = LabelColors::fromRawValue(label);
    return known ? LabelSwatches::displayColor(*known) : QColor();
}

std::optional<InfoSwatch> labelSwatch(const ImageAsset& item)
{
    if (!item.label())
        return std::nullopt;
    // The colour goes through the label's number and the name through the label itself; an item
    // without a label gets no swatch rather than an empty one.
    return InfoSwatch { labelColour(int(*item.label())), LabelColors::uiName(*item.label()) };
}

} // namespace InfoPaneModel

namespace InfoPaneStyle {
namespace {
struct Pair {
    QColor light;
    QColor dark;
};
QColor rgb(double r, double g, double b)
{
    // The components run from 0 to 1, not to 255; outside that range QColor gives an invalid
    // colour.
    return QColor::fromRgbF(float(r), float(g), float(b));
}
} // namespace

QColor band(int index, bool dark)
{
    // The six pairs follow the band index, the light colour first. Their number appears again in
    // the wrap below, so adding a pair means changing both.
    static const Pair pairs[6] = {
        { rgb(0.82, 0.78, 0.68), rgb(0.13, 0.11, 0.08) },
        { rgb(0.76, 0.80, 0.68), rgb(0.10, 0.13, 0.09) },
        { rgb(0.84, 0.74, 0.66), rgb(0.15, 0.10, 0.08) },
        { rgb(0.80, 0.78, 0.74), rgb(0.12, 0.12, 0.11) },
        { rgb(0.80, 0.79, 0.64), rgb(0.13, 0.13, 0.08) },
        { rgb(0.83, 0.75, 0.70), rgb(0.14, 0.10, 0.09) },
    };
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
    // then 5, then 5, while 7 gives 1, then 7, then 1. Without it a negative index would read
    // before the array.
    const Pair& pair = pairs[((index % 6) + 6) % 6];
    return dark ? pair.dark : pair.light;
}

QColor headerColor(bool dark)
{
    // Both colours are dark, the one for the light look included. That is why headerText can use
    // one white for either and takes no argument.
    return dark ? rgb(0.15, 0.15, 0.17) : rgb(0.21, 0.21, 0.23);
}

QColor headerText()
{
    QColor white(Qt::white);
    // Slightly see-through, so a little of the header colour shows in the text and softens the
    // white.
    white.setAlphaF(0.92f);
    return white;
}

} // namespace InfoPaneStyle
} // namespace vt

#pragma once

#include "embed/LabelEmbed.h"
#include "library/LabelColor.h"
#include "library/MetaFieldSet.h"
#include "library/ShownPlace.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace vt {

// One file a run will write, built on the main thread before the run starts.
struct EmbedTarget {
    QUuid id;
    QString url;
    QList<LabelEmbed::FieldEdit> edits;
    MetaFieldSet clearFields;
    std::optional<int> ratingWritten;
    std::optional<QString> captionWritten;
    QHash<MetaField, QString> textWritten;
    QHash<MetaField, QStringList> listWritten;
    std::optional<QList<ShownPlace>> placesWritten;
    std::optional<int> orientationWritten;
    std::optional<LabelColor> labelAtStart;
    // Present when the GPS trust is written; none inside when the tag is removed.
    std::optional<std::optional<QString>> gpsTrustWritten;
    std::optional<QString> gpsTrustChoiceAtStart;
};

} // namespace vt

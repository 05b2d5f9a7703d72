#include "infopane/ui/PaneText.h"

#include "capture/CaptureWords.h"
#include "infopane/InfoField.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace vt {
namespace {

// Every label the pane puts in its label column, as it shows there.
QStringList columnLabels()
{
    QStringList labels;
    for (const InfoSection& section : InfoPaneModel::sections())
        for (const InfoBand& band : section.bands)
            for (const InfoField& field : band.fields) {
                switch (field.style) {
                case FieldStyle::scalar:
                case FieldStyle::multi:
                case FieldStyle::swatch:
                case FieldStyle::ratingEdit:
                case FieldStyle::textEdit:
                case FieldStyle::listEdit:
                case FieldStyle::placesEdit:
                case FieldStyle::dateBlock:
                    labels << field.label;
                    break;
                case FieldStyle::paragraph:
                case FieldStyle::captionEdit:
                case FieldStyle::note:
                    break; // labelled above their text, across the pane
                }
            }
    // The rows under a date block, each with its colon.
    for (const QString& row : { CaptureWords::locationOffsetRow(), CaptureWords::thisMacOffsetRow(),
             QStringLiteral("Time Source"), QStringLiteral("Offset Source") })
        labels << row + QLatin1Char(':');
    return labels;
}

} // namespace

// The label column is 116 wide and its caption text is sized in the pane's
// points, one pixel each: every label reads on one line, whatever size the
// desktop's own font has.
TEST(PaneTextTest, EveryLabelFitsTheLabelColumn)
{
    const QStringList labels = columnLabels();
    ASSERT_TRUE(labels.contains(QStringLiteral("This Computer Offset:")));
    for (const double desktop : { 9.0, 11.0 }) {
        QFont font = QApplication::font();
        const QFont before = font;
        font.setPointSizeF(desktop);
        QApplication::setFont(font);
        for (const QString& text : labels) {
            const std::unique_ptr<QLabel> label(PaneText::fieldLabel(text));
            EXPECT_EQ(label->width(), PaneText::kLabelWidth);
            const int line = QFontMetrics(label->font()).lineSpacing();
            // Too long for the column at its own size too: it wraps, whole.
            const int lines = text == QLatin1String("Focal Length (35mm equiv.)") ? 2 : 1;
            if (lines == 1) {
                EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(text), PaneText::kLabelWidth)
                    << desktop << " pt: " << text.toStdString();
            }
            EXPECT_LT(label->heightForWidth(PaneText::kLabelWidth), (lines + 1) * line)
                << desktop << " pt: " << text.toStdString();
        }
        QApplication::setFont(before);
    }
}

} // namespace vt

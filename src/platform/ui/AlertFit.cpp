#include "platform/ui/AlertFit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTextDocument>

#include <climits>

namespace vt::AlertFit {

namespace {

// Room for the icon, the buttons and the frame: more than any style takes.
constexpr int kFrameWidth = 140;
constexpr int kFrameHeight = 200;

// The height the text takes in the narrowest column an alert gives it.
int textHeight(const QFont& font, const QString& text, int width)
{
    if (text.isEmpty())
        return 0;
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, width, INT_MAX / 2), Qt::TextWordWrap | Qt::TextWrapAnywhere, text)
        .height();
}

QString cut(QString text)
{
    if (text.endsWith(QChar(0x2026)))
        text.chop(1);
    qsizetype keep = text.size() * 2 / 3;
    if (keep > 0 && text[keep - 1].isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}

class Fitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Before the alert lays itself out for the screen.
        if (event->type() == QEvent::Show)
            if (auto* alert = qobject_cast<QMessageBox*>(watched))
                if (const QScreen* screen = alert->screen())
                    fit(alert, screen->availableGeometry());
        return false;
    }
};

} // namespace

void install()
{
    static QPointer<Fitter> fitter;
    if (!fitter && qApp) {
        fitter = new Fitter(qApp);
        qApp->installEventFilter(fitter);
    }
}

void fit(QMessageBox* alert, const QRect& available)
{
    // An alert keeps its text within half the screen's width, and often less.
    const int width = qMax(120, qMin(available.width() / 2, 500) - kFrameWidth);
    const int room = available.height() - kFrameHeight;
    // Marked-up text is left whole: a cut could fall inside its markup.
    if (alert->textFormat() == Qt::RichText
        || (alert->textFormat() == Qt::AutoText
            && (Qt::mightBeRichText(alert->text()) || Qt::mightBeRichText(alert->informativeText()))))
        return;
    const QFont font = alert->font();
    QString text = alert->text();
    QString informative = alert->informativeText();
    bool changed = false;
    while (textHeight(font, text, width) + textHeight(font, informative, width) > room
        && (text.size() > 1 || informative.size() > 1)) {
        if (text.size() >= informative.size())
            text = cut(text);
        else
            informative = cut(informative);
        changed = true;
    }
    if (!changed)
        return;
    alert->setText(text);
    alert->setInformativeText(informative);
}

} // namespace vt::AlertFit

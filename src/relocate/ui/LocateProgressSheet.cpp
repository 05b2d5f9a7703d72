#include "relocate/ui/LocateProgressSheet.h"

#include "relocate/LocateProgress.h"
#include "relocate/LocateWords.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt {

LocateProgressSheet::LocateProgressSheet(LocateProgress& progress, QWidget* window)
    : QDialog(window, Qt::Sheet | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
    , m_progress(progress)
{
    setObjectName(QStringLiteral("locateProgress"));
    setWindowTitle(LocateWords::title());
    setWindowModality(Qt::WindowModal);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(12);

    auto* heading = new QLabel(LocateWords::lookingIn(progress.folder()), this);
    QFont headline = heading->font();
    headline.setBold(true);
    heading->setFont(headline);
    heading->setWordWrap(true);
    stack->addWidget(heading);

    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    stack->addWidget(bar);

    m_count = new QLabel(LocateWords::foundSoFar(progress.count()), this);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setForegroundRole(QPalette::PlaceholderText);
    stack->addWidget(m_count);
    connect(&progress, &LocateProgress::countChanged, m_count,
        [this](int count) { m_count->setText(LocateWords::foundSoFar(count)); });

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* stop = new QPushButton(LocateWords::stop(), this);
    stop->setObjectName(QStringLiteral("stop"));
    stop->setAutoDefault(false);
    connect(stop, &QPushButton::clicked, this, &LocateProgressSheet::reject);
    row->addWidget(stop);
    stack->addLayout(row);
    setFixedWidth(380);
}

void LocateProgressSheet::reject()
{
    // Escape and Stop ask the scan to end; the sheet stays until it has.
    m_progress.stopFlag()->set();
}

void LocateProgressSheet::closeEvent(QCloseEvent* event)
{
    m_progress.stopFlag()->set();
    event->ignore();
}

} // namespace vt

#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;
class QUrl;

namespace vt {

// The user guide in a window of its own: read and rendered on first use, then
// kept for the run; closing only hides it. Links within the guide move within
// it, web and mail links go to the desktop's browser and mail program, and
// nothing else navigates. Main thread.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // Brings the window forward, making it first from the guide at the path;
    // an alert when the guide cannot be read (and no window is made).
    static void show(const QString& guide = guidePath());
    static HelpWindow* existing();
    // The guide's place: the resource "USER-GUIDE.md".
    static QString guidePath();

    // What a link does; the web and mail ones go to `openOutside`.
    enum class Navigation { withinPage, outside, nothing };
    static Navigation decide(const QUrl& url);

    // The page as the text browser can show it (HelpBrowserPage), for the
    // desktop's light or dark appearance.
    static QString forTextBrowser(const QString& page, bool dark);

    QTextBrowser* browser() const { return m_browser; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HelpWindow(const QString& html);
    void follow(const QUrl& url);
    void fitColumn();

    QTextBrowser* m_browser = nullptr;
};

} // namespace vt

#pragma once

#include "infopane/InfoField.h"
#include "infopane/InfoPaneListTexts.h"
#include "infopane/ui/BandView.h"
#include "infopane/ui/ShownFacts.h"
#include "platform/Published.h"

#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vt {

class ImageLibrary;
class OpenInRow;

// The pane beside the grid, list or media view: a header with the shown items'
// title and a button that hides the pane, the banners about their files, and
// the nine sections of their details and annotations. It follows the library's
// selection (or the slideshow's item) and redraws whenever the library changes.
class InfoPane : public QWidget {
    Q_OBJECT
public:
    explicit InfoPane(ImageLibrary& library, QWidget* parent = nullptr);
    ~InfoPane() override;

    // While a slideshow plays, the pane shows its item; none shows the selection.
    void setSlideshowCurrentID(std::optional<QUuid> id);

    // Runs Locate Missing for these items. Unset: the buttons that start it are disabled.
    std::function<void(const QSet<QUuid>& ids)> locateMissing;
    // Shows the File Status Legend window. Unset: the "Legend" link is disabled.
    std::function<void()> showLegend;
    // Ends any typing in a pane field before the pane collapses or a section toggles.
    std::function<void()> commitTyping;
    // Makes the annotation editors; unset, their rows show the shared values read-only.
    EditorFactory editors;
    // The texts of the rows that show a list column; changed only before the pane
    // shows anything, as the texts it keeps are not told apart by them.
    InfoPaneColumns::Source columns = InfoPaneColumns::listTexts();

    // Draws again at once instead of at the next turn of the event loop; with
    // `always` also when nothing it draws from has changed. The rows of a large
    // selection follow once their values are worked out, a slice at a time
    // between the window's events; until then the rows of other items are gone.
    void refreshNow(bool always = true);
    const SelectedItems& selected() const { return m_inputs.selected; }
    // The rows' values are being worked out.
    bool workingOut() const { return bool(m_walk); }
    // The row of a label in the expanded sections; null when not shown.
    QWidget* rowFor(const QString& label) const;
    QLabel* titleLabel() const { return m_title; }
    QWidget* banner() const { return m_banner; }
    OpenInRow* openInRow() const { return m_openIn; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elideTitle();
    void scheduleRefresh();
    void rebuildHeader(const QList<ImageAsset>& items);
    void rebuildBanner(const QList<ImageAsset>& items);
    QWidget* singleBanner(const ImageAsset& item);
    QWidget* groupsBanner(const QList<ImageAsset>& items);
    QWidget* legendLink(QWidget* parent);
    QWidget* noteLine(const QString& text, int sectionIndex, bool archive, int verticalPadding = 4);
    void rebuildSections(const QList<ImageAsset>& items);
    void collapse();
    void toggleSection(const QString& title);
    void updateToNewFile(const QUuid& id, const QString& name);
    void removeReplaced(const QList<QUuid>& ids, const std::optional<QString>& name);

    // What the rows' values are worked out from: a change of any part works them out again.
    QList<quint64> valuesKey(const SelectedItems& selected) const;
    void startWalk(std::shared_ptr<SelectionValues> walk);
    void continueWalk(quint64 generation);
    // Draws the items with their rows' values; without values, all but the rows.
    void draw(const SelectedItems& selected, std::shared_ptr<const SelectionValues> values);
    // The items shown, worked out again only when the selection or the items changed.
    const SelectedItems& shownItems();

    ImageLibrary& m_library;
    std::optional<QUuid> m_slideshowCurrentID;
    // The values key of the rows drawn or being worked out, and the sections drawn.
    QList<quint64> m_valuesKey;
    quint64 m_sectionsDrawn = 0;
    // The walk of a large selection under way, and its generation: a slice of an
    // older walk finds the generation moved on and is dropped.
    std::shared_ptr<SelectionValues> m_walk;
    quint64 m_walkGeneration = 0;
    // What the rows read changed while the walk of the same items was under way:
    // walk again once it ends.
    bool m_walkAgain = false;
    quint64 m_outsideData = 0;
    EditorCache m_keptEditors;
    // The value rows' texts, kept while what they read stays.
    RememberedValues m_remembered;
    ShownFacts m_shownFacts;
    qint64 m_unitsGeneration = 0;
    bool m_refreshQueued = false;
    // The shown items as last worked out, by the revisions they came from.
    struct Shown {
        quint64 selection = 0;
        quint64 items = 0;
        std::optional<QUuid> slideshowID;
        std::optional<SelectedItems> selected;
        QString key;
    };
    Shown m_shown;
    BandInputs m_inputs;
    QList<BandView*> m_bands;
    Subscription m_changes;
    quint64 m_unitsObserver = 0;

    QLabel* m_title = nullptr;
    QString m_fullTitle;
    QToolButton* m_collapse = nullptr;
    QWidget* m_bannerArea = nullptr;
    QVBoxLayout* m_bannerLayout = nullptr;
    QWidget* m_banner = nullptr;
    QScrollArea* m_scroll = nullptr;
    OpenInRow* m_openIn = nullptr;
};

} // namespace vt

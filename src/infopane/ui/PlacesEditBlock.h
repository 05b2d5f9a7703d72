#pragma once

#include "infopane/ui/EditRows.h"
#include "library/ShownPlace.h"

namespace vt {

// One part of a place (city, state, country …) in one line.
class PlacePartField : public QWidget {
    Q_OBJECT
public:
    PlacePartField(const QString& label, const QString& seedSource,
        std::function<void(const QString& text)> onCommit, QWidget* parent = nullptr);
    ~PlacePartField() override;
    void setSeedSource(const QString& seed);
    void commit();
    void cancel();
    // Stores what was typed now; the field reports nothing afterwards.
    void finish();
    InfoPaneTextField* field() const { return m_field; }

private:
    std::function<void(const QString&)> m_onCommit;
    QString m_seedValue;
    std::shared_ptr<TextEditSession> m_session = std::make_shared<TextEditSession>();
    InfoPaneTextField* m_field = nullptr;
};

// The places the selected items show: one card per place with its five parts;
// every change is stored at once for all of them.
class PlacesEditBlock : public PaneEditor {
    Q_OBJECT
public:
    PlacesEditBlock(const EditorRequest& request, QWidget* parent = nullptr);
    ~PlacesEditBlock() override;
    void refresh(const EditorRequest& request) override;

    void addPlace();
    void removePlace(int index);
    void applyPart(int index, std::optional<QString> ShownPlace::*part, const QString& text);
    QList<ShownPlace> currentPlaces() const;
    int blankCards() const { return m_blankCards; }
    // The part field of a card (0-based) and part position (0 to 4).
    PlacePartField* partField(int card, int part) const;
    QWidget* addButton() const { return m_add; }

private:
    void rebuild();
    void endTyping();

    QPointer<ImageLibrary> m_library;
    QString m_label;
    QSet<QUuid> m_ids;
    std::optional<QList<ShownPlace>> m_seed;
    bool m_refusalNote = false;
    int m_blankCards = 0;
    QWidget* m_body = nullptr;
    QWidget* m_add = nullptr;
    QHash<QString, PlacePartField*> m_parts;
};

} // namespace vt

#pragma once

#include <QString>

#include <optional>

namespace vt {

// The text of a pane's text editor against the value the items hold: a new
// value of the items shows only while nothing is typed, and what was typed is
// stored only where its clean text differs from the value the entry began from.
class EditDraft {
public:
    // `seed`: the items' value, empty when they differ.
    explicit EditDraft(const QString& seed = QString());

    // The items' value now. Answers the text the editor shows instead of its
    // own: none when the value is the one seen last or while `typing`.
    std::optional<QString> reseed(const QString& seed, bool typing);
    // The entry is given up: the value it began from comes back, to be shown.
    const QString& cancel();

    struct End {
        QString clean;
        bool reshow = false; // the editor shows the clean text in place of the typed one
        bool store = false; // the clean text differs from the value
    };
    // The entry ends with `typed` (single or several lines): none when nothing
    // was typed since it began. Lowers `typing`.
    std::optional<End> end(bool& typing, const QString& typed, bool lines) const;
    // The clean text was stored: it is the value from now on.
    void stored(const QString& clean);

    // What the editor holds, kept for a commit without the editor.
    void typed(const QString& text) { m_draft = text; }
    const QString& draft() const { return m_draft; }
    const QString& value() const { return m_value; }

private:
    QString m_seen; // the items' value seen last
    QString m_value; // what the entry began from
    QString m_draft;
};

} // namespace vt

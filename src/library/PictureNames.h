#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace vt {

// A set of picture file names, small in memory for the usual names: an item's
// id in upper case with ".jpg" is kept as the id alone, any other name as text.
// A package of 100,000 pictures is listed at opening, so this matters.
class PictureNames {
public:
    void insert(const QString& name);
    bool contains(const QString& name) const;
    // 1 when the name was there, else 0.
    qsizetype remove(const QString& name);
    qsizetype size() const { return m_ids.size() + m_others.size(); }
    bool isEmpty() const { return size() == 0; }
    void clear();

    // Every name, in no particular order.
    template <class Visit> void forEach(Visit&& visit) const
    {
        for (const QUuid& id : m_ids)
            visit(nameOf(id));
        for (const QString& name : m_others)
            visit(name);
    }
    QSet<QString> toSet() const;

private:
    static QString nameOf(const QUuid& id);
    // The id of a name of the usual form; a null id for any other name.
    static QUuid idOf(const QString& name);

    QSet<QUuid> m_ids;
    QSet<QString> m_others;
};

} // namespace vt

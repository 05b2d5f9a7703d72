#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace vt::test {

// A chain of folders named "d" below `top`, deeper than a path can name, made
// and removed through descriptors. At each depth of `photos` a photo lies
// beside the next "d", under a name the folder lists after "d": a walk goes
// into the subfolder first and comes back for the photo.
class DeepTree {
public:
    DeepTree(const QString& top, int levels, const QList<int>& photos);
    ~DeepTree();
    DeepTree(const DeepTree&) = delete;
    DeepTree& operator=(const DeepTree&) = delete;

    // Whether every folder and photo was made as asked.
    bool made() const { return m_made; }
    // The photos' paths, shallowest first.
    const QStringList& photos() const { return m_photos; }

    // Removes the folder `name` in `folder` with everything below it, however deep.
    static void remove(const QString& folder, const QByteArray& name);

private:
    QString m_top;
    QStringList m_photos;
    bool m_made = false;
};

} // namespace vt::test

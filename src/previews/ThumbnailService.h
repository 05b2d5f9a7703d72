#pragma once

#include "previews/PreviewSource.h"

#include <QByteArray>
#include <QImage>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace vt {

// The one picture maker of the process. It bounds how many pictures are made at
// once (the ceiling follows the thermal tier), serves waiting requests newest
// first, and remembers the files for which no source gave a picture.
class ThumbnailService {
public:
    struct Result {
        QImage image;
        QByteArray data;
        QString ext; // "jpg" here
        bool provisional = false; // from a small preview stored in the file
        PreviewSource source;
    };
    // Called on a worker thread.
    using Done = std::function<void(std::optional<Result>)>;

    ThumbnailService();
    ~ThumbnailService();
    ThumbnailService(const ThumbnailService&) = delete;
    ThumbnailService& operator=(const ThumbnailService&) = delete;
    static ThumbnailService& shared();

    // Makes the picture of a file, at most `maxPixel` on its longer side, once a
    // slot is free.
    void generate(const QString& path, double maxPixel, bool firstPass, Done done);
    // Values below 1 become 1. A higher ceiling hands free slots to waiters at
    // once; a lower one takes effect as slots are released.
    void setMaxConcurrent(int ceiling);
    int maxConcurrent() const;
    int active() const;
    int waiting() const;
    // Whether no source gave a picture of the file, forgetting the note.
    bool takeDecodeFailure(const QString& path);

    // The picture itself, without a slot; `decodeFailed` tells a file that no
    // source could decode from one that was skipped. Any thread.
    static std::optional<Result> make(const QString& path, double maxPixel, bool* decodeFailed);
    // What a slot runs; `make` unless a test puts its own in before the first generation.
    std::function<std::optional<Result>(const QString& path, double maxPixel, bool* decodeFailed)> maker
        = &make;

private:
    void launch(std::function<void()> job);
    void release();

    mutable std::mutex m_lock;
    int m_maxConcurrent = 6;
    int m_active = 0;
    std::vector<std::function<void()>> m_waiters;
    QSet<QString> m_decodeFailures;
    QThreadPool m_pool;
};

} // namespace vt

#pragma once

#include "previews/PreviewSource.h"

#include <QByteArray>
#include <QImage>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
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
        QString ext; // "heic", or "jpg" when no HEIC encoder is at hand
        bool provisional = false; // from a small preview stored in the file
        PreviewSource source;
    };
    // Called on a worker thread, or on the cancelling thread for a waiter.
    using Done = std::function<void(std::optional<Result>)>;
    struct Request {
        QString path;
        double maxPixel = 0;
        bool firstPass = false;
        const std::atomic_bool* cancelled = nullptr;
        // Whether the file's drive is known not to answer: nothing is made.
        std::function<bool(const QString& path)> driveKnownUnreachable;
    };
    using Maker = std::function<std::optional<Result>(const Request& request, bool* decodeFailed)>;
    // Set by cancel(); the generation it belongs to gives nothing and notes no failure.
    using Ticket = std::shared_ptr<std::atomic_bool>;

    ThumbnailService();
    ~ThumbnailService();
    ThumbnailService(const ThumbnailService&) = delete;
    ThumbnailService& operator=(const ThumbnailService&) = delete;
    static ThumbnailService& shared();

    // Makes the picture of a file, at most `maxPixel` on its longer side, once a
    // slot is free. `firstPass` lets a photo on a network drive give its stored
    // preview before it is read whole.
    Ticket generate(const QString& path, double maxPixel, bool firstPass, Done done);
    // A waiting generation leaves the queue and gives nothing at once; a running
    // one stops its copy and thumbnailer runs and notes no failure.
    void cancel(const Ticket& ticket);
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
    static std::optional<Result> make(const Request& request, bool* decodeFailed);
    // What a slot runs; `make` unless a test puts its own in before the first generation.
    Maker maker = &make;
    // Handed to every generation's request; unset, every drive is taken to answer.
    // Wired by the application.
    std::function<bool(const QString& path)> driveKnownUnreachable;

    // Decoding a picture file with the program's own decoders (JPEG scaled in
    // the decoder, HEIC, then the image plugins), upright. `tooLarge` tells when
    // the picture was refused for the pixels it claims. Any thread.
    static std::optional<QImage> decodeImageFile(
        const QString& path, double maxPixel, bool* tooLarge = nullptr);
    // A video's poster frame (a tenth in, at most 1 s), turned as the movie is
    // shown, at most `maxPixel` on its longer side; the first frame when no
    // poster decodes. Any thread.
    static std::optional<QImage> videoPoster(const QString& path, double maxPixel);

private:
    struct Waiter {
        Ticket ticket;
        std::function<void()> job;
        Done done;
    };
    void launch(std::function<void()> job);
    void release();

    mutable std::mutex m_lock;
    int m_maxConcurrent = 6;
    int m_active = 0;
    std::vector<Waiter> m_waiters;
    QSet<QString> m_decodeFailures;
    QThreadPool m_pool;
};

} // namespace vt

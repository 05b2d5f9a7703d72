#pragma once

#include "catalog/Catalog.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace vt {

class OpenCatalogsList;

// Reopens the catalogs of the launch decision that lie on mounted network
// shares, each in a waiting loop of its own: once the share answers, the
// package is read ahead off the main thread and the catalog opens from what
// was read. While the share does not answer, the front catalog window says so.
// A share that goes away names the catalog as on a drive that is not
// connected; a share that answers but no longer holds the catalog, try after
// try, names it as not found. The loops run on the main thread and cannot be
// stopped from outside.
namespace ShareReopen {

constexpr std::chrono::seconds kRetryInterval { 5 };
// Tries on which the share answered and the catalog was not there, before the
// catalog counts as not found (about a minute).
constexpr int kMissingTries = 12;

// What one try found, off the main thread.
struct Attempt {
    std::optional<Catalog::Preread> preread;
    // The share answered and no file was at the path.
    bool answeredWithoutCatalog = false;
};

// How the loops wait, read and ask the share; the list holds them (tests hand
// in their own).
struct Seams {
    // Runs the work on a background thread and hands its result to `then` on
    // the main thread.
    std::function<void(std::function<Attempt()> work, std::function<void(Attempt)> then)> inBackground;
    // Runs work on the main thread after the delay.
    std::function<void(std::chrono::milliseconds delay, std::function<void()> work)> after;
    // Whether the share at this drive root answers (may block; background only).
    std::function<bool(const QString& root)> shareAnswers;
    std::function<Catalog::Preread(const QString& path)> preread;
};
// The real work: a thread of its own per read, the main queue's timers.
Seams systemSeams();

// The waiting message of one catalog.
QString message(const QString& path);

// Starts one waiting loop per path; the loops follow the list's hooks (its
// `shareReopen` seams among them) and report to it, and end once it has gone.
void start(OpenCatalogsList& list, const QStringList& paths);

} // namespace ShareReopen
} // namespace vt

#pragma once

#include "catalog/CatalogInUse.h"

#include <functional>

class QMessageBox;
class QWidget;

namespace vt {

// The question asked when another session holds a catalog being opened:
// Open Read-Only, Open Anyway or Close, as a sheet on the catalog's window.
namespace InUseAlert {

enum Response { openReadOnly = 1000, openAnyway = 1001, close = 1002 };

// Makes the alert for the catalog (its display name may be empty).
QMessageBox* make(
    QWidget* window, const QString& displayName, const CatalogInUse::Marker& marker, bool sameMachine);

// Shows it window-modal on the window and calls `done` once with the
// response; closing it any other way answers Close. The alert deletes itself.
void show(QWidget* window, const QString& displayName, const CatalogInUse::Marker& marker, bool sameMachine,
    std::function<void(int response)> done);

} // namespace InUseAlert
} // namespace vt

#pragma once

#include <QDialog>
#include <QHash>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace vt {

class LocateReviewModel;
struct LocateRow;

// The review of Locate Missing: one row per item looked for, with its
// thumbnail, name, status and the file found for it or a pop-up of the
// possible files, each with a box to tick. Reconnect hands the chosen map to
// `done`, Cancel hands nothing; either way once.
class LocateReviewSheet : public QDialog {
    Q_OBJECT
public:
    using Done = std::function<void(const std::optional<QHash<QUuid, QString>>& chosen)>;
    LocateReviewSheet(std::shared_ptr<LocateReviewModel> model, QWidget* window, Done done);

    void reject() override;
    void accept() override;

private:
    QWidget* makeRow(const LocateRow& row, QWidget* parent);
    QWidget* found(const LocateRow& row, QWidget* parent);
    QComboBox* picker(const LocateRow& row, const QStringList& paths, QWidget* parent);
    void refresh();
    void finish(const std::optional<QHash<QUuid, QString>>& chosen);

    std::shared_ptr<LocateReviewModel> m_keep;
    LocateReviewModel& m_model;
    Done m_done;
    QHash<QUuid, QCheckBox*> m_boxes;
    QHash<QUuid, QComboBox*> m_pickers;
    // The found file of rows without a pop-up.
    QHash<QUuid, QLabel*> m_labels;
    QPushButton* m_reconnect = nullptr;
};

} // namespace vt

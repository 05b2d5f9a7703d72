#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace vt {

// SIGTERM, SIGINT and SIGHUP turned into a request to quit on the thread that
// made the object, so that the end of a session, Ctrl+C in a terminal or a
// closed terminal quit the application as its own Quit does: what must be saved
// is saved and its children are stopped. A signal the application was started
// with ignored (nohup) stays ignored. One object at a time; while it lives,
// these signals no longer end the process by themselves.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    // Gives the signals back their default handling.
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void drain();

    int m_pipe[2] = { -1, -1 };
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace vt

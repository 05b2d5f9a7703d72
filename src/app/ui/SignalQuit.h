#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QDialog;

namespace vt {

class QuitSignals;

// A termination signal (the end of the session, a service stop, Ctrl+C, a
// closed terminal) acted on as the Quit command, and the application ends
// soon after it whatever is on screen. Every open alert is answered: a notice
// (one button, or other buttons that only show more) at once; a question
// that decides what happens to data after a grace of a few seconds, left to
// the user meanwhile, with the answer its maker marked (SignalAnswer: one
// that loses nothing and writes nothing into media files); any other dialog
// after the grace by its Escape answer, else closed. Once no alert is up and
// no quit is under way, the quit is asked for, again after a quit cancelled,
// until it is approved. A deadline handed in ends the process if that has not
// happened by then. Main thread.
class SignalQuit : public QObject {
    Q_OBJECT
public:
    struct Timing {
        std::chrono::milliseconds grace { 3000 };
        // From the signal to the end of the process, whatever holds it.
        std::chrono::milliseconds limit { 9500 };
    };
    // Arms the end of the process after the limit.
    using Deadline = std::function<void(std::chrono::milliseconds limit)>;

    // `quit` is the road of the Quit command.
    SignalQuit(QuitSignals& source, std::function<void()> quit, Deadline deadline, Timing timing,
        QObject* parent = nullptr);

    // A signal came and the quit has not been asked for yet.
    bool pending() const { return m_pending; }
    // A signal came: the application is ending.
    bool ending() const { return m_since.isValid(); }

private:
    void received();
    void step();
    // Answers what the rule answers now; whether anything was.
    bool answerAlerts();
    static QList<QDialog*> openAlerts();

    std::function<void()> m_quit;
    Deadline m_deadline;
    Timing m_timing;
    QElapsedTimer m_since;
    QTimer m_poll;
    bool m_pending = false;
};

} // namespace vt

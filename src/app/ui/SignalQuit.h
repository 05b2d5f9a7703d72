#pragma once

#include <QObject>

#include <functional>

class QDialog;

namespace vt {

class QuitSignals;

// A termination signal (the end of the session, a service stop, Ctrl+C, a
// closed terminal) acted on as the Quit command and never dropped. Alerts that
// only inform (a single button) are answered with that button; a question
// open then keeps its place and is answered first: a quit started under it
// would meet another sheet and stop. Once no question is up, the quit goes on
// and asks what Quit asks. A quit already under way answers the signal by
// itself. Main thread.
class SignalQuit : public QObject {
    Q_OBJECT
public:
    // `quit` is the road of the Quit command.
    SignalQuit(QuitSignals& source, std::function<void()> quit, QObject* parent = nullptr);

    // A signal came and the quit has not been asked for yet.
    bool pending() const { return m_pending; }

private:
    void received();
    void step();
    void stepLater();
    static QList<QDialog*> openAlerts();

    std::function<void()> m_quit;
    bool m_pending = false;
};

} // namespace vt

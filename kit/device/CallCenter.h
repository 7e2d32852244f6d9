#pragma once

#include <QObject>
#include <functional>

// The phone's own calls, as the platform's call centre reports them: each change of a
// call's state goes to the handler on the GUI thread, never to a centre that is gone.
// The desktop has no phone calls, so nothing is reported but what a test simulates.
namespace kit {

class CallCenter : public QObject {
    Q_OBJECT
public:
    enum class CallState { Incoming, Dialing, Connected, Disconnected };
    using Handler = std::function<void(CallState state)>;

    explicit CallCenter(QObject* parent = nullptr);
    ~CallCenter() override;

    void setCallEventHandler(Handler handler) { m_handler = std::move(handler); }

    // Tests: the phone reports a call in `state` to every centre, from any thread.
    static void simulateCall(CallState state);

private:
    Handler m_handler;
};

}  // namespace kit

#pragma once

#include "Common/KTAlertView.h"
#include "kit/location/LocationManager.h"
#include "kit/messaging/ChatError.h"
#include "kit/ui/Forward.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class KTViewController;
namespace kit {
class Timer;
struct Notification;
}  // namespace kit

// The screen the bar sits on (the board): the delegate of the bar's dialogs and of the
// location manager, which hands their answers to the bar.
class KTHotspotStatusBarHost : public KTAlertViewDelegate, public kit::LocationManagerDelegate {
public:
    // The screen itself: the messaging client's delegate, the HUD's host, what logs in again.
    virtual KTViewController* statusScreen() = 0;
    // The table whose header the bar is, and where the bar's toasts show.
    virtual kit::TableView* statusTable() = 0;
    virtual kit::View* statusNoticeView() = 0;
};

// The hotspot status bar above the board's newest list and what runs behind it: the
// bar's states as the hotspot authorisation reports them, the start button and its
// icon animation, the 60-second online check and its dialogs, the one location upload
// after start, and the messaging connection notices. Not a widget: it builds the bar's
// views and keeps their state; its host (the board) stays the delegate of the dialogs, the
// location manager and the messaging client, and hands their answers here.
class KTHotspotStatusBar : public QObject {
    Q_OBJECT
public:
    KTHotspotStatusBar(KTHotspotStatusBarHost& host, QObject* parent);
    ~KTHotspotStatusBar() override;

    kit::View* headView();
    kit::ImageView* image();
    kit::Label* label();
    kit::Button* button();
    kit::LocationManager* locationManager();
    kit::Timer* checkOnlineTimer() const { return m_checkOnlineTimer.get(); }
    kit::Timer* loopWifiTimer() const { return m_loopWifiTimer.get(); }
    bool isPopBuyAlert() const { return m_isPopBuyAlert; }
    void setIsPopBuyAlert(bool value) { m_isPopBuyAlert = value; }

    void updateStatus(const kit::Notification* notification);
    void pressed(kit::Button* sender);
    void loopImage();
    void checkOnline();
    void alertAnswered(KTAlertView* alertView, int buttonIndex);
    void locationUpdated(kit::LocationManager* manager, const kit::Location& location);
    void uploadLocation(const kit::Location& location, const QString& name);

    void registerNotifications();
    void unregisterNotifications();
    void loggedInFromOtherDevice();
    void removedFromServer();
    void willAutoReconnect();
    void autoReconnectFinished(const kit::OptionalError& error);

    // The frame counter of the hotspot icon, shared by every board (0 to 3).
    static qint64 imageFrame();
    static void resetImageFrame();

private:
    void startAnimation();
    void stopTimer(std::shared_ptr<kit::Timer>& timer);
    void raiseOnlineDialog(qint64 status);
    void presentPackage();
    void logoffThenDialog(int tag, bool unlessLoginUp);

    KTHotspotStatusBarHost& m_host;
    QPointer<kit::View> m_headView;
    QPointer<kit::ImageView> m_image;
    QPointer<kit::Label> m_label;
    QPointer<kit::Button> m_button;
    QPointer<kit::LocationManager> m_locationManager;
    std::shared_ptr<kit::Timer> m_checkOnlineTimer;
    std::shared_ptr<kit::Timer> m_loopWifiTimer;
    bool m_isPopBuyAlert = false;
    bool m_locationTaken = false;
};

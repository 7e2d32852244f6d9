/*
 * Declares a people list that is its own delegate for location, the filter sheet and the
 * permission alert, so each step of a load returns to the same object. The public loading methods
 * are links of one chain: reloadDataSource waits for didUpdateToLocation, which calls
 * userLongitude. The private ones bring the reply back to the table.
 */
#pragma once

#include "Common/KTActionSheet.h"
#include "PrivateChat/BaseClass/KTBaseIMViewController.h"
#include "PrivateChat/BaseClass/KTBaseParser.h"

#include "kit/location/LocationManager.h"
#include "kit/ui/Forward.h"
#include "kit/ui/SystemAlert.h"

#include <QPointer>
#include <memory>

class KTReply;

// The people near the phone ("附近的人"), filtered by sex. Every load shows the last good
// reply at once, then asks for one position and sends one request for it.
class KTNearbyViewController : public KTBaseIMViewController,
                               public kit::LocationManagerDelegate,
                               public KTActionSheetDelegate,
                               public kit::SystemAlertDelegate {
    Q_OBJECT
public:
    explicit KTNearbyViewController(QObject* parent = nullptr) : KTBaseIMViewController(parent) {}
    ~KTNearbyViewController() override;

    void loadView() override;
    void viewDidDisappear(bool animated) override;

    int sex() const { return m_sex; }
    // This getter and the next two create their object on the first call and return the same one
    // afterwards.
    kit::ImageView* sixImageView();
    kit::Label* noDataLabel();
    kit::LocationManager* locationManager();

    void reloadDataSource();
    void reloadMoreDataSource();
    void userLongitude(float longitude, float latitude, int sex);
    void rightBarButtonItemActive();
    void onClickLeftButtonItem();

    void didUpdateToLocation(kit::LocationManager* manager, const kit::Location& newLocation,
                             const std::optional<kit::Location>& oldLocation) override;
    void KTActionSheet_clickedButtonAtIndex(KTActionSheet* actionSheet, int buttonIndex) override;
    void clickedButtonAtIndex(kit::SystemAlert* alert, int buttonIndex) override;

    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override { return 85; }
    void didSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    void cellImageViewLongPressAtIndexPath(const kit::IndexPath&) {}

private:
    void showRecords(const QJsonObject& reply);
    void answered(const KTReply& reply);
    void failed();
    void settle();
    void showFooter(bool shown);

    // 0 for everyone, 1 for men, 2 for women. Read when a position arrives, so the latest choice
    // is the one sent.
    int m_sex = 0;

    // A nearby request is out: its answer ends the header's refresh.

    bool m_requestOut = false;
    std::unique_ptr<KTBaseParser> m_parser;
    // Guarded pointers: they do not own, and become null when the object's Qt parent deletes it.
    QPointer<kit::LocationManager> m_locationManager;
    QPointer<kit::ImageView> m_sixImageView;
    QPointer<kit::Label> m_noDataLabel;
};

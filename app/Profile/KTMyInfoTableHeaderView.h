#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/View.h"

#include <QString>
#include <QStringList>

// The personal page's table header: the cover picture, a white band whose top edge carries
// the main photo in a white ring with the sex sign, the name line, and with two photos or
// more a row of up to three further photos. A small box over the cover's lower right shows
// distance and last-seen time. The page writes the texts, the cover and the taps into the
// public views; the header only lays out and shows.
class KTMyInfoTableHeaderView : public kit::View {
    Q_OBJECT
public:
    // The cover's height at a width of 320 points.
    static constexpr double kKTMyInfoHeaderViewBackGroundViewY = 260;
    // The photo buttons' own tags, until the page gives them its own.
    static constexpr int kPhotoTagStart = 10861;

    KTMyInfoTableHeaderView(const QRectF& frame, const QStringList& iconsArray, const QString& nickName,
                            qint64 sexType, QWidget* parent = nullptr);

    kit::View* backGroundView() const { return m_backGroundView; }
    kit::Button* iconButton() const { return m_iconButton; }
    kit::Label* nameLabel() const { return m_nameLabel; }
    kit::Button* iconButton0() const { return m_iconButtons[0]; }
    kit::Button* iconButton1() const { return m_iconButtons[1]; }
    kit::Button* iconButton2() const { return m_iconButtons[2]; }
    kit::Button* iconButton3() const { return m_iconButtons[3]; }
    // The main photo (0) and the slots 1 to 3.
    kit::Button* photoButton(int index) const { return m_iconButtons[index]; }
    kit::View* iconBackGroundView() const { return m_iconBackGroundView; }
    kit::ImageView* sexImageView() const { return m_sexImageView; }
    kit::View* GPSView() const { return m_GPSView; }
    kit::ImageView* GPSImageView() const { return m_GPSImageView; }
    kit::Label* distanceLabel() const { return m_distanceLabel; }
    kit::Label* timeLabel() const { return m_timeLabel; }

    const QStringList& iconsArray() const { return m_iconsArray; }
    void setIconsArray(const QStringList& icons);
    qint64 sexType() const { return m_sexType; }
    void setSexType(qint64 sexType);
    bool isShowGPSView() const { return m_isShowGPSView; }
    void setIsShowGPSView(bool show);
    unsigned webImageOptionsStatus() const { return m_webImageOptionsStatus; }
    void setWebImageOptionsStatus(unsigned options) { m_webImageOptionsStatus = options; }

    // Header height for a number of photos at the current screen width.
    static double heightForPhotoCount(qsizetype count);
    // The cover's height at the current screen width.
    static double coverHeight();

private:
    void initSubViews();
    void voluationToIconButtonWithHeaderIconArray(const QStringList& icons);
    void setTableViewHeaderVIewIconButtonWithheaderIconArray(const QStringList& icons);
    void applySexLook();

    kit::Button* m_iconButton = nullptr;
    kit::View* m_backGroundView = nullptr;
    kit::View* m_iconBackGroundView = nullptr;
    kit::ImageView* m_sexImageView = nullptr;
    kit::Label* m_nameLabel = nullptr;
    kit::Button* m_iconButtons[4] = {};
    kit::View* m_GPSView = nullptr;
    kit::ImageView* m_GPSImageView = nullptr;
    kit::Label* m_distanceLabel = nullptr;
    kit::Label* m_timeLabel = nullptr;
    QStringList m_iconsArray;
    qint64 m_sexType = 0;
    bool m_isShowGPSView = false;
    unsigned m_webImageOptionsStatus = 0;
};

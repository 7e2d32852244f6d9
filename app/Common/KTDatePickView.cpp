/*
 * A modal date picker that lays a full-screen dimming view over the app and puts a panel with a
 * date wheel and a confirm button at its bottom. The constructor assembles everything while fully
 * transparent, and show() then adds the view as an overlay and fades it in. It ends in one of two
 * ways, the confirm button or a tap on the dimmed view; each tells the delegate first and then
 * goes through close().
 */
#include "Common/KTDatePickView.h"
#include "Common/KTBottomPanel.h"

#include "Common/KTAlertView.h"
#include "Common/KTOwnedViews.h"
#include "Common/KTStyle.h"
#include "kit/core/Clock.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace {
constexpr double kPickerFade = 0.3;
constexpr double kPanelHeight = 256;
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Gives the start of that day in local time, or an invalid QDateTime when the text doesn't fit the
// format or names no real day, as "2001-02-30" does. Callers have to check isValid().
QDateTime parseDate(const QString& text)
{
    const QDate date = QDate::fromString(text, kDateFormat);
    return date.isValid() ? date.startOfDay() : QDateTime();
}
}  // namespace

KTDatePickView::KTDatePickView(KTDatePickViewDelegate* delegate, const QString& defaultDateString)
    : kit::View(kit::Screen::mainScreen().bounds())
{
    setUserInteractionEnabled(true);
    setAlpha(0);
    setBackgroundColor(KTStyle::sheetDim());
    auto* tap = new kit::TapGestureRecognizer;
    tap->addTarget(this, &KTDatePickView::onClickCancelButton);
    kit::addGestureRecognizer(this, tap);
    if (delegate)
        m_delegate = delegate;
    if (defaultDateString.length() > 1) {
        // The getter sets the allowed range while building the wheel, so the range is in place
        // before this date is applied.
        const QDateTime date = parseDate(defaultDateString);
        if (date.isValid())
            datePicker()->setDate(date);
    }
    datePickerBG()->addSubview(complete());
    datePickerBG()->addSubview(datePicker());
    addSubview(datePickerBG());
}

KTDatePickView::~KTDatePickView()
{
    // The getters create their views without a parent, so one that was never added to a superview
    // would have no owner. The QPointers read null for views already destroyed.
    KTDeleteUnparented(m_datePickerBG, m_datePicker, m_complete);
}

kit::View* KTDatePickView::datePickerBG()
{
    if (!m_datePickerBG) {
        const QRectF screen = kit::Screen::mainScreen().bounds();
        // Sits flush with the bottom edge: on a screen 568 high the panel starts at 568 - 256 =
        // 312.
        m_datePickerBG =
            new kit::View(QRectF(0, screen.height() - kPanelHeight, screen.width(), kPanelHeight));
        m_datePickerBG->setBackgroundColor(kit::Color::groupTableViewBackground());
    }
    return m_datePickerBG;
}

kit::DatePicker* KTDatePickView::datePicker()
{
    if (!m_datePicker) {
        const double w = KTStyle::W();
        m_datePicker = new kit::DatePicker(QRectF(0, 40, w, kit::DatePicker::kHeight));
        m_datePicker->setLocale(QLocale(QLocale::Chinese, QLocale::China));
        m_datePicker->setBackgroundColor(Qt::white);
        setBirthdayRange(m_datePicker);
    }
    return m_datePicker;
}

void KTDatePickView::setBirthdayRange(kit::DatePicker* picker)
{
    picker->setDatePickerMode(kit::DatePicker::Date);
    picker->setMaximumDate(kit::Clock::currentDateTime());
    picker->setMinimumDate(parseDate(QStringLiteral("1920-01-01")));
}

kit::Button* KTDatePickView::complete()
{
    if (!m_complete) {
        const double w = KTStyle::W();
        // Fills the 40 points above the wheel, at the right edge: with a width of 320 it spans x
        // 260 to 320.
        m_complete = new kit::Button(QRectF(w - 60, 0, 60, 40));
        m_complete->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
        m_complete->titleLabel()->setFont(KTStyle::boldBodyFont());
        m_complete->setBackgroundColor(Qt::transparent);
        m_complete->setTitle(QStringLiteral("完成"), kit::ControlStateNormal);
        m_complete->setTitleColor(KTAlertView::themeColor(), kit::ControlStateNormal);
        m_complete->addTarget(this, &KTDatePickView::onClickComplete, kit::ControlEventTouchUpInside);
    }
    return m_complete;
}

void KTDatePickView::show()
{
    kit::Application& app = kit::Application::sharedApplication();
    // Without a host the view is never added and stays without a parent, so whoever created it
    // still has to free it.
    if (!app.overlayHost())
        return;
    app.addOverlay(this);
    kit::animate(kPickerFade, [this] { setAlpha(1); });
}

void KTDatePickView::onClickComplete()
{
    // Converted to local time before formatting, so the text names the user's calendar day. The
    // delegate is called before close(), while this view is still in place.
    if (KTDatePickViewDelegate* d = m_delegate.get())
        d->KTDatePickView_dateString(this, datePicker()->date().toLocalTime().toString(kDateFormat));
    close();
}

void KTDatePickView::onClickCancelButton()
{
    if (KTDatePickViewDelegate* d = m_delegate.get())
        d->KTDatePickViewDisAppear(this);
    close();
}

void KTDatePickView::close()
{
    KTSlideDownAndRemove(this, datePickerBG(), kPickerFade);
}

/*
 * Runs the birthday editor on top of KTFieldEditor. viewDidLoad puts the lazily built date picker
 * on the background view, and saving reads the picker back, then refuses the day, closes the
 * screen or posts the value. The stored birthday serves both as the picker's starting day and as
 * the value a save is compared with, so it has to be set before the picker is first asked for.
 */
#include "Profile/KTBirthday.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTDatePickView.h"
#include "Common/KTStyle.h"
#include "kit/core/Clock.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/NavigationController.h"

#include <QDate>

namespace {

constexpr auto kTooLate = "生日不能超过今天";
constexpr auto kDatePattern = "yyyy-MM-dd";

}  // namespace

KTBirthday::KTBirthday(QObject* parent) : KTFieldEditor(parent) {}

void KTBirthday::viewDidLoad()
{
    KTFieldEditor::viewDidLoad();
    setNavigationBar();
    initBirthView();
}

void KTBirthday::initBirthView()
{
    setTitle(QStringLiteral("生日"));
    view()->addSubview(backGroundView());
    // The base editor is given the same view that holds the picker as its content area.
    setContentArea(backGroundView());
    backGroundView()->addSubview(datePicker());
}

kit::View* KTBirthday::backGroundView()
{
    if (!m_backGroundView)
        m_backGroundView = new kit::View(QRectF(0, 0, KTStyle::W(), KTStyle::H() - 64));
    return m_backGroundView;
}

kit::DatePicker* KTBirthday::datePicker()
{
    // Built once. A later setBirthday does not move the wheels, though it does change what
    // saveBirthday compares with.
    if (!m_datePicker) {
        const double w = KTStyle::W();
        // The height scales with the width: 150 at 320 wide, with the top at 32.
        m_datePicker = new kit::DatePicker(QRectF(0, w / 10, w, w * 150 / 320));
        // The range goes in before the date, so that a starting day beyond today meets the limit.
        KTDatePickView::setBirthdayRange(m_datePicker);
        // A birthday that does not read as a day leaves the picker on today, and one after
        // today opens on today, the latest day the wheels have.
        const QDate start = QDate::fromString(m_birthday, QString::fromLatin1(kDatePattern));
        if (!m_birthday.isEmpty() && start.isValid())
            m_datePicker->setDate(QDateTime(start, QTime(0, 0)));
    }
    return m_datePicker;
}

std::optional<QString> KTBirthday::getdatePickerSelectedDate()
{
    const QDateTime picked = datePicker()->date();
    // The whole date and time is compared, not just the day.
    if (picked > kit::Clock::currentDateTime())
        return std::nullopt;
    return picked.date().toString(QString::fromLatin1(kDatePattern));
}

void KTBirthday::saveBirthday()
{
    const std::optional<QString> picked = getdatePickerSelectedDate();
    if (!picked) {
        showNotice(QString::fromUtf8(kTooLate));
        return;
    }
    // This is a text comparison. A stored "1990-1-1" differs from a picked "1990-01-01", so that
    // day would still be posted.
    if (*picked == m_birthday) {
        if (kit::NavigationController* nav = navigationController())
            nav->popViewControllerAnimated(true);
        return;
    }
    postData(*picked);
}

std::function<void(const QString&)> KTBirthday::sessionSetter() const
{
    // Returns the function that stores the new birthday in the session; nothing is stored by this
    // call itself.
    return [](const QString& birthday) { KTAccessNetInfo::shareKTAccessNetInfo().setBirthday(birthday); };
}

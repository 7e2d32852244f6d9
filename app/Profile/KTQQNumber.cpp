/*
 * Edits the QQ number in a single-line field and hands it to the base class to be saved.
 * viewDidLoad() builds the screen and listens for text changes, which switch the save item and
 * limit the length. Saving goes through postQQ(), which checks the text once more before posting
 * it.
 */
#include "Profile/KTQQNumber.h"

#include "Common/KTOwnedViews.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"

namespace {

constexpr int kMinLength = 5;
constexpr int kMaxLength = 12;

}  // namespace

KTQQNumber::KTQQNumber(QObject* parent) : KTFieldEditor(parent) {}

KTQQNumber::~KTQQNumber()
{
    // The observer's callback holds a plain `this`, so it has to be gone before the object is.
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    KTDeleteUnparented(m_qqTextField);
}

void KTQQNumber::setQqNumber(const QString& value)
{
    // A null string leaves the field as it is, while an empty one clears it.
    if (value.isNull())
        return;
    qqTextField()->setText(value);
}

kit::TextField* KTQQNumber::qqTextField()
{
    // Made on demand, because setQqNumber() fills the field before the screen is pushed and its
    // view loads.
    if (!m_qqTextField) {
        m_qqTextField = makeSingleLineField();
        m_qqTextField->setKeyboardType(kit::TextField::KeyboardTypeNumberPad);
    }
    return m_qqTextField;
}

kit::ScrollView* KTQQNumber::backGroundView()
{
    if (!m_backGroundView)
        m_backGroundView = makeScrollArea();
    return m_backGroundView;
}

void KTQQNumber::viewDidLoad()
{
    KTFieldEditor::viewDidLoad();
    setNavigationBar();
    // On opening any text enables the item; from the first change on it takes five units.
    saveItem()->setEnabled(!qqTextField()->text().isEmpty());
    setTitle(QStringLiteral("QQ"));
    kit::NotificationCenter::defaultCenter().addObserver(
        this, kit::UITextFieldTextDidChangeNotification,
        [this](const kit::Notification&) { textViewEditChanged(); }, qqTextField());
    view()->addSubview(backGroundView());
    setContentArea(backGroundView());
    backGroundView()->addSubview(qqTextField());
    endEditingOnTap(backGroundView());
    qqTextField()->becomeFirstResponder();
}

void KTQQNumber::textViewEditChanged()
{
    saveItem()->setEnabled(qqTextField()->text().size() >= kMinLength);
    cutToLimit(qqTextField(), kMaxLength, false);
}

void KTQQNumber::saveQQNumber()
{
    postQQ(qqTextField()->text());
}

void KTQQNumber::postQQ(const QString& text)
{
    qqTextField()->resignFirstResponder();
    if (text.trimmed().isEmpty()) {
        setStatusBarNetworkActivity(false);
        showNotice(QStringLiteral("QQ号不能为空"));
        return;
    }
    // A short number set on opening enables the save item too: "123" can be submitted unchanged,
    // and it stops here without a notice. Lengths of 5 and 12 are both accepted.
    if (text.size() < kMinLength || text.size() > kMaxLength)
        return;
    postData(text);
}

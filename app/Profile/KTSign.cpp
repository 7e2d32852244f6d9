/*
 * Edits a signature in a multi-line input inside a bordered box, with a placeholder label and a
 * hint about the length. Views are made on first use, so setSign() can fill the input before the
 * screen is built. Each text change runs textViewEditChanged(), which updates the save button and
 * the placeholder and applies the limit. The save button and the Return key both lead to
 * saveSign(), which refuses blank text and otherwise posts it.
 */
#include "Profile/KTSign.h"

#include "Common/KTOwnedViews.h"
#include "Common/KTStyle.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/AttributedText.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"

namespace {

constexpr int kMaxSignLength = 32;

}  // namespace

KTSign::KTSign(QObject* parent) : KTFieldEditor(parent) {}

KTSign::~KTSign()
{
    // The observer's block captures this object, so it has to be gone before the object is.
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    // setSign() may have made the input without viewDidLoad() ever giving it a parent; nothing
    // else would delete it then.
    KTDeleteUnparented(m_signTextView);
}

void KTSign::setSign(const QString& value)
{
    // Null and empty differ here: a null string is ignored, while an empty one clears the input.
    if (value.isNull())
        return;
    signTextView()->setText(value);
}

kit::View* KTSign::backGround()
{
    if (!m_backGround) {
        const double w = KTStyle::W();
        // One unit wider than the screen on both sides, which puts the left and right border lines
        // out of sight and leaves those above and below.
        m_backGround = new kit::View(QRectF(-1, w / 20, w + 2, 80 * KTStyle::s()));
        m_backGround->setBackgroundColor(kit::Color::whiteColor());
        m_backGround->setBorderWidth(1);
        m_backGround->setBorderColor(KTStyle::signBorder());
    }
    return m_backGround;
}

kit::TextView* KTSign::signTextView()
{
    if (!m_signTextView) {
        m_signTextView = new kit::TextView(QRectF(10, 0, KTStyle::W() - 20, 80 * KTStyle::s()));
        m_signTextView->setFont(KTStyle::secondaryFont());
        m_signTextView->setReturnKeyType(kit::TextView::ReturnKeyDone);
        m_signTextView->setEnablesReturnKeyAutomatically(true);
        m_signTextView->setDelegate(this);
    }
    return m_signTextView;
}

kit::Label* KTSign::noSignLabel()
{
    if (!m_noSignLabel) {
        // No size until a change leaves the text empty.
        m_noSignLabel = new kit::Label(QRectF());
        m_noSignLabel->setTextColor(kit::Color::gray());
        m_noSignLabel->setBackgroundColor(kit::Color::clear());
        m_noSignLabel->setText(QStringLiteral("请输入新个性签名"));
    }
    return m_noSignLabel;
}

kit::Label* KTSign::signLabel()
{
    if (!m_signLabel) {
        // Placed from the box's lower edge, so backGround() is made here if it does not exist yet.
        const QRectF box = backGround()->frame();
        m_signLabel = new kit::Label(QRectF(10, box.bottom(), box.width() - 20, 45 * KTStyle::s()));
        m_signLabel->setTextColor(kit::Color::gray());
        m_signLabel->setBackgroundColor(kit::Color::clear());
        m_signLabel->setTextAlignment(kit::TextAlignment::Left);
        m_signLabel->setFont(KTStyle::secondaryFont());
        m_signLabel->setText(QStringLiteral("个性签名不超过%1个字符").arg(kMaxSignLength));
    }
    return m_signLabel;
}

kit::ScrollView* KTSign::backGroundView()
{
    if (!m_backGroundView)
        m_backGroundView = makeScrollArea();
    return m_backGroundView;
}

void KTSign::viewDidLoad()
{
    KTFieldEditor::viewDidLoad();
    kit::NotificationCenter::defaultCenter().addObserver(
        this, kit::UITextViewTextDidChangeNotification,
        [this](const kit::Notification&) { textViewEditChanged(); }, signTextView());
    setNavigationBar();
    // No change notice has come in for text set before loading, so the button's first state is
    // worked out here.
    saveItem()->setEnabled(!signTextView()->text().isEmpty());
    setTitle(QStringLiteral("个性签名"));
    view()->addSubview(backGroundView());
    setContentArea(backGroundView());
    backGroundView()->addSubview(backGround());
    backGround()->addSubview(signTextView());
    backGround()->addSubview(noSignLabel());
    backGroundView()->addSubview(signLabel());
    endEditingOnTap(backGroundView());
    signTextView()->becomeFirstResponder();
}

void KTSign::textViewEditChanged()
{
    kit::TextView* input = signTextView();
    saveItem()->setEnabled(!input->text().isEmpty());
    if (input->text().isEmpty()) {
        const QRectF frame = input->frame();
        const double s = KTStyle::s();
        // Sits slightly inside the input's first line: with s = 1 the input's x of 10 gives x =
        // 13, y = 2 and a height of 80 / 3.
        noSignLabel()->setFrame(QRectF(frame.x() + 3 * s, 2 * s, frame.width(), frame.height() / 3));
        kit::AttributedText placeholder(QStringLiteral("请输入新个性签名"));
        // The range covers the 8 characters of the placeholder; a text of another length needs
        // other numbers here and in the next call.
        placeholder.addColor(0, 8, kit::Color::gray());
        placeholder.addFont(0, 8, KTStyle::secondaryFont());
        noSignLabel()->setAttributedText(placeholder);
    } else {
        noSignLabel()->setFrame(QRectF(noSignLabel()->frame().topLeft(), QSizeF(0, 0)));
        noSignLabel()->setAttributedText(kit::AttributedText());
    }
    cutToLimit(input, kMaxSignLength, true);
}

void KTSign::saveSign()
{
    signTextView()->resignFirstResponder();
    const QString text = signTextView()->text();
    // Trimming is for the check alone: three spaces are refused, though they enable the save
    // button, while " a " is posted with its spaces.
    if (text.trimmed().isEmpty()) {
        showNotice(QStringLiteral("个性签名不可为空"));
        return;
    }
    postData(text);
}

bool KTSign::shouldChangeTextInRange(kit::TextView* textView, kit::TextRange, const QString& text)
{
    // Only a lone newline counts as the Return key; pasted text with a newline among other
    // characters is let through. Returning false below keeps the newline out of the signature.
    if (text != QLatin1String("\n"))
        return true;
    saveSign();
    textView->resignFirstResponder();
    return false;
}
